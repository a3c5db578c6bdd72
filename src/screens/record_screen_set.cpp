/*
 * Passes each request of the record key loop to the screen that state.screenMode names. Add,
 * Modify and the field editor are given the same entry object, so what it holds carries over from
 * one to the other, while Find keeps its state in find. Preset goes through the command plug
 * instead. The switches name every mode and do nothing for those without an action.
 */
#include "screens/record_screen_set.h"

#include "screens/add_screen.h"
#include "screens/field_editor.h"
#include "screens/modify_screen.h"
#include "screens/remove_screen.h"
#include "screens/word_wrap.h"

namespace cv {

void RecordScreenSet::MenuFind(RecordContext& rc) { find.StartFind(rc); }
void RecordScreenSet::MenuAdd(RecordContext& rc) { StartAdd(rc, entry); }
void RecordScreenSet::MenuModify(RecordContext& rc) { StartModify(rc, entry); }
void RecordScreenSet::MenuRemove(RecordContext& rc) { RemoveCommand(rc); }

void RecordScreenSet::Leave(RecordContext& rc) {
  switch (rc.state.screenMode) {
    case ScreenMode::Find:
      find.LeaveFind(rc);
      break;
    case ScreenMode::Add:
      LeaveAdd(rc);
      break;
    case ScreenMode::Modify:
      LeaveModify(rc, entry);
      break;
    case ScreenMode::Preset:
      rc.plugs.commands->LeavePreset(rc);
      break;
    case ScreenMode::Browse:
    case ScreenMode::Remove:
      break;
  }
}

void RecordScreenSet::Menu(RecordContext& rc) {
  switch (rc.state.screenMode) {
    case ScreenMode::Find:
      find.FindMenu(rc);
      break;
    case ScreenMode::Add:
      AddMenu(rc, entry);
      break;
    case ScreenMode::Modify:
      ModifyMenu(rc, entry);
      break;
    case ScreenMode::Preset:
      rc.plugs.commands->PresetMenu(rc);
      break;
    case ScreenMode::Browse:
    case ScreenMode::Remove:
      break;
  }
}

void RecordScreenSet::Accept(RecordContext& rc) {
  switch (rc.state.screenMode) {
    case ScreenMode::Find:
      find.RunSearch(rc);
      break;
    case ScreenMode::Add:
      AddRecord(rc, entry);
      break;
    // Accepting on Preset takes the same path as leaving it.
    case ScreenMode::Preset:
      rc.plugs.commands->LeavePreset(rc);
      break;
    case ScreenMode::Browse:
    case ScreenMode::Modify:
    case ScreenMode::Remove:
      break;
  }
}

bool RecordScreenSet::EditField(RecordContext& rc) {
  FieldEditor(rc, entry);
  // True is returned whatever happened in the editor, so the result does not tell whether a value
  // changed.
  return true;
}

void RecordScreenSet::RewrapCurrentRecord(RecordContext& rc) {
  LentSlot record(rc.store, OpenCurrentRecord(rc));
  // When the current record cannot be opened, nothing is rewrapped and no error is reported.
  if (record.ok()) RewrapRecord(rc.store, slots::CurrentItems, record.get());
}

void RecordScreenSet::RecordStepped(RecordContext& rc, const RecordKey& left) {
  ModifyStepped(rc, entry, left);
}

void RecordScreenSet::FinishRecordLeftOpen(RecordContext& rc, const RecordKey& record) {
  FinishOwedRecord(rc, record);
}

}  // namespace cv
