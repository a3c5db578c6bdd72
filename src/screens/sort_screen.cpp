/*
 * Lets the user build a sort order and run the sort over the browsed set. The order lives in the
 * store; SortList shows it through a slot, and the editing functions write to the store, reopen
 * that slot, repaint and clear sortedFlag, because records sorted by the earlier order no longer
 * match. Run is the key loop: F2 opens the menu, StartSorting rebuilds the sorted index, and its
 * outcome decides whether the screen closes, stays or asks for fields.
 */
#include "screens/sort_screen.h"

#include <algorithm>
#include <vector>

#include "database/catalogue.h"
#include "database/link_definitions.h"
#include "database/sort_fields.h"
#include "database/sort_run.h"
#include "database/sorted_index.h"
#include "screens/field_picker.h"
#include "store/page_format.h"
#include "ui/help_topics.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kHeadingRow = 3;
constexpr int kHeadingColumn = 10;
constexpr int kListTop = 5;
constexpr int kListBottom = 21;
constexpr int kListLeft = 8;
// The arrow and space that Text puts in front bring a row to at most 70 characters.
constexpr size_t kMaxShownName = 68;
constexpr char kAscendingArrow = '\x18';
constexpr char kDescendingArrow = '\x19';
constexpr int kCountColumn = 19;
constexpr size_t kProgressWidth = 27;

// The menu items of the Sort screen (menu 14) and of Modify order (menu 55).
enum SortItem { kStartSorting = 1, kNewOrder = 2, kModifyOrder = 3, kUnsort = 4 };
enum EditItem { kAddField = 1, kMoveField = 2, kRemoveField = 3, kChangeDirection = 4 };

std::string ShownName(std::string name) {
  if (name.size() > kMaxShownName) name.resize(kMaxShownName);
  return name;
}

// The sort order on screen: a slot on (14) and the list window over it. The screen
// paints the first page itself after each change (ScrollList then goes on from it).
class SortList {
 public:
  // slot_ is already -1 when the body runs, so the Close inside Reopen has nothing to close the
  // first time.
  explicit SortList(RecordContext& rc) : rc_(rc), list_(rc.d) { Reopen(); }
  ~SortList() { Close(); }
  SortList(const SortList&) = delete;
  SortList& operator=(const SortList&) = delete;

  // After (14) was written afresh: the slot stands on the new group.
  void Reopen() {
    Close();
    slot_ = rc_.store.OpenSubtree(rc_.db, SortOrderPath());
  }
  // Reads keys until one that is not the list's own: the cursor moves over the entries.
  KeyCode Run() {
    const ListSource source = StoreGroupSource(
        rc_.store, slot_,
        [this](std::string_view, std::string_view value, ValueKind) { return Text(value); });
    // Keep mode relies on Paint having filled entries_ and window_ before this is called.
    return ScrollList(list_, ListMode::Keep, window_, entries_, source);
  }
  size_t Count() { return GroupKeys(rc_.store, slot_).size(); }
  // The position (1..n) of the entry under the cursor; 0 when there is none.
  int CursorPosition() const {
    const size_t row = static_cast<size_t>(window_.cursorRow - window_.top);
    // An empty list has lastRow one above the cursor row, so it gives 0 here.
    if (window_.cursorRow > window_.lastRow || row >= entries_.size()) return 0;
    const std::string& key = entries_[row];
    // An entry's key is two bytes and the second is its position: a second byte of 3 means the
    // third entry. Any other key length gives 0.
    return key.size() == 2 ? static_cast<uint8_t>(key[1]) : 0;
  }
  // The first page, with the cursor on entry `position` when the page shows it.
  void Paint(int position) {
    const std::vector<std::string> keys = GroupKeys(rc_.store, slot_);
    // Rows 5 to 21 make a page of 17 entries.
    const size_t rows = static_cast<size_t>(kListBottom - kListTop + 1);
    const size_t shown = std::min(keys.size(), rows);
    rc_.screen().ClearRows(kListTop, kListBottom, attr::Text);
    entries_.assign(rows, std::string());
    for (size_t i = 0; i < shown; ++i) {
      entries_[i] = keys[i];
      DrawRow(kListTop + static_cast<int>(i), Text(rc_.store.StoreValue(slot_, keys[i])));
    }
    // With no entries this is row 4, above the list, which CursorPosition takes as nothing under
    // the cursor.
    window_.lastRow = kListTop + static_cast<int>(shown) - 1;
    // Positions count from 1 and are held to the page. With 20 entries, position 20 gives 19, cut
    // to 16, so the cursor stands on row 21.
    const int at = std::clamp(position - 1, 0, std::max(static_cast<int>(shown) - 1, 0));
    window_.cursorRow = kListTop + at;
    list_.moreAbove = false;
    list_.moreBelow = keys.size() > rows;
  }
  // A field's name on the row after the last entry, where Add puts it.
  void ShowNew(std::string_view name) {
    // On a full page the name takes the place of the bottom row until the next Paint.
    const int row = std::min(window_.lastRow + 1, kListBottom);
    rc_.screen().ClearRows(row, row, attr::Text);
    rc_.screen().PutText(attr::Text, row, kListLeft + 2, ShownName(std::string(name)));
  }

 private:
  void DrawRow(int row, const std::string& text) {
    rc_.screen().PutText(attr::Text, row, kListLeft, "_ " + text.substr(0, kTextWidth));
  }
  void Close() {
    if (slot_ >= 0) rc_.store.CloseSlot(slot_);
    slot_ = -1;
  }
  std::string Text(std::string_view value) {
    SortEntry e;
    FieldDefinition def;
    const bool decoded = DecodeSortEntry(value, e);
    // Only a field of this file is looked up here; one reached through a link gets its name from
    // LinkedFieldName. An entry that cannot be decoded, or whose field has no definition, shows
    // kMissingFieldName.
    const bool known =
        decoded && e.linkPath.empty() && ReadFieldDefinition(rc_.store, rc_.db, e.field, def);
    std::string text(
        1, e.direction == SortDirection::Descending ? kDescendingArrow : kAscendingArrow);
    text += ' ';
    if (decoded && !e.linkPath.empty())
      text +=
          ShownName(LinkedFieldName(rc_.store, *rc_.plugs.links, rc_.db, e.linkPath, e.field));
    else
      text += known ? ShownName(def.name) : std::string(kMissingFieldName);
    return text;
  }

  static constexpr size_t kTextWidth = Screen::kCols - 1 - kListLeft - 1;
  RecordContext& rc_;
  ListContext list_;
  ListWindow window_{kListTop,          kListBottom,  kListLeft,
                     Screen::kCols - 1, kListTop - 1, kListTop};
  ListEntries entries_;
  int slot_ = -1;
};

// Drops only the flag; the sorted index stays in the store until StartSorting or a removal
// replaces it.
void Unsorted(RecordContext& rc) { rc.state.sortedFlag = false; }

// The help topic of the Sort screen while it runs; the one before it afterwards.
class HelpTopicScope {
 public:
  // before_ is set before the body runs, so it holds the caller's topic and not the new one.
  HelpTopicScope(Dialog& d, int topic) : d_(d), before_(d.helpTopic) { d.helpTopic = topic; }
  ~HelpTopicScope() { d_.helpTopic = before_; }
  HelpTopicScope(const HelpTopicScope&) = delete;
  HelpTopicScope& operator=(const HelpTopicScope&) = delete;

 private:
  Dialog& d_;
  int before_;
};

// Add: fields picked one after another until Esc in the picker.
void AddFields(RecordContext& rc, SortList& list) {
  LentSlot fields(rc.store, rc.store.CopySlot(slots::Fields));
  for (;;) {
    FieldDefinition def;
    std::string linkPath;
    if (!PickField(rc.d, rc.store, rc.db, fields.get(), kSortFieldPrompt, def, rc.plugs.links,
                   &linkPath))
      break;
    // A refused field leaves its message up and opens the picker again; only leaving the picker
    // ends the loop.
    if (IsSummary(def.type)) {
      ShowMessage(rc.d, kSummarySortText);
      continue;
    }
    // Position 0 means not yet in the order. The link path is part of the test, so a field is
    // looked for together with the way it is reached.
    if (SortPositionOf(rc.store, rc.db, def.key, linkPath) != 0) {
      ShowMessage(rc.d, kAlreadySortedText);
      continue;
    }
    list.ShowNew(linkPath.empty()
                     ? def.name
                     : LinkedFieldName(rc.store, *rc.plugs.links, rc.db, linkPath, def.key));
    const int choice = MenuChoose(rc.d, menu::SortDirection);
    // Leaving the direction menu adds nothing, but the Paint below still runs and takes away the
    // name ShowNew wrote.
    if (choice != 0) {
      const SortEntry entry{choice == 2 ? SortDirection::Descending : SortDirection::Ascending,
                            def.type, def.key, linkPath};
      AddSortEntry(rc.store, rc.db, entry);
      // Count and Paint read through the slot, so it must stand on the rewritten order before they
      // run.
      list.Reopen();
      Unsorted(rc);
    }
    list.Paint(static_cast<int>(list.Count()));
  }
}

// Move: the entry under the cursor goes where the user puts the cursor.
void MoveField(RecordContext& rc, SortList& list) {
  // Taken before Run, which moves the cursor: starting on entry 4 and pressing Enter on entry 2
  // gives from 4 and to 2.
  const int from = list.CursorPosition();
  if (from == 0) return;
  for (;;) {
    ShowPrompt(rc.d, kMoveFieldPrompt);
    const KeyCode k = list.Run();
    if (k == key::Esc) return;
    if (k == key::Enter || k == key::F10) break;
    rc.d.Beep();
  }
  const int to = list.CursorPosition();
  // Dropping the entry where it was changes nothing, so the records stay sorted.
  if (to == 0 || to == from) return;
  MoveSortEntry(rc.store, rc.db, from, to);
  list.Reopen();
  list.Paint(to);
  Unsorted(rc);
}

// Modify order (menu 55) on the entry under the cursor.
void ModifyOrder(RecordContext& rc, SortList& list) {
  const int choice = MenuChoose(rc.d, menu::SortOrderEdit);
  const int position = list.CursorPosition();
  switch (choice) {
    case kAddField:
      AddFields(rc, list);
      return;
    case kMoveField:
      MoveField(rc, list);
      return;
    case kRemoveField:
      // When nothing was removed the order is unchanged, so the return skips the repaint and keeps
      // sortedFlag.
      if (position == 0 || !RemoveSortEntry(rc.store, rc.db, position)) return;
      break;
    case kChangeDirection:
      if (position == 0 || !ToggleSortDirection(rc.store, rc.db, position)) return;
      break;
    default:
      return;
  }
  list.Reopen();
  // After removing entry 3 of 3, Paint gets 3 with two entries left and puts the cursor on the
  // second.
  list.Paint(position);
  Unsorted(rc);
}

}  // namespace

TitleRowProgress::TitleRowProgress(Dialog& d) : d_(d), cancel_(d) {}

TitleRowProgress::~TitleRowProgress() {
  // The count starts at column 19, so 27 blanks cover the text and a count of up to 8 digits.
  d_.screen.PutChars(0, 0, std::string(kProgressWidth, ' '));
}

void TitleRowProgress::Advance(int64_t done) {
  d_.screen.PutChars(0, 0, kSortingRecordText);
  d_.screen.PutChars(0, kCountColumn, std::to_string(done));
}

bool TitleRowProgress::CancelRequested() { return cancel_(); }

SortScreenUnit::Outcome SortScreenUnit::StartSorting(RecordContext& rc) {
  Store& store = rc.store;
  // Cleared before the index is touched, so a cancelled or empty run cannot leave the records
  // marked as sorted over an index that was just emptied.
  Unsorted(rc);
  ShowMessage(rc.d, "");
  ShowPrompt(rc.d, kPleaseWait);
  store.StoreDelete(rc.db, KeyByte(cat::Summaries));
  store.StoreDelete(rc.db, SortedIndexPath());
  store.StorePutEmpty(rc.db, SortedIndexPath() + '\0');
  ShowPrompt(rc.d, kSortingPrompt);
  SortResult result;
  {
    // The block ends the progress display, and so blanks its part of row 0, before the result is
    // handled.
    TitleRowProgress progress(rc.d);
    result = RunSort(store, rc.db, rc.state.browseSet, progress, *rc.plugs.links);
  }
  // Done for every result, since even a cancelled run has already replaced the sorted index.
  order_.Forget();
  switch (result) {
    case SortResult::EmptyOrder:
      return Outcome::AddFields;
    case SortResult::Sorted:
      rc.state.sortedFlag = true;
      ShowMessage(rc.d, "");
      return Outcome::Leave;
    case SortResult::Cancelled:
      break;
  }
  ShowMessage(rc.d, kSortCancelledText);
  return Outcome::Stay;
}

bool SortScreenUnit::Run(RecordContext& rc, std::string& message) {
  Store& store = rc.store;
  message.clear();
  const HelpTopicScope topic(rc.d, help::Sort);
  DrawFrame(rc.d, kSortTitle);
  rc.screen().PutText(attr::Text, kHeadingRow, kHeadingColumn, kSortHeading);
  // The order's group must exist before a slot can be opened on it, so a file without one gets an
  // empty group.
  if (!StoreHasGroup(store, rc.db, SortOrderPath()))
    store.StorePutEmpty(rc.db, SortOrderPath() + '\0');
  // A playing macro brings its own sort order; it is restored before SortList opens its slot, so
  // the list shows the restored order.
  if (rc.d.keys.macros().Playing()) {
    LentSlot order(store, store.OpenSubtree(rc.db, SortOrderPath()));
    rc.d.keys.macros().RestoreSnapshot(SnapshotKind::SortOrder, order.get());
  }
  SortList list(rc);
  list.Paint(1);
  // An empty order has nothing to edit, so the field picker opens at once.
  if (list.Count() == 0) AddFields(rc, list);
  for (;;) {
    ShowMenuLine(rc.screen(), menu::Sort);
    const KeyCode k = list.Run();
    ShowMessage(rc.d, "");
    if (k == key::Esc) break;
    if (k != key::F2) {
      rc.d.Beep();
      continue;
    }
    switch (MenuChoose(rc.d, menu::Sort)) {
      case kStartSorting:
        switch (StartSorting(rc)) {
          case Outcome::Leave:
            return true;
          case Outcome::AddFields:
            // Sorting with no fields leads to the picker; the user then starts the sort again from
            // the menu.
            AddFields(rc, list);
            break;
          case Outcome::Stay:
            break;
        }
        break;
      case kNewOrder:
        ClearSortOrder(store, rc.db);
        list.Reopen();
        list.Paint(1);
        // The old order is already gone, so the records count as unsorted even if no new field is
        // picked.
        Unsorted(rc);
        AddFields(rc, list);
        break;
      case kModifyOrder:
        ModifyOrder(rc, list);
        break;
      case kUnsort:
        // The sort order is kept, so it is there when the screen is opened again.
        Unsorted(rc);
        return true;
      default:
        break;
    }
  }
  return true;
}

}  // namespace cv
