/*
 * Keeps the books around a record that is being added or changed: what it held before, whether it
 * passes the rules, and which indexes must follow it. On Modify, ChangeSet gathers old values in
 * the store, and FinishModify gives them to the unique check and the index update before dropping
 * them. On Add there are no old values, so FinishRecordChanges calculates the record and indexes
 * it as new. Both paths delete the owed-record key near their end, and FinishOwedRecord uses the
 * stored change set to tell which path an interrupted record was on.
 */
#include "screens/entry_helpers.h"

#include "database/catalogue.h"
#include "screens/record_paint.h"
#include "store/copy_group.h"
#include "store/page_format.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

std::string SettingKey(uint8_t key) { return KeyByte(cat::Settings) + KeyByte(key); }

}  // namespace

// The target's entry is deleted in each branch before anything is put. A field that changes
// between a plain value and a group of lines therefore leaves nothing of its former shape in the
// target.
void CopyValue(Store& store, int source, int target, std::string_view field, bool markEmpty) {
  std::string value;
  ValueKind kind = ValueKind::None;
  const bool found = store.StoreGet(source, field, value, &kind);
  if (found && kind == ValueKind::Group) {
    store.StoreDelete(target, field);
    // The field's key with '\0' behind it puts an empty group; OpenSubtree then opens that group
    // by the field's key alone.
    store.StorePutEmpty(target, std::string(field) + '\0');
    LentSlot from(store, store.OpenSubtree(source, field));
    LentSlot to(store, store.OpenSubtree(target, field));
    if (from.ok() && to.ok()) CopyGroup(store, from.get(), to.get());
    return;
  }
  if (found && !value.empty()) {
    store.StoreDelete(target, field);
    store.StorePut(target, field, value);
  } else if (markEmpty) {
    // An empty entry still counts as present for StoreHas. SaveOldValue relies on this to remember
    // that a field had no value before its first change.
    store.StoreDelete(target, field);
    store.StorePutEmpty(target, field);
  } else {
    store.StoreDelete(target, field);
  }
}

bool GroupHasEntry(Store& store, int slot) {
  // The walk runs on a copy of the slot, so rewinding and stepping do not disturb the caller's
  // place in the group. Finding one key is enough for the answer.
  LentSlot walk(store, store.CopySlot(slot));
  store.StoreRewind(walk.get());
  std::string key;
  return store.StoreNextKey(walk.get(), key);
}

// ---- the change set ----

void ChangeSet::CloseSlots(RecordContext& rc) {
  // A slot of -1 is not open. Both go back to -1 below, so closing twice does no harm and active()
  // turns false.
  if (oldValues_ >= 0) rc.store.CloseSlot(oldValues_);
  if (undo_ >= 0) rc.store.CloseSlot(undo_);
  oldValues_ = undo_ = -1;
}

void ChangeSet::Begin(RecordContext& rc) {
  CloseSlots(rc);
  // Put afresh, then opened by key: the slot then names the group by its whole path.
  rc.store.StorePutEmpty(rc.db, SettingKey(settings::ChangeSet) + '\0');
  rc.store.StorePutEmpty(rc.db, SettingKey(settings::UndoSet) + '\0');
  oldValues_ = rc.store.OpenSubtree(rc.db, SettingKey(settings::ChangeSet));
  undo_ = rc.store.OpenSubtree(rc.db, SettingKey(settings::UndoSet));
  changed_ = false;
  rc.state.recordChanged = false;
}

void ChangeSet::Drop(RecordContext& rc) {
  // The slots stand on the two groups deleted next, so they are closed first.
  CloseSlots(rc);
  rc.store.StoreDelete(rc.db, SettingKey(settings::ChangeSet));
  rc.store.StoreDelete(rc.db, SettingKey(settings::UndoSet));
}

void ChangeSet::SaveOldValue(RecordContext& rc, int recordSlot, std::string_view field) {
  // The first value saved wins: a second change of the same field finds the entry and returns.
  // Changing A to B and then to C keeps A, which is the value the indexes still hold.
  if (oldValues_ < 0 || rc.store.StoreHas(oldValues_, field)) return;
  changed_ = true;
  // Must run while the record still holds the value from before the change, since it is read from
  // the store here.
  CopyValue(rc.store, recordSlot, oldValues_, field, true);
  if (undo_ >= 0) rc.store.StoreDelete(undo_, field);
}

// ---- the later units ----

std::string InvalidFieldMessage(RuleBroken rule) {
  std::string_view reason;
  switch (rule) {
    case RuleBroken::List:
      reason = "Its value should be in the validation list.";
      break;
    case RuleBroken::Range:
      reason = "Its value should be in the validation range.";
      break;
    case RuleBroken::Unique:
      reason = "Its value should be unique.";
      break;
    case RuleBroken::MustEnter:
      reason = "It should contain a value.";
      break;
    case RuleBroken::None:
      break;
  }
  // For RuleBroken::None the reason stays empty and the text is just the opening sentence with its
  // two blanks.
  return "This field is invalid.  " + std::string(reason);
}

namespace {

void ShowBrokenRule(RecordContext& rc, RuleBroken rule) {
  RecordMessage(rc, InvalidFieldMessage(rule));
  rc.d.Beep();
}

}  // namespace

bool MustEnterOnLayout(RecordContext& rc) {
  return rc.plugs.validation->MustEnterOnLayout(rc.store, rc.db, slots::CurrentItems);
}

bool CheckMustEnter(RecordContext& rc, const RecordKey& record) {
  FieldKey failed;
  if (rc.plugs.validation->CheckMustEnter(rc.store, rc.db, record, slots::CurrentItems, failed))
    return true;
  ShowBrokenRule(rc, RuleBroken::MustEnter);
  return false;
}

bool CheckField(RecordContext& rc, const FieldKey& field, bool message) {
  LentSlot values(rc.store, OpenCurrentRecord(rc));
  const RuleBroken rule = rc.plugs.validation->CheckField(
      rc.store, rc.db, rc.state.currentRecordKey, values.get(), field);
  if (rule == RuleBroken::None) return true;
  if (message) ShowBrokenRule(rc, rule);
  return false;
}

void FieldChanged(RecordContext& rc, EntryScreens& es, const FieldKey& field) {
  std::vector<FieldKey> recalculated;
  // Without an active change set, as on Add, the calculations get -1 in place of a slot of old
  // values.
  const int oldValues = es.changes.active() ? es.changes.oldValuesSlot() : -1;
  rc.plugs.calculations->FieldChanged(rc.store, rc.db, rc.state.currentRecordKey, field,
                                      oldValues, recalculated);
  rc.plugs.linkedFiles->RefreshLookupItems(rc, field);
  // The calculations fill this list with the dependents they recomputed. Their items are painted
  // here, and lookups that hang on them are refreshed as well.
  for (const FieldKey& changed : recalculated) {
    PaintFieldItems(rc, changed);
    rc.plugs.linkedFiles->RefreshLookupItems(rc, changed);
  }
}

void DropLookupResults(RecordContext& rc) { rc.plugs.links->DropResults(); }

void ForgetRecord(RecordContext& rc, const RecordKey& record) {
  rc.plugs.validation->ForgetRecord(rc.store, rc.db, record);
}

void RecheckUniqueAfterRemoval(RecordContext& rc, const RecordKey& record, int valuesSlot) {
  rc.plugs.validation->RecheckUniqueAfterRemoval(rc.store, rc.db, record, valuesSlot);
}

bool PassesMustEnter(RecordContext& rc) {
  if (CheckMustEnter(rc, rc.state.currentRecordKey)) return true;
  // The flag goes up before the menu is shown, so that the menu is built with the invalid value
  // already known.
  rc.state.invalidValue = true;
  ShowScreenMenu(rc);
  return false;
}

void ReturnToBrowse(RecordContext& rc) {
  rc.state.screenMode = ScreenMode::Browse;
  rc.state.menuLineFlag = true;
  ShowStatusLine(rc);
  PaintRecord(rc, 2, 22);
}

void CommitFinishedRecord(RecordContext& rc) { rc.store.FlushStore(); }

int OpenCurrentRecord(RecordContext& rc) {
  const RecordKey& key = rc.state.currentRecordKey;
  // An empty key and NoRecordKey() both mean that there is no current record, so nothing is looked
  // up in the store.
  if (key.empty() || key == NoRecordKey()) return -1;
  return OpenGroupIfPresent(rc.store, rc.state.recordSource, key);
}

void MarkRecordOwed(RecordContext& rc, const RecordKey& record) {
  rc.store.StorePut(rc.db, SettingKey(settings::OwedRecord), record);
}

void ClearRecordOwed(RecordContext& rc) {
  rc.store.StoreDelete(rc.db, SettingKey(settings::OwedRecord));
}

void FinishOwedRecord(RecordContext& rc, const RecordKey& record) {
  const std::string changeSet = SettingKey(settings::ChangeSet);
  LentSlot oldValues(rc.store, OpenGroupIfPresent(rc.store, rc.db, changeSet));
  // A stored change set means the record was open on Modify. Without one there are no old values
  // to compare with, and the record is treated as new.
  if (!oldValues.ok()) {
    FinishRecordChanges(rc, record);
    return;
  }
  ShowPrompt(rc.d, kPleaseWait);
  RecheckUniqueAfterRemoval(rc, record, oldValues.get());
  UpdateRecordIndexes(rc.store, rc.db, record, oldValues.get());
  // The slot is closed before its group is deleted; the calls above still needed it open.
  oldValues.Close();
  rc.store.StoreDelete(rc.db, changeSet);
  rc.store.StoreDelete(rc.db, SettingKey(settings::UndoSet));
  ClearRecordOwed(rc);
  rc.state.menuLineFlag = true;
}

void FinishRecordChanges(RecordContext& rc, const RecordKey& record) {
  const bool exists = rc.store.StoreHas(rc.state.recordSource, record);
  // Calculated values must be in the record before it is indexed below. A record that is no longer
  // there skips both steps, but its owed mark still goes.
  if (exists) rc.plugs.calculations->CalculateRecord(rc.store, rc.db, record);
  ShowPrompt(rc.d, kPleaseWait);
  if (exists) AddRecordToIndexes(rc.store, rc.db, record);
  // Deleted after the indexing, so that a run broken off earlier still leaves the record marked as
  // owed.
  rc.store.StoreDelete(rc.db, SettingKey(settings::OwedRecord));
  rc.state.menuLineFlag = true;
}

void FinishModify(RecordContext& rc, EntryScreens& es, const RecordKey& record) {
  // With no value saved, the indexes already match the record and the costly part is skipped; the
  // owed mark and the change set go in either case.
  if (es.changes.changed() && es.changes.active()) {
    ShowPrompt(rc.d, kPleaseWait);
    RecheckUniqueAfterRemoval(rc, record, es.changes.oldValuesSlot());
    UpdateRecordIndexes(rc.store, rc.db, record, es.changes.oldValuesSlot());
    rc.state.menuLineFlag = true;
  }
  rc.store.StoreDelete(rc.db, SettingKey(settings::OwedRecord));
  es.changes.Drop(rc);
}

void EntryScreens::FinishOpenRecord(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  if (st.screenMode == ScreenMode::Modify) {
    FinishModify(rc, *this, st.currentRecordKey);
  } else if (st.screenMode == ScreenMode::Add) {
    // The slot is lent inside this block alone, so it is closed again before the record may be
    // deleted below.
    bool exists = false;
    bool holdsValue = false;
    {
      LentSlot record(rc.store, OpenCurrentRecord(rc));
      exists = record.ok();
      holdsValue = exists && GroupHasEntry(rc.store, record.get());
    }
    rc.store.StoreDelete(rc.db, KeyByte(cat::Summaries));
    if (holdsValue) {
      FinishRecordChanges(rc, st.currentRecordKey);
    } else if (exists) {  // a record dropped already (before an import) is not counted again
      // The count never drops below zero here, and it is saved together with the removal of the
      // empty record.
      if (st.recordCount > 0) --st.recordCount;
      SaveRecordCount(rc);
      rc.store.StoreDelete(slots::Records, st.currentRecordKey);
      ForgetRecord(rc, st.currentRecordKey);
      ClearRecordOwed(rc);
    }
  } else {
    return;
  }
  st.screenMode = ScreenMode::Browse;
  CommitFinishedRecord(rc);
}

void EntryScreens::SaveScreenState(RecordContext& rc) {
  SavedScreenState s;
  s.browseSet = rc.state.browseSet;
  s.recordSource = rc.state.recordSource;
  s.recordChanged = rc.state.recordChanged;
  s.cursorRow = rc.state.cursorRow;
  s.cursorCol = rc.state.cursorCol;
  s.currentRecordKey = rc.state.currentRecordKey;
  s.layoutScrollRow = rc.screen().layoutScrollRow;
  s.layoutScrollCol = rc.screen().layoutScrollCol;
  saved = s;
}

// Restores once: the saved state is reset at the end, and a call without a saved state changes
// nothing.
void EntryScreens::RestoreScreenState(RecordContext& rc) {
  if (!saved) return;
  rc.state.browseSet = saved->browseSet;
  rc.state.recordSource = saved->recordSource;
  rc.state.recordChanged = saved->recordChanged;
  rc.state.cursorRow = saved->cursorRow;
  rc.state.cursorCol = saved->cursorCol;
  rc.state.currentRecordKey = saved->currentRecordKey;
  rc.screen().layoutScrollRow = saved->layoutScrollRow;
  rc.screen().layoutScrollCol = saved->layoutScrollCol;
  saved.reset();
}

}  // namespace cv
