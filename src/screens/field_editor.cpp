/*
 * Edits the field under the cursor, line by line, from the key that began it to the key that
 * leaves it. FieldEditor refuses what cannot be typed into, saves the old value and hands over to
 * a Visit. The Visit loads one line into memory, applies keys to it, stores it and reflows the
 * lines of the item in the store. While a key cannot affect neighbouring lines, the fast path
 * skips the storing and reflowing. On leaving, the value is checked, and a refused one keeps the
 * cursor in the item. The key that ended the visit goes back through lastKey.
 */
#include "screens/field_editor.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "database/catalogue.h"
#include "screens/browse_screen.h"
#include "screens/cursor_steps.h"
#include "screens/record_keys.h"
#include "screens/record_paint.h"
#include "screens/word_wrap.h"
#include "store/page_format.h"
#include "ui/screen_frame.h"
#include "values/value_format.h"

namespace cv {

namespace {

constexpr char kEmptyCell = '\xFA';  // "·": the empty places of a field being edited

bool IsDateType(FieldType t) { return t == FieldType::Date || t == FieldType::CalcDate; }
bool IsTimeType(FieldType t) { return t == FieldType::Time || t == FieldType::CalcTime; }

// One visit of the editor to one item: from the key that started it to the key that made
// the cursor leave the item with an accepted value.
class Visit {
 public:
  // lineIndex counts from 1: with the cursor on row 7 and lineIndex 3, the item starts on row 5,
  // and a height of 4 ends it on row 8. Column 20 and width 10 give columns 20 to 29. Members are
  // initialised in the order they are declared, so width_ and firstRow_ must stay declared before
  // lastCol_ and lastRow_, which are computed from them.
  Visit(RecordContext& rc, EntryScreens& es, const LayoutItem& entry, int recordSlot,
        int clipboardSlot)
      : rc_(rc),
        es_(es),
        st_(rc.state),
        item_(entry),
        field_(entry.field),
        multi_(entry.isMultiLine()),
        width_(std::max<size_t>(entry.width, 1)),
        firstRow_(rc.state.cursorRow - entry.lineIndex + 1),
        lastRow_(firstRow_ + std::max<int>(entry.height, 1) - 1),
        firstCol_(entry.column),
        lastCol_(entry.column + static_cast<int>(width_) - 1),
        record_(recordSlot),
        clipboard_(clipboardSlot),
        oldSaved_(false) {}

  void MarkOldValueSaved() { oldSaved_ = true; }
  void PrepareLines();
  // The editing loop and the checks on leaving; returns the key that ended the visit.
  KeyCode Run(KeyCode first);

 private:
  // ---- lines in the store ----
  uint16_t LineNumber(int row) const { return static_cast<uint16_t>(row - firstRow_ + 1); }
  std::string ReadRow(int row);
  void WriteRow(int row, const std::string& text);
  void ShowRow(int row, std::string_view text);

  // ---- the current line ----
  void Load(int row);
  void StoreCurrent() { WriteRow(lineRow_, line_); }
  size_t Position() const {  // p - 1: the cursor's index in the line
    return static_cast<size_t>(std::max(0, st_.cursorCol - firstCol_));
  }
  // Fills the line with blanks up to the cursor, so that a character typed beyond the text has an
  // index to go to. It never shortens the line.
  void Pad(size_t length) {
    if (line_.size() < length) line_.resize(length, ' ');
  }
  bool FastPathGoesOn() const;

  // ---- keys ----
  KeyCode NextKey();
  bool NextPasteChar(KeyCode& k);
  void Handle(KeyCode k);
  void Leave() { leave_ = stop_ = true; }
  void KeepOldValue();
  void Type(uint8_t ch);
  void DeleteAtCursor();
  void Backspace();
  void Delete();

  // ---- reflow ----
  void Reflow(int row);
  void FieldFull(std::string carry);
  void TakeSnapshot();
  void RestoreSnapshot();

  // ---- leaving ----
  bool CheckOnLeaving(KeyCode k, bool& ruleFailed);
  void PaintItemAttribute(uint8_t attribute);
  bool CursorInItem() const {
    return st_.cursorRow >= firstRow_ && st_.cursorRow <= lastRow_ &&
           st_.cursorCol >= firstCol_ && st_.cursorCol <= lastCol_;
  }

  RecordContext& rc_;
  EntryScreens& es_;
  RecordScreenState& st_;
  LayoutItem item_;
  FieldKey field_;
  bool multi_;
  size_t width_;
  int firstRow_, lastRow_, firstCol_, lastCol_;
  // Slots owned by FieldEditor, which keeps them open for the whole visit. A clipboard slot below
  // 0 means there is nothing to paste.
  int record_;
  int clipboard_;
  bool oldSaved_;

  std::string line_;
  // The row that line_ was loaded from. It can differ from the cursor's row after Enter, Up or
  // Down, and it is this row that is stored and reflowed.
  int lineRow_ = 0;
  bool isFirst_ = true, isLast_ = true;
  // Free places at the end of the line above, and the length of the first word below with its
  // blank. Load sets both, and they are what FastPathGoesOn compares with the current line.
  size_t roomAbove_ = 0;
  std::optional<size_t> nextWord_;

  // Set when the key belongs to the caller: Run then returns that key instead of key::UsedUp.
  bool leave_ = false;
  bool stop_ = false;  // the fast path stops after this key
  bool pasting_ = false;
  std::string paste_;
  size_t pasteAt_ = 0;

  // The item's lines and the cursor before the current round of keys: put back when a
  // reflow would push text out of the item and it cannot be taken back otherwise.
  std::vector<std::pair<uint16_t, std::string>> snapshot_;
  std::string snapshotPlain_;
  int snapshotRow_ = 0, snapshotCol_ = 0;
  bool inFieldFull_ = false;
};

// Rows outside the item read as empty, as does a single-line field that holds a group instead of a
// plain entry.
std::string Visit::ReadRow(int row) {
  if (row < firstRow_ || row > lastRow_) return {};
  if (multi_) return FieldLines(rc_.store, record_, field_).Read(LineNumber(row));
  std::string value;
  ValueKind kind = ValueKind::None;
  if (!rc_.store.StoreGet(record_, field_, value, &kind) || kind != ValueKind::Entry) return {};
  return value;
}

void Visit::WriteRow(int row, const std::string& text) {
  if (row < firstRow_ || row > lastRow_) return;
  const std::string stored = text.substr(0, kMaxValueLength);
  if (multi_) {
    FieldLines(rc_.store, record_, field_).Write(LineNumber(row), stored);
  } else if (stored.empty()) {
    // An emptied single-line field loses its key, so that having no value and having no entry stay
    // the same thing.
    rc_.store.StoreDelete(record_, field_);
  } else {
    rc_.store.StorePut(record_, field_, stored);
  }
  ShowRow(row, stored);
}

void Visit::ShowRow(int row, std::string_view text) {
  std::string shown(text.substr(0, width_));
  // With width 8, "abc" is shown as its three letters and five empty-cell marks. Longer text is
  // cut for the screen alone; the stored line keeps it.
  shown.resize(width_, kEmptyCell);
  rc_.screen().PutCharsClipped(row, firstCol_, shown);
}

void Visit::Load(int row) {
  lineRow_ = row;
  line_ = ReadRow(row);
  isFirst_ = row <= firstRow_;
  isLast_ = row >= lastRow_;
  roomAbove_ = 0;
  if (!isFirst_) {
    const std::string above = ReadRow(row - 1);
    // A paragraph mark at the end of the line above closes it: nothing may flow up behind it, so
    // the room stays 0.
    if (!EndsWithMark(above) && above.size() < width_) roomAbove_ = width_ - above.size();
  }
  nextWord_.reset();
  if (!isLast_) {
    const std::string below = ReadRow(row + 1);
    if (!below.empty() && below.front() != kParagraphMark) {
      const size_t blank = below.find(' ');
      // For "and so" below, this is 4, the word and its blank; for "and" alone it is 3. An empty
      // line or one starting with a mark gives no word to pull up.
      nextWord_ = blank == std::string::npos ? below.size() : blank + 1;
    }
  }
}

// True while the line can go on changing in memory because a reflow would move nothing. The cursor
// must still be in the line and the line within its width.
bool Visit::FastPathGoesOn() const {
  if (stop_ || leave_) return false;
  if (st_.cursorRow != lineRow_ || st_.cursorCol < firstCol_ || st_.cursorCol > lastCol_)
    return false;
  if (line_.size() > width_) return false;
  const size_t blank = line_.find(' ');
  const size_t firstWord = blank == std::string::npos ? line_.size() + 1 : blank + 1;
  // The line's first word would fit above. With width 10 and 7 characters above, the room is 3,
  // and a line starting "to " needs just 3, so the reflow must run.
  if (roomAbove_ >= firstWord) return false;
  if (nextWord_) {
    // The next line's first word would fit behind this line: 6 characters of 10 leave 4, enough
    // for a word of 4. The subtraction cannot wrap, since a line over the width has returned
    // above.
    if (*nextWord_ <= width_ - line_.size()) return false;
    if (!line_.empty() && line_.back() != ' ' && line_.back() != kParagraphMark) return false;
  }
  return true;
}

// ---- preparing the lines ----

void Visit::PrepareLines() {
  if (!multi_) return;
  FieldLines lines(rc_.store, record_, field_);
  const uint16_t k = LineNumber(st_.cursorRow);
  if (!lines.Read(k).empty()) return;
  uint16_t n = lines.LastLine();
  std::string text;
  if (n == 0) {
    n = 1;
    text = std::string(1, kParagraphMark);
  } else {
    text = lines.Read(n);
  }
  if (n >= k) return;
  if (!EndsWithMark(text)) text += kParagraphMark;
  WriteRow(firstRow_ + n - 1, text);
  for (uint16_t j = static_cast<uint16_t>(n + 1); j < k; ++j)
    WriteRow(firstRow_ + j - 1, std::string(1, kParagraphMark));
}

// ---- keys ----

bool Visit::NextPasteChar(KeyCode& k) {
  // Goes through the clipboard's entries one after another. Empty entries and ones that are not
  // plain values are passed over, and the end of the group turns pasting off.
  while (pasting_) {
    if (pasteAt_ < paste_.size()) {
      const uint8_t ch = static_cast<uint8_t>(paste_[pasteAt_++]);
      // A mark in the pasted text acts as Enter, so it goes through the same line splitting as a
      // typed one.
      k = ch == static_cast<uint8_t>(kParagraphMark) ? key::Enter : key::Char(ch);
      return true;
    }
    std::string keyText;
    ValueKind kind = ValueKind::None;
    pasting_ = clipboard_ >= 0 && rc_.store.StoreNext(clipboard_, keyText, paste_, &kind);
    if (kind != ValueKind::Entry) paste_.clear();
    pasteAt_ = 0;
  }
  return false;
}

KeyCode Visit::NextKey() {
  KeyCode k;
  // Pasted characters come before the keyboard, and the line is painted when a real key is
  // awaited, not for each pasted character.
  if (NextPasteChar(k)) return k;
  ScrollToCursor(rc_);
  ShowRow(lineRow_, line_);
  try {
    return ReadRecordKey(rc_);
  } catch (const ScriptEnded&) {
    // The program ends: the line being typed is kept.
    StoreCurrent();
    throw;
  }
}

void Visit::KeepOldValue() {
  // Edits change line_ and reach the store with StoreCurrent. Saving the old value at the first
  // edit is therefore early enough, as the store still has it.
  if (oldSaved_) return;
  if (st_.screenMode == ScreenMode::Modify || st_.screenMode == ScreenMode::Preset)
    es_.changes.SaveOldValue(rc_, record_, field_);
  oldSaved_ = true;
}

void Visit::Handle(KeyCode k) {
  const size_t pos = Position();
  if (k == key::Enter || k == key::Char(static_cast<uint8_t>(kParagraphMark))) {
    // The last line cannot be split, since there is no line to take the rest. Enter just moves the
    // cursor, and if that takes it out of the item the visit ends with key::UsedUp.
    if (isLast_) {
      CursorEnterStep(rc_);
      stop_ = true;
      return;
    }
    if (st_.screenMode == ScreenMode::Find) RecordMessage(rc_, kFindWithF10Text);
    KeepOldValue();
    Pad(pos);
    line_.insert(line_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, line_.size())),
                 kParagraphMark);
    st_.cursorCol = firstCol_;
    st_.cursorRow = lineRow_ + 1;
    // The mark is only put into line_ here. Ending the fast path gets the line stored and lets
    // Reflow see it.
    stop_ = true;
    return;
  }
  switch (k) {
    case key::BkSpc:
      Backspace();
      return;
    case key::Del:
      Delete();
      return;
    case key::CtrlDel:
      if (pos < line_.size()) {
        KeepOldValue();
        line_.resize(pos);
        stop_ = true;
      }
      return;
    case key::PasteField:
      if (clipboard_ >= 0) {
        // Nothing is inserted yet: from here on NextKey delivers the clipboard's characters as if
        // they were typed.
        rc_.store.StoreRewind(clipboard_);
        pasting_ = true;
        paste_.clear();
        pasteAt_ = 0;
      }
      return;
    case key::Home:
      st_.cursorCol = firstCol_;
      return;
    case key::End:
      // Goes to the place behind the text: 4 characters in a field at column 20 give column 24. A
      // full line has no such place inside the item, so the key leaves it.
      if (line_.size() < width_)
        st_.cursorCol = std::min(firstCol_ + static_cast<int>(line_.size()), kMaxCursorCol);
      else
        Leave();
      return;
    case key::Up:
      if (st_.cursorRow > firstRow_)
        --st_.cursorRow;
      else
        Leave();
      stop_ = true;
      return;
    case key::Down:
      if (st_.cursorRow < lastRow_)
        ++st_.cursorRow;
      else
        Leave();
      stop_ = true;
      return;
    case key::Left:
      if (st_.cursorCol > firstCol_)
        --st_.cursorCol;
      else
        Leave();
      return;
    case key::Right:
      if (st_.cursorCol < lastCol_)
        ++st_.cursorCol;
      else
        Leave();
      return;
    default:
      break;
  }
  if (key::IsChar(k))
    Type(static_cast<uint8_t>(k));
  else
    Leave();
}

void Visit::Type(uint8_t ch) {
  KeepOldValue();
  const size_t pos = Position();
  const bool onMark = pos < line_.size() && line_[pos] == kParagraphMark;
  bool refused = false;
  // A character typed on a paragraph mark is inserted even in overtype mode, as it would otherwise
  // replace the mark.
  if (rc_.d.keys.insertToggle || onMark) {
    Pad(pos);
    // Taken after Pad, because growing the string may invalidate an earlier iterator.
    const auto at = line_.begin() + static_cast<std::ptrdiff_t>(pos);
    if (line_.size() >= kMaxValueLength) {
      RecordMessage(rc_, kMakeFieldLargerText);
      refused = true;
    } else if (line_.size() < width_ || !isLast_) {
      line_.insert(at, static_cast<char>(ch));
    } else if (line_.size() == width_ && line_[width_ - 1] == ' ') {
      // A full last line still takes a character if it ends in a blank: the blank falls off the
      // end.
      line_.insert(at, static_cast<char>(ch));
      line_.resize(width_);
    } else if (line_.size() == width_) {
      RecordMessage(rc_, kFieldFullText);
      rc_.d.Beep();
      refused = true;
    } else {
      RecordMessage(rc_, kMakeFieldLargerText);
      refused = true;
    }
  } else {
    Pad(pos);
    if (pos < line_.size())
      line_[pos] = static_cast<char>(ch);
    else
      line_.push_back(static_cast<char>(ch));
  }
  if (refused) {
    stop_ = true;
    return;
  }
  // In the last column this puts the cursor just past the item. Reflow may carry it to the next
  // line; a single-line item ends its visit there.
  ++st_.cursorCol;
  // Typing past the end of a paragraph keeps the mark at the paragraph's end.
  const size_t mark = line_.find(kParagraphMark);
  // Typing x two places behind "ab" and its mark first gives ab, mark, blank, x. The mark turns
  // into a blank and a new one goes to the end: ab, two blanks, x, mark.
  if (mark != std::string::npos && mark + 1 != line_.size()) {
    line_[mark] = ' ';
    if (!EndsWithMark(line_)) line_ += kParagraphMark;
  }
}

void Visit::DeleteAtCursor() {
  const size_t pos = Position();
  if (pos >= line_.size()) return;
  KeepOldValue();
  if (line_[pos] == kParagraphMark) stop_ = true;
  // Insert mode closes the gap; overtype mode leaves a blank so that the rest of the line stays in
  // place. At the end of the text there is nothing to hold in place, so the character goes there
  // too: in "abc" with a mark, deleting c gives "ab" with the mark, while deleting b gives "a c".
  bool remove = rc_.d.keys.insertToggle;
  if (!remove) {
    const bool endsWithMark = EndsWithMark(line_);
    const size_t markAt = line_.size() - 1;
    remove = (endsWithMark && (pos == markAt || pos + 1 == markAt)) ||
             (pos + 1 == line_.size() && !nextWord_);
  }
  if (remove)
    line_.erase(pos, 1);
  else
    line_[pos] = ' ';
}

void Visit::Backspace() {
  if (st_.cursorCol - firstCol_ >= 1) {
    --st_.cursorCol;
    DeleteAtCursor();
    return;
  }
  if (isFirst_) {
    rc_.d.Beep();
    return;
  }
  // At the start of a line the deletion falls on the last character of the line above. This line
  // is stored first, because Load replaces line_ and makes the upper line the one that Run stores
  // and reflows.
  StoreCurrent();
  --st_.cursorRow;
  Load(st_.cursorRow);
  st_.cursorCol = std::max(firstCol_, firstCol_ + static_cast<int>(line_.size()) - 1);
  DeleteAtCursor();
}

// Unlike DeleteAtCursor, this closes the gap in overtype mode as well.
void Visit::Delete() {
  const size_t pos = Position();
  if (pos < line_.size()) {
    KeepOldValue();
    if (line_[pos] == kParagraphMark) stop_ = true;
    line_.erase(pos, 1);
    return;
  }
  if (isLast_) return;
  // Behind the end of the text the first character of the next line is deleted, and the cursor
  // moves there. If that line is empty, the current line is loaded again and nothing changes.
  StoreCurrent();
  const int here = lineRow_;
  Load(here + 1);
  if (line_.empty()) {
    Load(here);
    return;
  }
  KeepOldValue();
  st_.cursorRow = lineRow_;
  st_.cursorCol = firstCol_;
  line_.erase(0, 1);
}

// ---- reflow ----

void Visit::Reflow(int row) {
  // Works on the stored lines, so the current one must have been stored before. Either words are
  // pulled up and the pass ends, or the line is cut and its surplus pushed down.
  if (!multi_) return;
  // Pull-up pass: words move up into room left above, from the line above `row` on.
  int s = row > firstRow_ ? row - 1 : row;
  std::string upper = ReadRow(s);
  bool anyMoved = false;
  while (s + 1 <= lastRow_) {
    std::string lower = ReadRow(s + 1);
    const size_t moved = PullUpCount(upper, lower, width_);
    if (moved > 0) {
      anyMoved = true;
      if (st_.cursorRow == s + 1) {
        const int offset = st_.cursorCol - firstCol_;
        // The cursor stays with its character. If 3 characters move up and it stood at offset 5,
        // it goes to offset 2 of the same line. At offset 1, with 7 characters above, it lands at
        // offset 8 of the upper line, which is why this is worked out before upper grows.
        if (static_cast<int>(moved) < offset) {
          st_.cursorCol -= static_cast<int>(moved);
        } else {
          st_.cursorCol = firstCol_ + static_cast<int>(upper.size()) + offset;
          st_.cursorRow = s;
        }
      }
      upper += lower.substr(0, moved);
      lower.erase(0, moved);
      WriteRow(s, upper);
    } else if (s >= row) {
      break;
    }
    ++s;
    upper = std::move(lower);
  }
  if (anyMoved) {
    // The last line looked at may have given up words without having been written yet.
    WriteRow(s, upper);
    return;
  }
  // Cut the line and push what does not fit down the following lines.
  if (row >= lastRow_) return;
  std::string kept = ReadRow(row), carry;
  if (!CutLine(kept, width_, carry)) {
    // Nothing was cut, but the cursor stands behind the last column: typing goes on at the start
    // of the next line.
    if (st_.cursorCol >= firstCol_ + static_cast<int>(width_)) {
      st_.cursorCol = firstCol_;
      ++st_.cursorRow;
    }
    return;
  }
  WriteRow(row, kept);
  // The cursor was in the part cut off and follows it: with 6 characters kept, offset 8 becomes
  // offset 2 on the next line.
  if (st_.cursorRow == row && st_.cursorCol - firstCol_ >= static_cast<int>(kept.size())) {
    ++st_.cursorRow;
    st_.cursorCol -= static_cast<int>(kept.size());
  }
  // Each line takes the carried text in front of its own and passes on what no longer fits. What
  // is left after the last line has no place in the item.
  for (int r = row + 1; r <= lastRow_ && !carry.empty(); ++r) {
    std::string out;
    carry = PushCarry(carry, ReadRow(r), width_, out);
    WriteRow(r, out);
  }
  if (!carry.empty()) FieldFull(std::move(carry));
}

void Visit::TakeSnapshot() {
  snapshotRow_ = st_.cursorRow;
  snapshotCol_ = st_.cursorCol;
  // A single-line item needs no copy of its text, as Reflow returns at once for it and so never
  // restores one.
  if (multi_) snapshot_ = FieldLines(rc_.store, record_, field_).ReadAll();
}

void Visit::RestoreSnapshot() {
  FieldLines lines(rc_.store, record_, field_);
  for (const auto& [n, text] : snapshot_) lines.Write(n, text);
  // Lines that came into being after the snapshot are emptied; writing back the old ones alone
  // would leave them standing.
  for (const auto& [n, text] : lines.ReadAll()) {
    const bool kept = std::any_of(snapshot_.begin(), snapshot_.end(),
                                  [n = n](const auto& line) { return line.first == n; });
    if (!kept) lines.Write(n, {});
  }
  for (int r = firstRow_; r <= lastRow_; ++r) ShowRow(r, ReadRow(r));
  st_.cursorRow = snapshotRow_;
  st_.cursorCol = snapshotCol_;
}

void Visit::FieldFull(std::string carry) {
  RecordMessage(rc_, kFieldFullText);
  // Reached through the Reflow below, so the recursion goes one level deep and ends with the
  // snapshot.
  if (inFieldFull_) {
    RestoreSnapshot();
    return;
  }
  inFieldFull_ = true;
  // Take back the character just typed and flow the text again.
  Load(std::clamp(st_.cursorRow, firstRow_, lastRow_));
  Backspace();
  StoreCurrent();
  Reflow(lineRow_);
  if (inFieldFull_) {
    Load(lastRow_);
    if (line_.size() + carry.size() <= width_) {
      line_ += carry;
      StoreCurrent();
    } else {
      // The text cannot be put back: the lines as they were before this round of keys.
      RestoreSnapshot();
    }
  }
  inFieldFull_ = false;
  rc_.d.console.DiscardTypeAhead(rc_.screen());
}

// ---- leaving ----

void Visit::PaintItemAttribute(uint8_t attribute) {
  for (int r = firstRow_; r <= lastRow_; ++r)
    rc_.screen().PutAttrClipped(attribute, r, firstCol_, static_cast<int>(width_));
}

bool Visit::CheckOnLeaving(KeyCode k, bool& ruleFailed) {
  ruleFailed = false;
  const FieldType type = item_.type;
  if (IsDateType(type) || IsTimeType(type)) {
    if (k == key::F2) {
      // F2 leaves for the menu without a check, and continueEditing tells the next FieldEditor
      // call that it resumes this visit.
      st_.continueEditing = true;
      return true;
    }
    const bool pattern = st_.screenMode == ScreenMode::Find;
    // An empty value has nothing to read: clearing a date or a time is allowed.
    const bool ok = line_.empty() || line_ == "=" || line_ == "<>=" ||
                    (IsDateType(type) ? ReadDate(line_, pattern).has_value()
                                      : ReadTime(line_, pattern).has_value());
    if (!ok) {
      RecordMessage(rc_, IsDateType(type) ? kBadDateText : kBadTimeText);
      // ruleFailed stays false: a date or time that cannot be read gives a message, but neither
      // sets the invalid-value flag nor inverts the item.
      return false;
    }
    ShowMessage(rc_.d, "");
  }
  if (k == key::F2) {
    ShowMessage(rc_.d, "");
    st_.continueEditing = true;
    return true;
  }
  if (st_.screenMode == ScreenMode::Find) return true;
  // The rules read the record from the store, which holds the finished line by now. On Find the
  // value is a search condition, so they are not applied.
  if (CheckField(rc_, field_, true)) {
    st_.invalidValue = false;
    PaintItemAttribute(item_.attribute);
    return true;
  }
  st_.invalidValue = true;
  PaintItemAttribute(InvertedAttribute(item_.attribute, rc_.screen().colourDisplay));
  ShowScreenMenu(rc_);
  ruleFailed = true;
  return false;
}

// The inner loop runs until the cursor or a key leaves the item; the outer one starts it again
// while the value is refused.
KeyCode Visit::Run(KeyCode k) {
  for (;;) {
    // The editing loop: rounds of keys on one line, each ended by storing the line.
    bool first = true;
    for (;;) {
      Load(st_.cursorRow);
      if (!first) k = NextKey();
      first = false;
      // Taken after the key is read and before it acts, so a restore undoes the whole round,
      // fast-path keys included.
      TakeSnapshot();
      stop_ = false;
      Handle(k);
      while (FastPathGoesOn()) {
        k = NextKey();
        Handle(k);
      }
      // Reflow reads its lines from the store, so the line must be there first. It starts at
      // lineRow_, as the cursor may already be on another row.
      StoreCurrent();
      Reflow(lineRow_);
      if (!CursorInItem() || leave_) break;
    }
    // The line the cursor left, for the checks (a single-line item's whole value).
    line_ = ReadRow(std::clamp(st_.cursorRow, firstRow_, lastRow_));
    // A key that left the item is still to be carried out by the caller. If the cursor merely
    // moved out, the key has done its work.
    const KeyCode ending = leave_ ? k : key::UsedUp;
    bool ruleFailed = false;
    if (CheckOnLeaving(ending, ruleFailed)) return ending;
    // Not accepted: back into the item, and on with the next key.
    st_.cursorRow = std::clamp(st_.cursorRow, firstRow_, lastRow_);
    st_.cursorCol = std::clamp(st_.cursorCol, firstCol_, lastCol_);
    leave_ = false;
    Load(st_.cursorRow);
    k = NextKey();
    if (ruleFailed && k != key::F2) st_.invalidValue = true;
  }
}

// Refusal of a key that cannot be typed here: a keyboard key beeps; a character of the
// pending text says that the rest of the text did not fit.
void RefuseTyping(RecordContext& rc) {
  // Exactly one pending character passes without any message.
  if (rc.state.pendingLengthBefore == 0) {
    RecordMessage(rc, kPositionCursorText);
    rc.d.Beep();
  } else if (rc.state.pendingLengthBefore > 1) {
    RecordMessage(rc, kDidNotFitText);
  }
}

}  // namespace

bool ItemAtCursor(RecordContext& rc, LayoutItem& entry) {
  return ItemEntryAt(rc.store, slots::CurrentItemsCursor, rc.state.cursorRow,
                     rc.state.cursorCol, entry);
}

bool IsTypableField(ScreenMode mode, FieldType type) {
  if (IsDataType(type)) return true;
  // On Find a calculated field can be typed into, since the text is a condition and not the
  // field's value.
  return mode == ScreenMode::Find && IsEvaluatedCalculation(type);
}

void FieldEditor(RecordContext& rc, EntryScreens& es) {
  RecordScreenState& st = rc.state;
  const bool continued = st.continueEditing;
  st.continueEditing = false;
  KeyCode k = st.lastKey;

  LayoutItem entry;
  bool found = ItemAtCursor(rc, entry);
  // BkSpc just right of a field deletes its last character.
  if (k == key::BkSpc && st.cursorCol >= 2 && !found) {
    --st.cursorCol;
    // The step to the left has been made here, so the key becomes Del; BkSpc would step once more.
    k = key::Del;
    found = ItemAtCursor(rc, entry);
  }
  if (st.screenMode == ScreenMode::Browse) {
    RecordMessage(rc, kBrowseRefusalText);
    return;
  }
  if (!found) {
    RefuseTyping(rc);
    st.lastKey = key::UsedUp;
    return;
  }
  LentSlot record(rc.store, OpenCurrentRecord(rc));
  if (!record.ok()) {
    rc.d.Beep();
    st.lastKey = key::UsedUp;
    return;
  }
  if (entry.isLookup()) {
    RecordMessage(rc, kLookupFieldText);
    st.lastKey = key::UsedUp;
    return;
  }
  if (!entry.isField() || !IsTypableField(st.screenMode, entry.type)) {
    RefuseTyping(rc);
    return;
  }
  if (IsTextResult(entry.type)) {
    std::string value;
    ValueKind kind = ValueKind::None;
    // The stored shape must match the item: a group cannot be edited in one line, nor a plain
    // value as lines. ReadRow would show the group as empty, and typing would then replace it.
    if (rc.store.StoreGet(record.get(), entry.field, value, &kind) &&
        ((entry.isMultiLine() && kind == ValueKind::Entry && !value.empty()) ||
         (!entry.isMultiLine() && kind == ValueKind::Group))) {
      RecordMessage(rc, kMakeFieldLargerText);
      return;
    }
  }
  LentSlot clipboard(
      rc.store,
      OpenGroupIfPresent(rc.store, rc.db, KeyByte(cat::WorkArea) + KeyByte(work::Clipboard)));
  Visit visit(rc, es, entry, record.get(), clipboard.get());
  if (!continued &&
      (st.screenMode == ScreenMode::Modify || st.screenMode == ScreenMode::Preset)) {
    // Saved before PrepareLines, which may already write paragraph marks into the record.
    es.changes.SaveOldValue(rc, record.get(), entry.field);
    visit.MarkOldValueSaved();
  }
  visit.PrepareLines();
  st.lastKey = visit.Run(k);
  if ((st.screenMode == ScreenMode::Add || st.screenMode == ScreenMode::Modify) &&
      !st.continueEditing) {
    // Lookup results are dropped first, because FieldChanged shows the lookup items again and they
    // must be fetched for the new value. After F2 both wait until the resumed visit ends.
    DropLookupResults(rc);
    FieldChanged(rc, es, entry.field);
  }
}

}  // namespace cv
