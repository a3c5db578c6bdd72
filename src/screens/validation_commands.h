// The record commands that belong to validation: "Validation" (the panel of the field under
// the cursor, and an item of its list put into the field) and "Override" (a value that failed
// its rules is kept and stays marked). The other record commands are not built: they say so.
//
// REQUIRES: the EntryScreens (for the change set of Modify) outlive the object.
#pragma once
#include "screens/entry_helpers.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kPositionForValidationText =
    "Position the cursor within a modifiable field before selecting Validation.";
inline constexpr std::string_view kValidationOverriddenText = "Validation overridden.";

class ValidationCommands final : public RecordCommands {
 public:
  explicit ValidationCommands(EntryScreens& entry) : entry_(entry) {}

  void ValidationCommand(RecordContext& rc) override;
  void Override(RecordContext& rc) override;

  void ShowIndex(RecordContext& rc) override { others_.ShowIndex(rc); }
  void Ditto(RecordContext& rc) override { others_.Ditto(rc); }
  void Undo(RecordContext& rc) override { others_.Undo(rc); }
  void Zoom(RecordContext& rc) override { others_.Zoom(rc); }
  bool ZoomBuilt() const override { return others_.ZoomBuilt(); }
  void StartPreset(RecordContext& rc) override { others_.StartPreset(rc); }
  void PresetMenu(RecordContext& rc) override { others_.PresetMenu(rc); }
  void LeavePreset(RecordContext& rc) override { others_.LeavePreset(rc); }

 private:
  EntryScreens& entry_;
  NoRecordCommands others_;
};

}  // namespace cv
