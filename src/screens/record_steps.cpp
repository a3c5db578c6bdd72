/*
 * Turns the paging keys into a step through the browsed set and shows the record the step lands
 * on. RecordStepKey remembers the key it starts from, tries the step, and then either explains why
 * nothing moved or announces the step and shows the record. It and GoToFirstRecord both end in
 * ShowCurrentRecord, which rewraps the record's text before painting it.
 */
#include "screens/record_steps.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "screens/cursor_steps.h"
#include "screens/record_paint.h"
#include "store/page_format.h"

namespace cv {

void ShowCurrentRecord(RecordContext& rc) {
  if (CurrentRecordExists(rc)) rc.screens->RewrapCurrentRecord(rc);
  ShowInvalidCount(rc);
  PaintRecord(rc, 2, 22);
}

void GoToFirstRecord(RecordContext& rc) {
  if (!FirstRecord(rc)) {
    // No record in the browse set: show none (the key may still name a record that is
    // not in the set, which must not be painted as if it were).
    rc.state.currentRecordKey = NoRecordKey();
    RecordMessage(rc, rc.state.noRecordsMessage);
    rc.d.helpTopic = help::NoRecords;
  }
  ShowCurrentRecord(rc);
}

bool RecordStepKey(RecordContext& rc, KeyCode k) {
  RecordScreenState& st = rc.state;
  if (st.screenMode == ScreenMode::Add) {
    RecordMessage(rc, kAddStepText);
    return false;
  }
  // The step changes the current key, but RecordStepped still needs the record left, and the two
  // Ctrl keys count as a move only when the key differs from this one.
  const RecordKey before = st.currentRecordKey;
  bool moved = false;
  std::string_view failure;
  switch (k) {
    case key::PgUp:
      moved = PrevRecord(rc);
      failure = kFirstPageText;
      break;
    case key::PgDn:
      moved = NextRecord(rc);
      failure = kLastPageText;
      break;
    case key::CtrlPgUp:
      moved = FirstRecord(rc) && st.currentRecordKey != before;
      failure = kFirstPageText;
      break;
    case key::CtrlPgDn:
      moved = LastRecord(rc) && st.currentRecordKey != before;
      failure = kLastPageText;
      break;
    default:
      return false;
  }
  if (!moved) {
    RecordKey any;
    // Looking for a first record tells an empty browsed set from a step past its edge; the key
    // found is not used.
    if (!NeighbourRecord(rc, RecordStep::First, any)) {
      RecordMessage(rc, st.noRecordsMessage);
      rc.d.helpTopic = help::NoRecords;
    } else {
      RecordMessage(rc, failure);
    }
    return false;
  }
  if (st.screenMode == ScreenMode::Modify) {
    rc.screens->RecordStepped(rc, before);
    CursorFieldHome(rc);
  }
  ShowCurrentRecord(rc);
  return true;
}

}  // namespace cv
