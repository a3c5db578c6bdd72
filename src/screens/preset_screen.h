// The Preset screen, reached from the Add menu: the values every new record starts with are
// typed like a record into the file's presets, with a change set for Undo. Leaving it puts the
// record being added back, with the new presets applied when anything was typed.
//
// REQUIRES: the EntryScreens and `others` outlive the object.
#pragma once
#include <string_view>

#include "screens/entry_helpers.h"
#include "screens/forwarding_commands.h"

namespace cv {

inline constexpr std::string_view kPresetText =
    "Type the data you want entered in each new record.  To resume Adding, press Esc.";

class PresetScreen final : public ForwardingCommands {
 public:
  PresetScreen(EntryScreens& entry, RecordCommands& others)
      : ForwardingCommands(others), entry_(entry) {}

  void StartPreset(RecordContext& rc) override;
  void PresetMenu(RecordContext& rc) override;
  void LeavePreset(RecordContext& rc) override;

 private:
  void ClearPresets(RecordContext& rc);
  void CloseSlots(RecordContext& rc);

  EntryScreens& entry_;
  int presets_ = -1;
  int presetsCursor_ = -1;
};

}  // namespace cv
