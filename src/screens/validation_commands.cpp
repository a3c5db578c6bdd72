/*
 * Handles the two record commands for field validation. Validation takes the field at the cursor,
 * lets the panel choose a list item and stores it in the current record; Override keeps the failed
 * check and reports the field as changed. Both end by updating continueEditing, true after a
 * stored item and false after an override.
 */
#include "screens/validation_commands.h"

#include "database/record_index.h"
#include "screens/field_editor.h"
#include "screens/record_command_helpers.h"
#include "screens/record_paint.h"
#include "screens/validation_panel.h"

namespace cv {

void ValidationCommands::ValidationCommand(RecordContext& rc) {
  LayoutItem item;
  if (!DataFieldAtCursor(rc, item)) {
    RecordMessage(rc, kPositionForValidationText);
    ClearInvalidValue(rc);
    return;
  }
  std::string picked;
  const bool chose = ShowValidation(rc, item.field, picked);
  ShowScreenMenu(rc);
  LentSlot record(rc.store, OpenCurrentRecord(rc));
  if (chose && !picked.empty() && record.ok()) {
    const ScreenMode mode = rc.state.screenMode;
    // The old value has to be saved before the delete below, which would otherwise lose it.
    if ((mode == ScreenMode::Modify || mode == ScreenMode::Preset) && entry_.changes.active())
      entry_.changes.SaveOldValue(rc, record.get(), item.field);
    // Deleting the field first also removes a line group, so no old lines stay beside the new
    // plain value.
    if (rc.store.StoreHas(record.get(), item.field))
      rc.store.StoreDelete(record.get(), item.field);
    rc.store.StorePut(record.get(), item.field, picked);
    PaintItem(rc, item);
    rc.state.continueEditing = true;
  }
  ClearInvalidValue(rc);
}

void ValidationCommands::Override(RecordContext& rc) {
  rc.state.invalidValue = false;
  const ScreenMode mode = rc.state.screenMode;
  if (mode == ScreenMode::Add || mode == ScreenMode::Modify) {
    rc.plugs.validation->KeepFailedCheck(rc.store, rc.db, rc.state.currentRecordKey);
    rc.plugs.links->DropResults();
    LayoutItem item;
    if (DataFieldAtCursor(rc, item)) FieldChanged(rc, entry_, item.field);
  }
  RecordMessage(rc, kValidationOverriddenText);
  rc.state.continueEditing = false;
  ShowScreenMenu(rc);
}

}  // namespace cv
