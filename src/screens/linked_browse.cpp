/*
 * Swaps the file the record screens work on for a linked one and back again, as a stack of levels.
 * LookupBrowse settles on a link and makes its refusals before the file shown has changed; Enter
 * then pushes the present state and points rc.db at the lookup file. LeaveLinkedFile pops that
 * level, and ShowAgain reopens the shared store slots on the file returned to and redraws. The
 * context is held both in memory and in the base file, under the level's number.
 */
#include "screens/linked_browse.h"

#include "database/catalogue.h"
#include "database/link_definitions.h"
#include "database/search.h"
#include "screens/browse_screen.h"
#include "screens/cursor_steps.h"
#include "screens/field_editor.h"
#include "screens/link_chooser.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "store/page_format.h"
#include "ui/error_reports.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr size_t kMaxChainText = 26;
constexpr std::string_view kChainCut = "...";
constexpr char kChainJoin = '\xAF';  // "»"

std::string Group(std::string key) { return key + '\0'; }

std::string FileNameOf(Store& store, int db) {
  const BlockFile* file = store.FileOf(db);
  return file ? LinkNameOfFile(file->path) : std::string("???");
}

BrowseContext ContextOf(RecordContext& rc) {
  const RecordScreenState& st = rc.state;
  BrowseContext c;
  c.db = static_cast<uint8_t>(rc.db);
  c.screenMode = static_cast<uint8_t>(st.screenMode);
  c.foundSet = st.browseSet == slots::FoundSet;
  c.sorted = st.sortedFlag;
  c.recordChanged = st.recordChanged;
  c.layout = st.layoutId;
  c.cursorRow = static_cast<uint16_t>(st.cursorRow);
  c.cursorCol = static_cast<uint16_t>(st.cursorCol);
  c.scrollRow = static_cast<uint16_t>(rc.screen().layoutScrollRow);
  c.scrollCol = static_cast<uint16_t>(rc.screen().layoutScrollCol);
  if (st.currentRecordKey.size() <= kMaxContextRecordKey) c.record = st.currentRecordKey;
  return c;
}

// The saved context put back into the state: a context read back from the file that does
// not name the file left there is not taken.
void PutBack(RecordContext& rc, const BrowseContext& c) {
  RecordScreenState& st = rc.state;
  st.screenMode = static_cast<ScreenMode>(c.screenMode);
  st.browseSet = c.foundSet ? slots::FoundSet : slots::RecordsCursor;
  st.sortedFlag = c.sorted;
  st.recordChanged = c.recordChanged;
  st.layoutId = c.layout;
  st.cursorRow = c.cursorRow;
  st.cursorCol = c.cursorCol;
  st.currentRecordKey = c.record;
  rc.screen().layoutScrollRow = c.scrollRow;
  rc.screen().layoutScrollCol = c.scrollCol;
}

// Checked before a mode byte read from the file is cast to ScreenMode; a byte outside these three
// makes LeaveLinkedFile use the context kept in memory.
bool KnownMode(uint8_t mode) {
  return mode == static_cast<uint8_t>(ScreenMode::Browse) ||
         mode == static_cast<uint8_t>(ScreenMode::Add) ||
         mode == static_cast<uint8_t>(ScreenMode::Modify);
}

}  // namespace

std::string LinkChainText(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += kChainJoin;
    text += name;
  }
  if (text.size() <= kMaxChainText) return text;
  // A 30-byte chain is cut at 30 - 23 = 7, so the dots and the last 23 bytes make 26. The newest
  // names stay visible, and a name may be cut in its middle.
  return std::string(kChainCut) + text.substr(text.size() - (kMaxChainText - kChainCut.size()));
}

LinkedFileBrowse::LinkedFileBrowse(Dialog& d, EntryScreens& entry, LookupFiles& files,
                                   LinkedFiles& items, SortedRecordOrder& order,
                                   RecordCommands& others)
    : ForwardingCommands(others),
      d_(d),
      entry_(entry),
      files_(files),
      items_(items),
      order_(order) {
  // The callback holds this object's address, so the destructor has to clear it before the object
  // goes.
  d_.keys.linkPath = [this] { return ChainText(); };
}

LinkedFileBrowse::~LinkedFileBrowse() { d_.keys.linkPath = nullptr; }

std::string LinkedFileBrowse::ChainText() const {
  // names_ still holds the base file's name after the last level is left, so levels_ decides
  // whether there is a chain.
  return levels_.empty() ? std::string() : LinkChainText(names_);
}

// The file shown now is not in levels_, which holds the files left behind, so it is compared
// separately.
bool LinkedFileBrowse::Shown(int db, int current) const {
  if (db == current) return true;
  for (const Level& level : levels_)
    if (level.db == db) return true;
  return false;
}

void LinkedFileBrowse::Zoom(RecordContext& rc) {
  LayoutItem item;
  std::string path;
  if (ItemAtCursor(rc, item) && item.isLookup()) path = item.linkPath;
  LookupBrowse(rc, path);
  if (rc.state.invalidValue) {
    rc.state.invalidValue = false;
    ShowScreenMenu(rc);
  }
}

void LinkedFileBrowse::LookupBrowse(RecordContext& rc, std::string_view linkPath) {
  Store& store = rc.store;
  const int from = rc.db;
  rc.state.menuLineFlag = true;
  const std::vector<LinkKey> links = ListLinks(store, from);
  if (links.empty()) {
    RecordMessage(rc, kNoLookupFilesText);
    return;
  }
  LinkKey link;
  std::vector<LinkKey> path;
  if (!linkPath.empty()) {
    // A path that cannot be split leaves link empty, and the test before ReadLinkRecord then ends
    // the command without a message.
    if (SplitLinkPath(linkPath, path) && !path.empty()) link = path.front();
  } else if (links.size() == 1) {
    link = links.front();
  } else {
    ScreenRect saved;
    OpenLowerPanel(rc.d, saved);
    link = ChooseLink(rc.d, store, from);
    CloseLowerPanel(rc.d, saved);
  }
  LinkRecord record;
  if (link.empty() || !ReadLinkRecord(store, from, link, record)) return;
  // A lookup file that cannot be opened has been asked about already.
  const int lookup = files_.LookupSlot(from, record);
  if (lookup < 0) return;
  if (Shown(lookup, from)) {
    RecordMessage(rc, kAlreadyBrowsedText);
    return;
  }
  if (!files_.OpenForWriting(lookup)) {
    RecordMessage(rc, kLookupFileFixedText);
    return;
  }
  std::vector<RecordKey> matching;
  int matchedIn = lookup;
  // Matches are sought while rc still stands on the file being left. Without a current record the
  // list stays empty, and Enter then reports no match and browses all records.
  if (CurrentRecordExists(rc))
    files_.MatchingRecords(store, from, rc.state.currentRecordKey, link, matchedIn, matching);
  Enter(rc, lookup, matching);
}

void LinkedFileBrowse::Enter(RecordContext& rc, int lookup,
                             const std::vector<RecordKey>& matching) {
  Store& store = rc.store;
  RecordScreenState& st = rc.state;
  if (levels_.empty()) {
    baseDb_ = rc.db;
    names_ = {FileNameOf(store, rc.db)};
  }
  // The copies are taken before st and rc.db change below. The level number is the size after the
  // push, so the first zoom stores level 1.
  levels_.push_back(Level{rc.db, st, ContextOf(rc), entry_.saved});
  names_.push_back(FileNameOf(store, lookup));
  PutBrowseContext(store, baseDb_, static_cast<uint16_t>(levels_.size()),
                   levels_.back().context);
  entry_.saved.reset();

  // The lookup file becomes the file shown: the matching records its found set.
  rc.plugs.links->DropResults();
  order_.Forget();
  rc.db = lookup;
  const std::string found = KeyByte(cat::FoundSet);
  // An old found set is deleted first, so its members cannot mix with the new matches. The inner
  // block ends the slot's loan before the record sets are opened.
  store.StoreDelete(lookup, found);
  {
    LentSlot set(store, store.CreateSubtree(lookup, Group(found)));
    for (const RecordKey& member : matching) store.StorePutEmpty(set.get(), member);
  }
  store.StoreDelete(lookup, KeyByte(cat::SortedIndex));
  store.StorePutEmpty(lookup, Group(KeyByte(cat::WorkArea)));
  store.StorePutEmpty(lookup, Group(KeyByte(cat::WorkArea) + KeyByte(work::Clipboard)));
  // These belong to the entry work in the file just left; its own values are already in the
  // level's copy.
  st.invalidValue = false;
  st.continueEditing = false;
  st.recordChanged = false;
  st.dittoSource.clear();
  OpenRecordSets(rc);
  LoadBrowseLayout(rc);
  if (matching.empty())
    RecordMessage(rc, kNoMatchBrowsingAllText);
  else
    RecordMessage(rc, matching.size() == 1 ? kFoundRecordText : kFoundRecordsText);
}

bool LinkedFileBrowse::LeaveLinkedFile(RecordContext& rc) {
  if (levels_.empty()) return false;
  Store& store = rc.store;
  // Taken before the pop, because Enter stored the context under the size that included this
  // level.
  const auto level = static_cast<uint16_t>(levels_.size());
  Level left = std::move(levels_.back());
  levels_.pop_back();
  names_.pop_back();
  BrowseContext context;
  if (!ReadBrowseContext(store, baseDb_, level, context) || context.db != left.db ||
      !KnownMode(context.screenMode))
    context = left.context;
  DeleteBrowseContext(store, baseDb_, level);

  rc.plugs.links->DropResults();
  order_.Forget();
  // rc.db is still the linked file here, so this has to come before the next line replaces it.
  files_.EndBrowsing(rc.db);
  rc.db = left.db;
  // The full state comes back first, then the context's fields are laid over it.
  rc.state = left.state;
  PutBack(rc, context);
  entry_.saved = left.addState;
  PutLayoutChoice(store, rc.db, settings::BrowseLayout, context.layout);
  ShowAgain(rc);
  return true;
}

void LinkedFileBrowse::ShowAgain(RecordContext& rc) {
  Store& store = rc.store;
  RecordScreenState& st = rc.state;
  const std::string records = KeyByte(cat::Records);
  const std::string found = KeyByte(cat::FoundSet);
  store.OpenSubtreeInto(rc.db, records, slots::Records);
  store.OpenSubtreeInto(rc.db, records, slots::RecordsCursor);
  store.OpenSubtreeInto(rc.db, FieldsTreePath(), slots::Fields);
  // A found set that has gone from the file falls through to browsing all records.
  if (st.browseSet == slots::FoundSet && StoreHasGroup(store, rc.db, found)) {
    store.OpenSubtreeInto(rc.db, found, slots::FoundSet);
    st.foundCount = CountGroupMembers(store, slots::FoundSet);
  } else {
    // All records browsed: no slot stands on a found set (the linked file's is left).
    store.CloseStoreFile(slots::FoundSet);
    st.browseSet = slots::RecordsCursor;
  }
  st.recordSource = slots::Records;
  // Redrawing and loading the layout come between this and the restore below, so the view ends
  // where the context put it whatever they do to the offsets.
  const int scrollRow = rc.screen().layoutScrollRow;
  const int scrollCol = rc.screen().layoutScrollCol;
  RedrawRecordScreen(rc);
  st.layoutId = SelectCurrentLayout(store, rc.db);
  if (!store.IsOpen(slots::CurrentItems) || !store.IsOpen(slots::CurrentItemsCursor)) Escape();
  PrepareLayout(rc);
  rc.screen().layoutScrollRow = scrollRow;
  rc.screen().layoutScrollCol = scrollCol;
  const bool entering = st.screenMode == ScreenMode::Add || st.screenMode == ScreenMode::Modify;
  // An Add or Modify screen or a sorted view shows its record without a membership test; otherwise
  // a record no longer in the browse set gives way to the first one.
  if (entering || st.sortedFlag || CurrentInBrowseSet(rc))
    ShowCurrentRecord(rc);
  else
    GoToFirstRecord(rc);
  if (st.screenMode == ScreenMode::Modify) {
    entry_.changes.Begin(rc);
    MarkRecordOwed(rc, st.currentRecordKey);
  }
  if (entering && st.recordChanged) st.continueEditing = true;
  st.menuLineFlag = true;
  ScrollToCursor(rc);
}

}  // namespace cv
