// The record commands that belong to validation: "Validation" (the panel of the field under
// the cursor, and an item of its list put into the field) and "Override" (a value that failed
// its rules is kept and stays marked). The other record commands go to `others`.
//
// REQUIRES: the EntryScreens (for the change set of Modify) and `others` outlive the object.
#pragma once
#include "screens/entry_helpers.h"
#include "screens/forwarding_commands.h"

namespace cv {

inline constexpr std::string_view kPositionForValidationText =
    "Position the cursor within a modifiable field before selecting Validation.";
inline constexpr std::string_view kValidationOverriddenText = "Validation overridden.";

class ValidationCommands final : public ForwardingCommands {
 public:
  ValidationCommands(EntryScreens& entry, RecordCommands& others)
      : ForwardingCommands(others), entry_(entry) {}

  void ValidationCommand(RecordContext& rc) override;
  void Override(RecordContext& rc) override;

 private:
  EntryScreens& entry_;
};

}  // namespace cv
