/*
 * Runs the cycle of adding records on top of the store. NewRecord creates and counts an empty
 * record at once, and ApplyPresets fills it; AddRecord then completes it and starts the next,
 * while LeaveAdd either completes it or has DropNewRecord undo the creation. The fate of a record
 * on leaving or importing rests on recordChanged together with NewRecordHoldsEntry. The functions
 * share the record state in RecordContext, above all currentRecordKey, so whatever needs the old
 * key must use it before NewRecord replaces it.
 */
#include "screens/add_screen.h"

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "screens/cursor_steps.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "store/copy_group.h"
#include "store/page_format.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

std::string PresetsPath() { return KeyByte(cat::Presets) + KeyByte(cat::Scratch2); }

void DeleteSummaryCache(RecordContext& rc) {
  rc.store.StoreDelete(rc.db, KeyByte(cat::Summaries));
}

// Takes the new record out again: the count, its group and what validation knew of it.
void DropNewRecord(RecordContext& rc) {
  // The order matters: the recheck reads the record's values, so it has to run before the group is
  // deleted.
  RecordScreenState& st = rc.state;
  DeleteSummaryCache(rc);
  // The guard keeps a stored count that is already 0 from going below it.
  if (st.recordCount > 0) --st.recordCount;
  SaveRecordCount(rc);
  {
    // A Unique clash of its preset values marked another record too: that mark goes with it.
    LentSlot values(rc.store, OpenCurrentRecord(rc));
    if (values.ok()) RecheckUniqueAfterRemoval(rc, st.currentRecordKey, values.get());
  }
  rc.store.StoreDelete(slots::Records, st.currentRecordKey);
  ForgetRecord(rc, st.currentRecordKey);
  ClearRecordOwed(rc);
}

// Moves off a record that is gone: to the one before it, else the one after it; with none
// left, the no-records message.
void ShowNeighbourOrNothing(RecordContext& rc) {
  if (PrevRecord(rc) || NextRecord(rc)) return;
  rc.state.currentRecordKey = NoRecordKey();
  rc.state.noRecordsMessage = std::string(kNoRecordsText);
  RecordMessage(rc, rc.state.noRecordsMessage);
  rc.d.helpTopic = help::NoRecords;
}

// False as well when the current record cannot be opened.
bool NewRecordHoldsEntry(RecordContext& rc) {
  LentSlot record(rc.store, OpenCurrentRecord(rc));
  return record.ok() && GroupHasEntry(rc.store, record.get());
}

void ImportFromAdd(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  if (!rc.plugs.output->ImportBuilt()) {
    ShowNotAvailable(rc);
    return;
  }
  es.SaveScreenState(rc);
  // Remembers that the record behind the saved screen state is gone, so that state must be
  // discarded and not restored.
  bool dropped = false;
  // The import does not start on a half-entered record: it is finished and committed if it holds
  // typed data, otherwise removed.
  if (st.recordChanged && NewRecordHoldsEntry(rc)) {
    FinishRecordChanges(rc, st.currentRecordKey);
    CommitFinishedRecord(rc);
  } else {
    DropNewRecord(rc);
    dropped = true;
  }
  const bool imported = rc.plugs.output->ImportScreen(rc);
  rc.screen().ClearRows(0, 0, attr::Frame);
  if (imported) {
    // Keeps the current record if it is still in the browsed set, else tries the one before and
    // then the one after.
    if (!CurrentInBrowseSet(rc) && !PrevRecord(rc) && !NextRecord(rc)) {
      st.currentRecordKey = NoRecordKey();
      st.noRecordsMessage = std::string(kNoRecordsText);
      rc.d.helpTopic = help::NoRecords;
    }
    DeleteSummaryCache(rc);
    // After an import, a dropped record leads to Browse and a kept one back to Add. Without an
    // import, a dropped record is replaced by a fresh one, so the user is still adding.
    if (dropped) {
      es.saved.reset();
      st.screenMode = ScreenMode::Browse;
    } else {
      es.RestoreScreenState(rc);
      st.screenMode = ScreenMode::Add;
    }
  } else if (dropped) {
    es.saved.reset();
    NewRecord(rc, es);
  } else {
    es.RestoreScreenState(rc);
    st.screenMode = ScreenMode::Add;
  }
  st.menuLineFlag = true;
  ShowStatusLine(rc);
  PaintRecord(rc, 2, 22);
}

}  // namespace

void StartAdd(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  if (!MustEnterOnLayout(rc)) {
    RecordMessage(rc, kMustEnterOnLayoutText);
    return;
  }
  // Having no records, or none found, does not prevent adding. Any other text, such as the one for
  // a file without fields, is shown again and refuses the command.
  if (st.noRecordsMessage != kNoRecordsText && st.noRecordsMessage != kNoFoundRecordsText) {
    RecordMessage(rc, st.noRecordsMessage);
    return;
  }
  // The trailing NUL makes the entry a group, which is created empty when the file has no presets
  // yet.
  if (!rc.store.StoreHas(rc.db, PresetsPath()))
    rc.store.StorePutEmpty(rc.db, PresetsPath() + '\0');
  st.sortedFlag = false;
  DeleteSummaryCache(rc);
  // Taken before NewRecord overwrites currentRecordKey, so Ditto has the record that was on screen
  // as its source.
  st.dittoSource = st.currentRecordKey;
  NewRecord(rc, es);
}

void NewRecord(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  // The count is raised and saved here, before anything is typed; DropNewRecord takes this one
  // back.
  ++st.recordCount;
  SaveRecordCount(rc);
  BrowseAllRecords(rc);
  st.currentRecordKey = NextId(rc.store, rc.db);
  rc.store.StorePutEmpty(slots::Records, st.currentRecordKey + '\0');
  MarkRecordOwed(rc, st.currentRecordKey);
  DropLookupResults(rc);
  st.screenMode = ScreenMode::Add;
  st.menuLineFlag = true;
  ShowStatusLine(rc);

  ApplyPresets(rc, es);
  CursorFirstField(rc);
  // Reset after the presets went in, so that they alone do not count as typing: Esc on an
  // untouched record drops it even if presets filled some fields.
  st.recordChanged = false;
}

void ApplyPresets(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  // The presets, copied in and checked as if typed.
  std::vector<FieldKey> presetFields;
  {
    // Both slots are held only within this block, which ends before the checks begin; the field
    // keys are collected here for the two loops below.
    LentSlot presets(rc.store, OpenGroupIfPresent(rc.store, rc.db, PresetsPath()));
    LentSlot record(rc.store, OpenCurrentRecord(rc));
    if (presets.ok() && record.ok()) {
      CopyGroup(rc.store, presets.get(), record.get());
      presetFields = GroupKeys(rc.store, record.get());
    }
  }
  // A preset value that clashes with another record's under a Unique rule marks both.
  for (const FieldKey& field : presetFields)
    if (!CheckField(rc, field, false))
      rc.plugs.validation->KeepFailedCheck(rc.store, rc.db, st.currentRecordKey);
  ShowInvalidCount(rc);
  PaintRecord(rc, 2, 22);
  FieldChanged(rc, es, kNoFieldKey);
  // A second pass, so that dependents are worked out only after every preset value has been copied
  // and checked.
  for (const FieldKey& field : presetFields) FieldChanged(rc, es, field);
}

void AddRecord(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  // Both refusals return with the record still current, so the user goes on editing the same one.
  if (!PassesMustEnter(rc)) return;
  if (!NewRecordHoldsEntry(rc)) {
    RecordMessage(rc, kEmptyRecordText);
    return;
  }
  ShowPrompt(rc.d, kPleaseWait);
  // Calculation comes before indexing, so the calculated values are in place when the index
  // entries are made.
  rc.plugs.calculations->CalculateRecord(rc.store, rc.db, st.currentRecordKey);
  AddRecordToIndexes(rc.store, rc.db, st.currentRecordKey);
  ClearRecordOwed(rc);
  CommitFinishedRecord(rc);
  RecordMessage(rc, kRecordAddedText);
  st.dittoSource = st.currentRecordKey;
  NewRecord(rc, es);
}

void LeaveAdd(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  if (st.recordChanged && NewRecordHoldsEntry(rc)) {
    // Required fields matter only for a record that is kept; a failure here stays on the Add
    // screen, whereas an untouched record can be left freely.
    if (!PassesMustEnter(rc)) return;
    DeleteSummaryCache(rc);
    FinishRecordChanges(rc, st.currentRecordKey);
  } else {
    DropNewRecord(rc);
    ShowNeighbourOrNothing(rc);
  }
  CommitFinishedRecord(rc);
  ReturnToBrowse(rc);
}

void AddMenu(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  // Read before the menu opens, since it selects the menu and also refuses choices 2, 5 and 6.
  // Validation and Override, 4 and 7, stay available while a value is invalid.
  const bool invalid = st.invalidValue;
  const int choice = MenuChoose(rc.d, invalid ? menu::AddInvalid : menu::Add);
  switch (choice) {
    case 1:
      rc.plugs.commands->ShowIndex(rc);
      break;
    case 2:
      if (invalid)
        RecordMessage(rc, kCorrectFirstText);
      else
        ImportFromAdd(rc, es);
      break;
    case 3:
      rc.plugs.commands->Ditto(rc);
      break;
    case 4:
      rc.plugs.commands->ValidationCommand(rc);
      break;
    case 5:
      if (invalid)
        RecordMessage(rc, kCorrectFirstText);
      else
        rc.plugs.commands->StartPreset(rc);
      break;
    case 6:
      if (invalid)
        RecordMessage(rc, kCorrectFirstText);
      else
        rc.plugs.commands->Zoom(rc);
      break;
    case 7:
      rc.plugs.commands->Override(rc);
      break;
    default:
      break;
  }
  st.menuLineFlag = true;
}

}  // namespace cv
