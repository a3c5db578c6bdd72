/*
 * Draws the current record into the rows of the browsing layout, with the count, title, menu line
 * and page marks around it. PaintRecord walks the layout entries by line and PaintItem takes a
 * single one; both fill a Painting, open the record's slots through OpenedRecord and hand over to
 * PaintFieldItem, which gathers the lines of a value and gives each to PaintLine. The Painting
 * carries slots and line limits down and brings back whether a summary was computed, in which case
 * the painter drops typed keys and redraws the menu line.
 */
#include "screens/record_paint.h"

#include <algorithm>

#include "database/catalogue.h"
#include "screens/browse_set.h"
#include "screens/word_wrap.h"
#include "store/page_format.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "values/value_format.h"

namespace cv {

namespace {

constexpr char kRawFiller = '\xFA';      // "·"
constexpr char kOptionsFiller = '\xF9';  // "∙"
constexpr int kFirstWorkRow = 2;
constexpr int kLastWorkRow = 22;

// On the Find screen a value is a criterion the user typed ("100..200", ">1/1/88"): it is
// text, shown as typed whatever display options the item has.
bool ShowsRawValue(ScreenMode mode, const LayoutItem& item) {
  if (mode == ScreenMode::Find)
    return IsDataType(item.type) || IsEvaluatedCalculation(item.type);
  return item.format == kDefaultDisplayFormat && IsDataType(item.type);
}

// What one painting of the current record works with.
struct Painting {
  RecordContext& rc;
  // -1 means no open group; the lines of a plain field are then painted empty.
  int recordSlot = -1;   // the record's group
  int invalidSlot = -1;  // (20)(record), when it has entries
  int firstLine = 1;     // layout lines painted
  int lastLine = 1;
  bool invert = false;  // show invalid values inverted
  bool summaryComputed = false;
};

void PaintLine(Painting& p, const LayoutItem& item, int line, std::string_view value) {
  RecordContext& rc = p.rc;
  const ScreenMode mode = rc.state.screenMode;
  std::string text;
  char filler = ' ';
  if (mode == ScreenMode::Browse) {
    text = FormatValue(value, item.type, item.width, item.format, item.flags);
    // Browse alone takes off a closing paragraph mark; the branches below do not.
    if (!text.empty() && text.back() == kParagraphMark) text.pop_back();
  } else if (ShowsRawValue(mode, item)) {
    text = std::string(value);
    filler = kRawFiller;
  } else {
    text = FormatValue(value, item.type, item.width, item.format, item.flags);
    if (item.format != kDefaultDisplayFormat) filler = kOptionsFiller;
  }
  // Filling the whole width overwrites what stood there, and a longer text is cut: "abc" in a
  // width of 5 becomes abc and two fillers.
  text.resize(item.width, filler);

  uint8_t attribute = item.attribute;
  // The slot test comes before StoreHas because -1 means there is no invalid set to look in.
  if (p.invert && p.invalidSlot >= 0 && item.format == kDefaultDisplayFormat &&
      (mode == ScreenMode::Add || mode == ScreenMode::Modify) &&
      rc.store.StoreHas(p.invalidSlot, item.field))
    attribute = InvertedAttribute(attribute, rc.screen().colourDisplay);
  rc.screen().PutTextClipped(attribute, line, item.column, text);
}

// Paints the field item of `entry` on the lines from the entry's line to its last line
// within p.lastLine.
void PaintFieldItem(Painting& p, const LayoutItem& entry) {
  RecordContext& rc = p.rc;
  const ScreenMode mode = rc.state.screenMode;
  const int itemFirst = entry.line - entry.lineIndex + 1;
  const int height = std::max<int>(entry.height, 1);
  const int fromIndex = entry.lineIndex;
  const int lastIndex = std::min(height, p.lastLine - itemFirst + 1);
  // For an item wholly below p.lastLine the difference goes negative; the max gives an empty
  // vector, and the painting loop does not run.
  std::vector<std::string> lines(std::max(lastIndex - fromIndex + 1, 0));
  auto put = [&](int index, std::string value) {
    if (index >= fromIndex && index <= lastIndex) lines[index - fromIndex] = std::move(value);
  };

  if (entry.type == FieldType::Summary) {  // of this file or, through a path, a lookup file
    std::string value;
    bool computed = false;
    // A summary has one line, so put drops it when painting starts further down the item.
    if (mode == ScreenMode::Browse && ItemSummaryValue(rc, entry, value, computed))
      put(1, std::move(value));
    // The flag gathers over all items of a painting, so one computed value is enough to keep it
    // set.
    p.summaryComputed = p.summaryComputed || computed;
  } else if (entry.isLookup()) {
    std::vector<std::string> linked;
    const bool shown =
        mode == ScreenMode::Browse || mode == ScreenMode::Add || mode == ScreenMode::Modify;
    if (shown && rc.plugs.linkedFiles->LookupLines(rc, entry, linked))
      for (size_t i = 0; i < linked.size(); ++i) put(static_cast<int>(i) + 1, linked[i]);
  } else if (p.recordSlot >= 0) {
    std::string value;
    ValueKind kind = ValueKind::None;
    // A value stored as an entry is a single line. Otherwise it is a group with one part per line,
    // and only the parts in the painted range are fetched; an absent part leaves its line empty.
    if (rc.store.StoreGet(p.recordSlot, entry.field, value, &kind)) {
      if (kind == ValueKind::Entry) {
        put(1, std::move(value));
      } else {
        for (int i = fromIndex; i <= lastIndex; ++i) {
          std::string part;
          if (rc.store.StoreGet(p.recordSlot, entry.field + PartKey(static_cast<uint16_t>(i)),
                                part))
            put(i, std::move(part));
        }
      }
    }
  }
  // Empty lines are painted too, so that an earlier, longer value does not stay on the screen.
  for (int i = fromIndex; i <= lastIndex; ++i)
    PaintLine(p, entry, itemFirst + i - 1, lines[i - fromIndex]);
}

// Opens the record's group and its invalid set for a painting.
class OpenedRecord {
 public:
  explicit OpenedRecord(Painting& p)
      : record_(p.rc.store, OpenGroupIfPresent(p.rc.store, p.rc.state.recordSource,
                                               p.rc.state.currentRecordKey)),
        invalid_(p.rc.store, OpenInvalidSet(p.rc, p.rc.state.currentRecordKey)) {
    // The Painting gets bare slot numbers while the members here hold the slots, so this object
    // must live until the last item is painted.
    p.recordSlot = record_.get();
    p.invalidSlot = invalid_.get();
  }
  static int OpenInvalidSet(RecordContext& rc, const RecordKey& record) {
    if (record.empty()) return -1;
    return OpenGroupIfPresent(rc.store, rc.db, KeyByte(cat::InvalidRecords) + record);
  }

 private:
  LentSlot record_;
  LentSlot invalid_;
};

// The record screens' side of a summary walk: its prompt while it runs, Esc to stop it.
// The keyboard is read every kSummaryPollRecords records, not before: a key typed ahead of
// a walk that ends at once is the next command, not a cancel.
class SummaryWait final : public SummaryWalkWatch {
 public:
  explicit SummaryWait(Dialog& d) : d_(d) {}
  void WalkStarts() override { ShowPrompt(d_, kSummaryPromptText); }
  bool StopRequested() override {
    // The count is raised first, so the 1024th call is the first to read the keyboard; the calls
    // between stop at the comparison.
    return ++polls_ % kSummaryPollRecords == 0 && CancelRequested(d_);
  }

 private:
  Dialog& d_;
  uint32_t polls_ = 0;
};

// Keys typed while a summary was computed are dropped (a key script keeps its keys).
void DrainKeys(RecordContext& rc) { rc.d.console.DiscardTypeAhead(rc.screen()); }

}  // namespace

bool ItemSummaryValue(RecordContext& rc, const LayoutItem& item, std::string& value,
                      bool& computed) {
  SummaryRequest request;
  request.field = item.field;
  request.linkPath = item.linkPath;
  request.layoutRow = item.line;
  request.partitionsSlot = slots::CurrentPartitions;
  request.browseSet = rc.state.browseSet;
  request.sorted = rc.state.sortedFlag;
  request.currentRecord = rc.state.currentRecordKey;
  SummaryWait wait(rc.d);
  return rc.plugs.calculations->SummaryValue(rc.store, rc.db, request, wait, value, computed);
}

std::string RecordCountText(uint32_t count, bool found, int& column) {
  std::string text;
  if (count == 1) {
    text = found ? "1 Record found" : "1 Record";
    column = found ? 51 : 57;
    return text;
  }
  std::string number = std::to_string(count);
  const size_t places = found ? 6 : 7;
  // The padding keeps short counts equally long: 12 becomes seven places plus " Records", 15
  // characters at column 49. A number with more digits is not cut; it moves the start column left.
  if (number.size() < places) number.insert(0, places - number.size(), ' ');
  text = number + (found ? " Records found" : " Records");
  column = 64 - static_cast<int>(text.size());
  return text;
}

void ShowStatusLine(RecordContext& rc) {
  Screen& s = rc.screen();
  const RecordScreenState& st = rc.state;
  // Blanks columns 30 to 72 first, which also removes an old "sorted" when the set is no longer
  // sorted.
  s.PutText(attr::Frame, 0, 30, std::string(43, ' '));
  const bool found = st.browseSet == slots::FoundSet;
  switch (st.screenMode) {
    case ScreenMode::Browse:
      ShowTitle(rc.d, "Browse");
      rc.d.helpTopic = found ? help::BrowseFound : help::BrowseAll;
      break;
    case ScreenMode::Add:
      ShowTitle(rc.d, "Add");
      rc.d.helpTopic = help::Add;
      break;
    case ScreenMode::Modify:
      ShowTitle(rc.d, "Modify");
      rc.d.helpTopic = help::Modify;
      break;
    case ScreenMode::Remove:
      ShowTitle(rc.d, "Remove");
      rc.d.helpTopic = help::Remove;
      break;
    case ScreenMode::Preset:
      ShowTitle(rc.d, "Preset");
      rc.d.helpTopic = help::Preset;
      break;
    // The Find title depends on the neighbouring records, so ShowRecordMarks sets it together with
    // its help topic.
    case ScreenMode::Find:
      break;
  }
  if (st.screenMode == ScreenMode::Browse || st.screenMode == ScreenMode::Add ||
      st.screenMode == ScreenMode::Modify || st.screenMode == ScreenMode::Remove) {
    int column = 0;
    const std::string text =
        RecordCountText(found ? st.foundCount : st.recordCount, found, column);
    s.PutChars(0, column, text);
  }
  if (st.sortedFlag) s.PutChars(0, 66, "sorted");
}

void ShowScreenMenu(RecordContext& rc) {
  const bool invalid = rc.state.invalidValue;
  int menuNumber = 0;
  // 0 leaves the help topic as it is: on Browse and Find it is chosen elsewhere, by ShowStatusLine
  // and ShowRecordMarks.
  int topic = 0;
  switch (rc.state.screenMode) {
    case ScreenMode::Browse:
      menuNumber = menu::Main;
      break;
    case ScreenMode::Find:
      menuNumber = menu::Find;
      break;
    case ScreenMode::Add:
      menuNumber = invalid ? menu::AddInvalid : menu::Add;
      topic = help::Add;
      break;
    case ScreenMode::Modify:
      menuNumber = invalid ? menu::ModifyInvalid : menu::Modify;
      topic = help::Modify;
      break;
    case ScreenMode::Preset:
      menuNumber = invalid ? menu::PresetInvalid : menu::Preset;
      topic = help::Preset;
      break;
    case ScreenMode::Remove:
      return;
  }
  ShowMenuLine(rc.screen(), menuNumber);
  if (invalid)
    rc.d.helpTopic = help::InvalidValue;
  else if (topic != 0)
    rc.d.helpTopic = topic;
}

void ShowRecordMarks(RecordContext& rc) {
  const ScreenMode mode = rc.state.screenMode;
  if (mode == ScreenMode::Add || mode == ScreenMode::Preset) {
    ShowPageMarks(rc.d, false, false);
    return;
  }
  // Only the two results matter here; the key found is overwritten and not used.
  RecordKey neighbour;
  const bool before = NeighbourRecord(rc, RecordStep::Previous, neighbour);
  const bool after = NeighbourRecord(rc, RecordStep::Next, neighbour);
  ShowPageMarks(rc.d, before, after);
  if (mode == ScreenMode::Find) {
    const bool also = before || after;
    // Both titles are nine characters long, so either one fully covers the other.
    ShowTitle(rc.d, also ? "Also Find" : "   Find  ");
    rc.d.helpTopic = also ? help::AlsoFind : help::Find;
  }
}

void RedrawRecordScreen(RecordContext& rc) {
  DrawFrame(rc.d, "");
  ShowStatusLine(rc);
}

bool CurrentRecordExists(RecordContext& rc) {
  const RecordKey& k = rc.state.currentRecordKey;
  return !k.empty() && StoreHasGroup(rc.store, rc.state.recordSource, k);
}

int InvalidValueCount(RecordContext& rc, const RecordKey& record) {
  LentSlot set(rc.store, OpenedRecord::OpenInvalidSet(rc, record));
  if (!set.ok()) return 0;
  int count = 0;
  std::string key;
  while (rc.store.StoreNextKey(set.get(), key)) ++count;
  return count;
}

uint8_t InvertedAttribute(uint8_t attribute, bool colourDisplay) {
  // On colour, 0x1E becomes 0xE1, the cast dropping the bits shifted above the byte. On monochrome
  // only bit 3 survives: 0x0F gives 0x78 and 0x07 gives 0x70.
  if (colourDisplay) return static_cast<uint8_t>((attribute << 4) | (attribute >> 4));
  return static_cast<uint8_t>((attribute & 8) + 0x70);
}

void PaintRecord(RecordContext& rc, int firstRow, int lastRow) {
  Screen& s = rc.screen();
  firstRow = std::clamp(firstRow, kFirstWorkRow, kLastWorkRow);
  lastRow = std::clamp(lastRow, kFirstWorkRow, kLastWorkRow);
  // Without a record the whole work area is cleared, whatever rows were asked for.
  if (!CurrentRecordExists(rc)) {
    ShowPageMarks(rc.d, false, false);
    s.ClearRows(kFirstWorkRow, kLastWorkRow, attr::Text);
    return;
  }
  // Runs before the record is opened and read, so the values painted below are those it leaves
  // behind.
  rc.plugs.links->RefreshLookups(rc.store, rc.db, rc.state.currentRecordKey);
  Painting p{rc};
  p.invert = true;
  p.firstLine = firstRow + s.layoutScrollRow - 1;
  p.lastLine = lastRow + s.layoutScrollRow - 1;
  {
    OpenedRecord opened(p);
    Store& store = rc.store;
    std::string key, value;
    ValueKind kind = ValueKind::None;
    store.StoreSeek(slots::CurrentItems, ItemKey(static_cast<uint16_t>(p.firstLine), 0));
    while (store.StoreNext(slots::CurrentItems, key, value, &kind)) {
      if (kind != ValueKind::Entry) continue;
      LayoutItem entry;
      if (!DecodeLayoutItem(key, value, entry)) continue;
      // Ending here relies on the entries coming in line order, as the seek above does.
      if (entry.line > p.lastLine) break;
      if (entry.isText()) {
        s.PutTextClipped(entry.attribute, entry.line, entry.column, entry.text);
        continue;
      }
      // A field item is painted whole from its first line, so its further entries are skipped. The
      // exception is an entry on the first painted line: its item began above, and the rest must
      // be painted from there.
      if (entry.lineIndex != 1 && entry.line != p.firstLine) continue;
      PaintFieldItem(p, entry);
    }
  }
  // A partial repaint leaves the marks alone, which saves two neighbour searches.
  if (firstRow == kFirstWorkRow && lastRow == kLastWorkRow) ShowRecordMarks(rc);
  // The walk may have put its prompt on the screen, so the menu line is shown again.
  if (p.summaryComputed) {
    DrainKeys(rc);
    ShowScreenMenu(rc);
  }
}

void PaintItem(RecordContext& rc, const LayoutItem& entry) {
  Screen& s = rc.screen();
  if (!CurrentRecordExists(rc)) return;
  Painting p{rc};
  p.firstLine = s.layoutScrollRow + 1;
  p.lastLine = s.layoutScrollRow + (kLastWorkRow - kFirstWorkRow + 1);
  if (entry.isText()) {
    s.PutTextClipped(entry.attribute, entry.line, entry.column, entry.text);
    return;
  }
  // Paint from the item's first visible line.
  LayoutItem from = entry;
  const int itemFirst = entry.line - entry.lineIndex + 1;
  const int start = std::max(itemFirst, p.firstLine);
  if (start - itemFirst + 1 > std::max<int>(entry.height, 1)) return;
  from.line = static_cast<uint16_t>(start);
  from.lineIndex = static_cast<uint16_t>(start - itemFirst + 1);
  OpenedRecord opened(p);
  PaintFieldItem(p, from);
  if (p.summaryComputed) {
    DrainKeys(rc);
    ShowScreenMenu(rc);
  }
}

void PaintFieldItems(RecordContext& rc, const FieldKey& field) {
  Store& store = rc.store;
  // The loop moves a copied slot, not slots::CurrentItems itself, while PaintItem runs inside it.
  LentSlot items(store, store.CopySlot(slots::CurrentItems));
  store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(items.get(), key, value, &kind)) {
    LayoutItem entry;
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, entry)) continue;
    // Taking first lines alone paints a tall item once, not once per line, since PaintItem covers
    // its whole visible height.
    if (entry.isField() && !entry.isLookup() && entry.lineIndex == 1 && entry.field == field)
      PaintItem(rc, entry);
  }
}

void ShowInvalidCount(RecordContext& rc) {
  const ScreenMode mode = rc.state.screenMode;
  if (mode != ScreenMode::Add && mode != ScreenMode::Modify) return;
  // Counted from the store at each call, so the message follows the set as it stands now.
  const int n = InvalidValueCount(rc, rc.state.currentRecordKey);
  if (n == 0) return;
  if (n == 1) {
    RecordMessage(rc, "There is 1 invalid field in this record.");
  } else {
    RecordMessage(rc, "There are " + std::to_string(n) + " invalid fields in this record.");
  }
}

}  // namespace cv
