/*
 * Points the record screens at the file's preset values and later back at the record being added.
 * StartPreset saves the Add state, opens two slots on the presets and makes them the record source
 * and browse set, so painting and the record commands work on presets as on a record. LeavePreset
 * undoes this from the saved state, so it must follow a StartPreset.
 */
#include "screens/preset_screen.h"

#include "database/catalogue.h"
#include "screens/add_screen.h"
#include "screens/cursor_steps.h"
#include "screens/record_paint.h"
#include "ui/menu_tables.h"

namespace cv {

namespace {

// The preset values are one record-like group, (254), under the file's presets.
RecordKey PresetRecordKey() { return KeyByte(cat::Scratch2); }

}  // namespace

// A slot number of -1 means not open, so calling this twice closes nothing twice.
void PresetScreen::CloseSlots(RecordContext& rc) {
  if (presets_ >= 0) rc.store.CloseSlot(presets_);
  if (presetsCursor_ >= 0) rc.store.CloseSlot(presetsCursor_);
  presets_ = presetsCursor_ = -1;
}

void PresetScreen::StartPreset(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  entry_.SaveScreenState(rc);
  // The field being typed on Add is taken up again when Preset is left, not on this screen.
  st.continueEditing = false;
  // Releases slots still held from an earlier start before their numbers are overwritten below.
  CloseSlots(rc);
  const std::string group = KeyByte(cat::Presets);
  // On first use an empty entry is put beneath the group, giving the screen something to show.
  if (!rc.store.StoreHas(rc.db, group + PresetRecordKey()))
    rc.store.StorePutEmpty(rc.db, group + PresetRecordKey() + '\0');
  presets_ = rc.store.OpenSubtree(rc.db, group);
  presetsCursor_ = rc.store.CopySlot(presets_);
  st.recordSource = presets_;
  st.browseSet = presetsCursor_;
  st.currentRecordKey = PresetRecordKey();
  st.screenMode = ScreenMode::Preset;
  ShowStatusLine(rc);
  rc.screens->RewrapCurrentRecord(rc);
  PaintRecord(rc, 2, 22);
  CursorFirstField(rc);
  entry_.changes.Begin(rc);
  RecordMessage(rc, kPresetText);
}

void PresetScreen::ClearPresets(RecordContext& rc) {
  rc.store.StoreDelete(presets_, PresetRecordKey());
  rc.store.StorePutEmpty(presets_, PresetRecordKey() + '\0');
  PaintRecord(rc, 2, 22);
  CursorFirstField(rc);
}

void PresetScreen::PresetMenu(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  // The other commands are reached through the whole chain of record command units.
  RecordCommands& commands = *rc.plugs.commands;
  switch (MenuChoose(rc.d, st.invalidValue ? menu::PresetInvalid : menu::Preset)) {
    case 1:
      commands.ShowIndex(rc);
      break;
    case 2:
      ClearPresets(rc);
      break;
    case 3:
      commands.Ditto(rc);
      break;
    case 4:
      commands.ValidationCommand(rc);
      break;
    case 5:
      commands.Undo(rc);
      break;
    case 6:
      commands.Override(rc);
      break;
    default:
      break;
  }
  // Cleared only after the command has run, so Override still finds the flag set.
  if (st.invalidValue) {
    st.invalidValue = false;
    ShowScreenMenu(rc);
  }
}

void PresetScreen::LeavePreset(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  entry_.changes.Drop(rc);
  CloseSlots(rc);
  st.screenMode = ScreenMode::Add;
  // Taken before the restore, which overwrites rc.state and with it the flag telling whether
  // anything was typed here.
  const bool typed = st.recordChanged;
  entry_.RestoreScreenState(rc);
  ShowStatusLine(rc);
  if (typed)
    ApplyPresets(rc, entry_);
  else
    PaintRecord(rc, 2, 22);
  ForgetRecord(rc, PresetRecordKey());
  st.menuLineFlag = true;
  st.continueEditing = true;
}

}  // namespace cv
