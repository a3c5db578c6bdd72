/*
 * Starts, continues and ends the editing of records. StartModify opens the current record; a step
 * to another record, a zoom and leaving all pass through FinishAndCommit before anything else
 * takes over. After a step or a zoom es.changes begins anew for the record then current, so the
 * changes of one record are not carried into the next.
 */
#include "screens/modify_screen.h"

#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"

namespace cv {

namespace {

// Steps 1 and 2 of starting: the Modify screen over the current record, or the
// no-records message when there is none.
void BeginModify(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  // Without a current record in the browse set the mode is left as it was.
  if (!CurrentInBrowseSet(rc)) {
    RecordMessage(rc, st.noRecordsMessage);
    rc.d.helpTopic = help::NoRecords;
    PaintRecord(rc, 2, 22);
    return;
  }
  st.screenMode = ScreenMode::Modify;
  st.menuLineFlag = true;
  ShowStatusLine(rc);
  ShowInvalidCount(rc);
  PaintRecord(rc, 2, 22);
  es.changes.Begin(rc);
  MarkRecordOwed(rc, st.currentRecordKey);
}

void FinishAndCommit(RecordContext& rc, EntryScreens& es, const RecordKey& record) {
  FinishModify(rc, es, record);
  CommitFinishedRecord(rc);
}

void ZoomFromModify(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  if (st.invalidValue) {
    RecordMessage(rc, kCorrectFirstText);
    return;
  }
  FinishAndCommit(rc, es, st.currentRecordKey);
  rc.plugs.commands->Zoom(rc);
  // Zoom may have changed the mode or the layout, so both are checked before editing begins again.
  // BeginModify rather than StartModify keeps dittoSource.
  if (st.screenMode != ScreenMode::Modify) return;
  if (MustEnterOnLayout(rc)) {
    BeginModify(rc, es);
    return;
  }
  RecordMessage(rc, kMustEnterOnLayoutText);
  ReturnToBrowse(rc);
}

}  // namespace

void StartModify(RecordContext& rc, EntryScreens& es) {
  if (!MustEnterOnLayout(rc)) {
    RecordMessage(rc, kMustEnterOnLayoutText);
    return;
  }
  rc.state.dittoSource.clear();
  BeginModify(rc, es);
}

void ModifyStepped(RecordContext& rc, EntryScreens& es, const RecordKey& left) {
  // Read before the record is finished, so it still speaks of the record left. An unchanged record
  // does not replace the ditto source.
  const bool changed = rc.state.recordChanged;
  FinishAndCommit(rc, es, left);
  if (changed) rc.state.dittoSource = left;
  es.changes.Begin(rc);
  MarkRecordOwed(rc, rc.state.currentRecordKey);
}

void ModifyMenu(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  const bool invalid = st.invalidValue;
  const int choice = MenuChoose(rc.d, invalid ? menu::ModifyInvalid : menu::Modify);
  switch (choice) {
    case 1:
      rc.plugs.commands->ShowIndex(rc);
      break;
    case 2:
      rc.plugs.commands->Ditto(rc);
      break;
    case 3:
      rc.plugs.commands->ValidationCommand(rc);
      break;
    case 4:
      rc.plugs.commands->Undo(rc);
      break;
    case 5:
      ZoomFromModify(rc, es);
      break;
    case 6:
      rc.plugs.commands->Override(rc);
      break;
    default:
      break;
  }
  st.menuLineFlag = true;
}

void LeaveModify(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  // On failure nothing is committed and Modify goes on, with the key already used up.
  if (!PassesMustEnter(rc)) return;
  FinishAndCommit(rc, es, st.currentRecordKey);
  ReturnToBrowse(rc);
}

}  // namespace cv
