// The record commands that put a value into the field under the cursor: "Undo" (the field
// swapped between its value before the change and after, through the change set of the
// Modify and Preset screens), "Ditto" (the field copied from the record last added or
// changed) and "Show index" (a term of the field's index typed into it). The commands not
// built here go to `others`.
//
// REQUIRES: the EntryScreens and `others` outlive the object.
#pragma once
#include <string_view>

#include "screens/entry_helpers.h"
#include "screens/forwarding_commands.h"

namespace cv {

inline constexpr std::string_view kPositionForUndoText =
    "Position the cursor within a modifiable field before selecting Undo.";
inline constexpr std::string_view kNothingToUndoText = "There is nothing to Undo.";
inline constexpr std::string_view kPositionForDittoText =
    "Position the cursor within a modifiable field before selecting Ditto.";

class EditCommands final : public ForwardingCommands {
 public:
  EditCommands(EntryScreens& entry, RecordCommands& others)
      : ForwardingCommands(others), entry_(entry) {}

  void Undo(RecordContext& rc) override;
  void Ditto(RecordContext& rc) override;
  void ShowIndex(RecordContext& rc) override;

 private:
  EntryScreens& entry_;
};

}  // namespace cv
