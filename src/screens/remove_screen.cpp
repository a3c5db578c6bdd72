/*
 * Removes one record, all found records or every record, and then puts the user on a record that
 * still exists. RemoveCommand offers the choice, and each removal asks its questions before it
 * changes anything. The data is spread over the record groups, the indexes, the saved count, the
 * found set and the sorted index, so each removal updates those it touches and commits last. The
 * bulk removals, and the last record of a found or sorted set, end in browsing all records
 * unsorted.
 */
#include "screens/remove_screen.h"

#include <vector>

#include "database/catalogue.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "store/page_format.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

bool BrowsingFound(const RecordContext& rc) { return rc.state.browseSet == slots::FoundSet; }

void DeleteSummaryCache(RecordContext& rc) {
  rc.store.StoreDelete(rc.db, KeyByte(cat::Summaries));
}

// Takes one record out of validation's memory, its indexes and its group.
void TakeOutRecord(RecordContext& rc, const RecordKey& record) {
  {
    // The uniqueness recheck reads the record's group, so it must run while the group is still in
    // the store. A record without a group skips the recheck but still leaves the indexes.
    LentSlot group(rc.store, OpenGroupIfPresent(rc.store, slots::Records, record));
    if (group.ok()) RecheckUniqueAfterRemoval(rc, record, group.get());
  }
  RemoveRecordFromIndexes(rc.store, rc.db, record);
}

void CountOneLess(RecordContext& rc) {
  // A count already at 0 stays there instead of wrapping or going negative.
  if (rc.state.recordCount > 0) --rc.state.recordCount;
  SaveRecordCount(rc);
}

// After a bulk removal or the last removed record: all records, unsorted, from the first.
void BrowseAllFromFirst(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.sortedFlag = false;
  BrowseAllRecords(rc);
  st.noRecordsMessage = std::string(kNoRecordsText);
  GoToFirstRecord(rc);
}

void EmptySortedIndex(RecordContext& rc) {
  const std::string sorted = KeyByte(cat::SortedIndex);
  // The old index goes with all its entries, and an empty group takes its place, so the path still
  // exists for later use.
  rc.store.StoreDelete(rc.db, sorted);
  rc.store.StorePutEmpty(rc.db, sorted + '\0');
  rc.state.sortedFlag = false;
}

// The found set emptied: its members are gone.
void EmptyFoundSet(RecordContext& rc) {
  rc.store.CreateSubtreeInto(rc.db, KeyByte(cat::FoundSet) + '\0', slots::FoundSet);
  rc.state.foundCount = 0;
}

void RemoveEveryRecord(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.recordCount = 0;
  SaveRecordCount(rc);
  {
    LentSlot indexes(rc.store, OpenGroupIfPresent(rc.store, rc.db, KeyByte(cat::Indexes)));
    if (indexes.ok())
      for (const std::string& field : GroupKeys(rc.store, indexes.get())) {
        std::string value;
        ValueKind kind = ValueKind::None;
        // Only entries that hold a group are emptied; an entry of another kind is left as it is.
        if (!rc.store.StoreGet(indexes.get(), field, value, &kind) || kind != ValueKind::Group)
          continue;
        rc.store.StorePutEmpty(indexes.get(), field + '\0');
      }
  }
  rc.store.CreateSubtreeInto(rc.db, KeyByte(cat::Records) + '\0', slots::RecordsCursor);
  // Both record slots must stand on the new, empty group; without the copy, slots::Records would
  // not follow the cursor slot to it.
  rc.store.CopySlotInto(slots::RecordsCursor, slots::Records);
  rc.store.StoreDelete(rc.db, KeyByte(cat::RecordCounter));
  rc.store.StoreDelete(rc.db, KeyByte(cat::InvalidRecords));
  // The found set named only records that are gone.
  EmptyFoundSet(rc);
}

void RemoveFoundRecords(RecordContext& rc) {
  for (const std::string& record : GroupKeys(rc.store, slots::FoundSet)) {
    // A found key may name a record no longer in the file. Skipping it keeps the count right,
    // since CountOneLess runs only for records that were there.
    if (!rc.store.StoreHas(slots::Records, record)) continue;
    {
      LentSlot group(rc.store, OpenGroupIfPresent(rc.store, slots::Records, record));
      if (group.ok()) RecheckUniqueAfterRemoval(rc, record, group.get());
    }
    ForgetRecord(rc, record);
    RemoveRecordFromIndexes(rc.store, rc.db, record);
    rc.store.StoreDelete(slots::Records, record);
    CountOneLess(rc);
  }
  EmptyFoundSet(rc);
  // If no record is left, GoToFirstRecord replaces this text with the no-records message when the
  // caller goes on.
  RecordMessage(rc, kFoundRemovedText);
}

}  // namespace

std::string ConfirmRemoveFoundQuestion(uint32_t count) {
  return "To confirm removal of " + std::to_string(count) +
         " records, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
}

void RemoveCommand(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.lastKey = key::UsedUp;
  if (!CurrentInBrowseSet(rc)) {
    RecordMessage(rc, st.noRecordsMessage);
    return;
  }
  // Remove mode lasts only while the status line is drawn; the menu and the removals run in Browse
  // mode. A menu choice of 0 just restores the status line.
  st.screenMode = ScreenMode::Remove;
  ShowStatusLine(rc);
  st.screenMode = ScreenMode::Browse;
  const int choice = MenuChoose(rc.d, BrowsingFound(rc) ? menu::RemoveFound : menu::RemoveAll);
  if (choice == 1) RemoveOneRecord(rc);
  if (choice == 2) RemoveAllRecords(rc);
  st.menuLineFlag = true;
  ShowStatusLine(rc);
}

void RemoveOneRecord(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  if (!Confirm(rc.d, kRemoveOneQuestion)) return;
  // A copy is needed, because the current key moves on to a neighbour below while the removed
  // record must still be named.
  const RecordKey record = st.currentRecordKey;
  DeleteSummaryCache(rc);
  ShowPrompt(rc.d, kPleaseWait);
  TakeOutRecord(rc, record);
  CountOneLess(rc);
  const bool found = BrowsingFound(rc);
  // The two tests differ because recordCount is already lowered and foundCount is not yet.
  // Removing the only found record sees foundCount 1; removing the only record of the file sees
  // recordCount 0.
  const bool wasLast = found ? st.foundCount == 1 : st.recordCount == 0;
  if (found) {
    if (st.foundCount > 0) --st.foundCount;
    rc.store.StoreDelete(slots::Records, record);
  }
  rc.store.StoreDelete(st.browseSet, record);
  ForgetRecord(rc, record);

  bool moved;
  if (st.sortedFlag) {
    RecordKey next;
    // The sorted index itself supplies the record to show next, in sort order.
    moved =
        rc.plugs.sortOrder->RemoveFromSortedIndex(rc.store, rc.db, st.browseSet, record, next);
    if (moved) st.currentRecordKey = next;
  } else {
    // The current key still names the removed record, so the step starts from its old place:
    // forward first, and back when it was the last one.
    moved = NextRecord(rc) || PrevRecord(rc);
  }
  if (!moved) st.currentRecordKey = NoRecordKey();

  // Browsing all records unsorted needs no change of set even when it is now empty. Otherwise the
  // message follows BrowseAllFromFirst, which may show one of its own.
  if (wasLast && (found || st.sortedFlag)) {
    BrowseAllFromFirst(rc);
    RecordMessage(rc, st.recordCount != 0 ? kRemovedLastFoundText : st.noRecordsMessage);
  } else {
    RecordMessage(rc, kRecordRemovedText);
    ShowCurrentRecord(rc);
  }
  CommitFinishedRecord(rc);
}

void RemoveAllRecords(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  const bool found = BrowsingFound(rc);
  if (!found) {
    // A refused first question skips the second.
    if (!Confirm(rc.d, kRemoveAllQuestion) || !Confirm(rc.d, kConfirmRemoveAllQuestion)) return;
  } else {
    if (!Confirm(rc.d, kRemoveFoundQuestion)) return;
    // With 12 found records the second question names the number 12; with exactly one it uses the
    // singular text.
    const std::string second = st.foundCount != 1 ? ConfirmRemoveFoundQuestion(st.foundCount)
                                                  : std::string(kConfirmRemoveOneFoundQuestion);
    if (!Confirm(rc.d, second)) return;
  }
  ShowPrompt(rc.d, kPleaseWait);
  DeleteSummaryCache(rc);
  if (found)
    RemoveFoundRecords(rc);
  else
    RemoveEveryRecord(rc);
  EmptySortedIndex(rc);
  BrowseAllFromFirst(rc);
  CommitFinishedRecord(rc);
}

}  // namespace cv
