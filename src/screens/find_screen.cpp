/*
 * Runs the Find screen by treating search pages as records: StartFind points recordSource and
 * browseSet at the stored pages, so the ordinary painting and stepping work on them. It first
 * saves the browse set, record key and sorted flag, which LeaveFind puts back if recordChanged is
 * still false. A finished search and InvalidRecords go on to browse the found set, FindAll to
 * browse all records; these and LeaveFind return through ToBrowse, which closes the page slots.
 * StartFind has to run first, since it opens those slots.
 */
#include "screens/find_screen.h"

#include <string>

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "database/search.h"
#include "screens/cursor_steps.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "store/group_scan.h"
#include "store/page_format.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

// The trailing zero byte goes on keys passed to the calls that create a group; reading, opening
// and deleting take the plain key.
std::string Group(std::string key) { return key + '\0'; }

bool GroupExists(Store& store, int slot, const std::string& key) {
  std::string value;
  ValueKind kind = ValueKind::None;
  return store.StoreGet(slot, key, value, &kind) && kind == ValueKind::Group;
}

void DeleteSummaryCache(RecordContext& rc) {
  rc.store.StoreDelete(rc.db, KeyByte(cat::Summaries));
}

// (7) made afresh and empty, slot 18 on it.
void NewFoundSet(RecordContext& rc) {
  const std::string found = KeyByte(cat::FoundSet);
  rc.store.StoreDelete(rc.db, found);
  rc.store.CreateSubtreeInto(rc.db, Group(found), slots::FoundSet);
}

// Slot 18 on the found set (7) for a search: the one there is kept, since RunFind clears
// it (and leaves it untouched when the search finds what it holds already); else a new one.
void FoundSetForSearch(RecordContext& rc) {
  const std::string found = KeyByte(cat::FoundSet);
  if (StoreHasGroup(rc.store, rc.db, found))
    rc.store.OpenSubtreeInto(rc.db, found, slots::FoundSet);
  else
    NewFoundSet(rc);
}

// The first page of the group of `slot` (a copy walks, the slot does not move).
bool FirstPage(Store& store, int slot, RecordKey& page) {
  LentSlot walk(store, store.CopySlot(slot));
  store.StoreRewind(walk.get());
  std::string value;
  ValueKind kind = ValueKind::None;
  // Entries that are not groups are passed over. The walk writes into page as it goes, so its
  // content means nothing when the result is false.
  while (store.StoreNext(walk.get(), page, value, &kind))
    if (kind == ValueKind::Group) return true;
  return false;
}

void MenuLineAfterPrompt(RecordContext& rc) { rc.state.menuLineFlag = true; }

}  // namespace

// A slot at -1 is passed over, so a second call does nothing; StartFind can call this whether or
// not slots were left open.
void FindScreen::CloseSlots(RecordContext& rc) {
  for (int* slot : {&pagesCursor_, &pages_, &finds_}) {
    if (*slot >= 0) rc.store.CloseSlot(*slot);
    *slot = -1;
  }
}

void FindScreen::OpenPages(RecordContext& rc) {
  Store& store = rc.store;
  const std::string finds = KeyByte(cat::FindRequests);
  // A file without its find group gets one, as a new file has it.
  if (!GroupExists(store, rc.db, finds)) store.StorePutEmpty(rc.db, Group(finds));
  finds_ = store.OpenSubtree(rc.db, finds);
  rc.d.keys.macros().RestoreSnapshot(SnapshotKind::FindPattern, finds_);
  const std::string pages = KeyByte(cat::Members);
  if (!GroupExists(store, finds_, pages)) store.StorePutEmpty(finds_, Group(pages));
  pages_ = store.OpenSubtree(finds_, pages);
  // Browsing gets this copy as its browse set, while pages_ stays on the group as the parent for
  // adding and deleting pages.
  pagesCursor_ = store.CopySlot(pages_);
}

void FindScreen::StartFind(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  Store& store = rc.store;
  CloseSlots(rc);  // left open when a command was abandoned on the Find screen
  keptBrowseSet_ = st.browseSet;
  keptRecord_ = st.currentRecordKey;
  keptSorted_ = st.sortedFlag;
  st.sortedFlag = false;
  // From here on the flag tells LeaveFind whether the earlier record and set may be restored;
  // NewPage and ClearPages set it.
  st.recordChanged = false;

  OpenPages(rc);
  if (!FirstPage(store, pages_, st.currentRecordKey)) {
    store.StoreDelete(finds_, KeyByte(cat::Counter));
    st.currentRecordKey = NextId(store, finds_);
    store.StorePutEmpty(pages_, Group(st.currentRecordKey));
  }

  st.recordSource = pages_;
  st.browseSet = pagesCursor_;
  st.screenMode = ScreenMode::Find;
  st.menuLineFlag = true;
  ShowStatusLine(rc);
  rc.screens->RewrapCurrentRecord(rc);
  PaintRecord(rc, 2, 22);
  CursorFieldHome(rc);
  RecordMessage(rc, kFindPatternText);
}

void FindScreen::NewPage(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.recordChanged = true;
  st.currentRecordKey = NextId(rc.store, finds_);
  rc.store.StorePutEmpty(pages_, Group(st.currentRecordKey));
  ShowStatusLine(rc);
  PaintRecord(rc, 2, 22);
  CursorFieldHome(rc);
}

void FindScreen::ClearPages(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  Store& store = rc.store;
  switch (MenuChoose(rc.d, menu::ClearPages)) {
    case 1: {
      // The neighbour has to be found before the delete, while the current page still has its
      // place in the order. From page 2 of 3 the screen goes to page 3, from page 3 back to page
      // 2.
      RecordKey other;
      const bool found = NeighbourRecord(rc, RecordStep::Next, other) ||
                         NeighbourRecord(rc, RecordStep::Previous, other);
      store.StoreDelete(pages_, st.currentRecordKey);
      if (found) {
        st.recordChanged = true;
        st.currentRecordKey = other;
        PaintRecord(rc, 2, 22);
        break;
      }
      NewPage(rc);
      CursorFirstField(rc);
      RecordMessage(rc, kPageClearedText);
      break;
    }
    case 2: {
      const std::string pages = KeyByte(cat::Members);
      store.StoreDelete(finds_, pages);
      // The new group is opened into the same slot numbers, so recordSource and browseSet, which
      // hold those numbers, need not be set again.
      store.CreateSubtreeInto(finds_, Group(pages), pages_);
      store.CopySlotInto(pages_, pagesCursor_);
      NewPage(rc);
      CursorFirstField(rc);
      RecordMessage(rc, kAllPagesClearedText);
      break;
    }
    default:
      break;
  }
}

void FindScreen::ToBrowse(RecordContext& rc, int browseSet) {
  RecordScreenState& st = rc.state;
  // After this, recordSource and browseSet still hold the numbers of closed slots, so recordSource
  // is set before anything that may read records.
  CloseSlots(rc);
  st.recordSource = slots::Records;
  if (browseSet == slots::RecordsCursor)
    BrowseAllRecords(rc);
  else
    st.browseSet = browseSet;
  st.screenMode = ScreenMode::Browse;
  st.noRecordsMessage =
      std::string(browseSet == slots::FoundSet ? kNoFoundRecordsText : kNoRecordsText);
  st.menuLineFlag = true;
}

void FindScreen::FindAll(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  ToBrowse(rc, slots::RecordsCursor);
  DeleteSummaryCache(rc);
  // Until now currentRecordKey held a page key. The saved key names a record, so it is looked up
  // only after ToBrowse has put recordSource back on the records.
  st.currentRecordKey = keptRecord_;
  if (CurrentRecordExists(rc)) {
    rc.screens->RewrapCurrentRecord(rc);
    ShowStatusLine(rc);
    PaintRecord(rc, 2, 22);
  } else {
    ShowStatusLine(rc);
    GoToFirstRecord(rc);
  }
}

void FindScreen::InvalidRecords(RecordContext& rc) {
  Store& store = rc.store;
  rc.state.recordChanged = true;
  NewFoundSet(rc);
  const std::string invalid = KeyByte(cat::InvalidRecords);
  if (GroupExists(store, rc.db, invalid)) {
    // The keys are gathered first and written once the scan is over, so the found set is not
    // written to during the walk.
    std::vector<std::string> records;
    {
      LentSlot marks(store, store.OpenSubtree(rc.db, invalid));
      GroupScan scan(store, marks.get());
      ScanToken t;
      while (scan.Next(t)) {
        if (t.depth != 0 || t.kind == ScanKind::End) continue;
        records.push_back(OneComponentKey(t.key));
        if (t.kind == ScanKind::Open) scan.SkipGroup();
      }
    }
    for (const std::string& record : records) store.StorePutEmpty(slots::FoundSet, record);
  }
  BrowseFoundSet(rc);
  RecordMessage(rc, rc.state.foundCount != 0 ? kInvalidRecordsText : kNoInvalidRecordsText);
}

void FindScreen::FindMenu(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  const int choice = MenuChoose(rc.d, menu::Find);
  switch (choice) {
    case 1:
      rc.plugs.commands->ShowIndex(rc);
      break;
    case 2:
      FindAll(rc);
      break;
    case 3:
      ClearPages(rc);
      break;
    case 4:
      NewPage(rc);
      break;
    case 5:
      InvalidRecords(rc);
      break;
    default:
      break;
  }
  st.menuLineFlag = true;
  if (st.invalidValue) {
    st.invalidValue = false;
    ShowScreenMenu(rc);
  }
}

void FindScreen::RunSearch(RecordContext& rc) {
  Store& store = rc.store;
  FoundSetForSearch(rc);
  ShowPrompt(rc.d, kSearchPromptText);
  // The keyboard is read only once the search has run for a while: a key typed ahead of a
  // search that ends at once is the next command, not a cancel.
  PacedCancelCheck paced(rc.d);
  const FindCancelCheck cancel = [this, &rc, &paced] {
    return cancelRequested ? cancelRequested(rc) : paced();
  };
  int status;
  {
    // The search walks a lent copy, so pages_ stays where it is, and the copy's scope ends before
    // BrowseFoundSet closes the page slots.
    LentSlot requests(store, store.CopySlot(pages_));
    status = RunFind(store, requests.get(), MatchMode::Find, rc.db, slots::FoundSet, cancel);
  }
  switch (status) {
    case kFindDone:
      BrowseFoundSet(rc);
      // A search without matches still leaves the Find screen, with an empty found set; a
      // cancelled one or an empty pattern stays on it.
      if (rc.state.foundCount == 0) RecordMessage(rc, kNoMatchText);
      break;
    case kFindCancelled:
      KeepNoFoundSetForAllRecords(rc);
      MenuLineAfterPrompt(rc);
      RecordMessage(rc, kSearchCancelledText);
      break;
    default:
      KeepNoFoundSetForAllRecords(rc);
      MenuLineAfterPrompt(rc);
      RecordMessage(rc, kEmptyPatternText);
      break;
  }
}

// A search that made no found set to browse leaves none in the file when Find started from
// all records, so the file holds what Esc will browse.
void FindScreen::KeepNoFoundSetForAllRecords(RecordContext& rc) {
  if (keptBrowseSet_ == slots::RecordsCursor) DropFoundSet(rc);
}

void FindScreen::BrowseFoundSet(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  // The slot must already stand on the filled group. Callers choose their message by this count
  // afterwards.
  st.foundCount = CountGroupMembers(rc.store, slots::FoundSet);
  ToBrowse(rc, slots::FoundSet);
  st.sortedFlag = false;
  ShowStatusLine(rc);
  DeleteSummaryCache(rc);
  GoToFirstRecord(rc);
}

void FindScreen::LeaveFind(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  if (st.recordChanged) {
    ToBrowse(rc, slots::RecordsCursor);
    // The cached summaries are dropped only when the set browsed changes, here from the found set
    // to all records.
    if (keptBrowseSet_ == slots::FoundSet) DeleteSummaryCache(rc);
    st.sortedFlag = false;
    ShowStatusLine(rc);
    GoToFirstRecord(rc);
    return;
  }
  ToBrowse(rc, keptBrowseSet_);
  st.currentRecordKey = keptRecord_;
  st.sortedFlag = keptSorted_;
  ShowStatusLine(rc);
  // A sorted set skips the membership test; otherwise a saved record that is no longer in the set
  // gives way to the first one.
  if (st.sortedFlag || CurrentInBrowseSet(rc)) {
    rc.screens->RewrapCurrentRecord(rc);
    PaintRecord(rc, 2, 22);
  } else {
    GoToFirstRecord(rc);
  }
}

}  // namespace cv
