/*
 * Turns movement keys into a new state.cursorRow and state.cursorCol, then scrolls the work area
 * to show that cell. The field steps search the layout's item entries in line and column order
 * through StepFieldFrom, while Home, End and the item steps first find the entry under the cursor
 * with ItemEntryAt. Arrow keys move by cells and need no item. The cursor is held in layout
 * coordinates, and ScrollToCursor alone turns them into screen ones, so it has to run after a step
 * for the move to show.
 */
#include "screens/cursor_steps.h"

#include <algorithm>

#include "database/record_index.h"
#include "screens/layout_screen.h"
#include "screens/record_paint.h"

namespace cv {

namespace {

// The work area is screen rows 2 to 22, as cleared in ScrollToCursor; the two have to agree.
constexpr int kWorkRows = 21;

// False for anything but a plain entry that decodes as a layout item; the search loops go on past
// such keys.
bool DecodeCurrent(const std::string& key, const std::string& value, ValueKind kind,
                   LayoutItem& out) {
  return kind == ValueKind::Entry && DecodeLayoutItem(key, value, out);
}

uint16_t ClampLine(int line) { return static_cast<uint16_t>(std::clamp(line, 0, 0xFFFF)); }
uint8_t ClampColumn(int column) { return static_cast<uint8_t>(std::clamp(column, 0, 0xFF)); }

// The first line of the item an entry belongs to.
int ItemFirstLine(const LayoutItem& entry) { return entry.line - entry.lineIndex + 1; }
int ItemLastLine(const LayoutItem& entry) {
  return ItemFirstLine(entry) + std::max<int>(entry.height, 1) - 1;
}

// An evaluated calculation counts only on Find, where it can be typed into.
bool IsEditableType(ScreenMode mode, FieldType type) {
  return IsDataType(type) || (mode == ScreenMode::Find && IsEvaluatedCalculation(type));
}

// The next (or previous) step field strictly after (before) the cell.
bool StepFieldFrom(RecordContext& rc, int line, int column, bool forward, LayoutItem& out) {
  Store& store = rc.store;
  const int slot = slots::CurrentItemsCursor;
  std::string key, value;
  ValueKind kind = ValueKind::None;
  // The cell need not hold an entry: the seek only sets where StoreNext or StorePrev starts, and
  // an entry at the cell itself is not returned.
  store.StoreSeek(slot, ItemKey(ClampLine(line), ClampColumn(column)));
  for (;;) {
    const bool more = forward ? store.StoreNext(slot, key, value, &kind)
                              : store.StorePrev(slot, key, value, &kind);
    if (!more) return false;
    LayoutItem entry;
    if (!DecodeCurrent(key, value, kind, entry)) continue;
    // An item of several lines has an entry for each line; only the first one counts, so a step
    // stops at the item once.
    if (entry.lineIndex != 1 || !IsStepField(rc.state.screenMode, entry)) continue;
    out = std::move(entry);
    return true;
  }
}

bool ItemUnderCursor(RecordContext& rc, LayoutItem& out) {
  return ItemEntryAt(rc.store, slots::CurrentItemsCursor, rc.state.cursorRow,
                     rc.state.cursorCol, out);
}

// The length of the value the field item shows on the entry's line.
size_t ValueLengthOnLine(RecordContext& rc, const LayoutItem& entry) {
  LentSlot record(
      rc.store, OpenGroupIfPresent(rc.store, rc.state.recordSource, rc.state.currentRecordKey));
  // Without a current record the length is 0, which puts End on the item's first column.
  if (!record.ok()) return 0;
  std::string value;
  ValueKind kind = ValueKind::None;
  if (!rc.store.StoreGet(record.get(), entry.field, value, &kind)) return 0;
  // A value stored as one entry shows on the first line only; otherwise each line has its own
  // part, keyed by lineIndex.
  if (kind == ValueKind::Entry) return entry.lineIndex == 1 ? value.size() : 0;
  return rc.store.StoreValue(record.get(), entry.field + PartKey(entry.lineIndex)).size();
}

// The cursor goes to the cell after the value but stays inside the item. With column 10 and width
// 8, a value of 5 characters gives column 15, and one of 8 or more gives 17, the item's last cell.
void CursorToValueEnd(RecordContext& rc, const LayoutItem& entry) {
  const size_t length = ValueLengthOnLine(rc, entry);
  const size_t last = entry.width > 0 ? entry.width - 1u : 0u;
  rc.state.cursorCol =
      std::min(entry.column + static_cast<int>(std::min(length, last)), kMaxCursorCol);
}

// Tab and BkTab: from a later line of a multi-line item to its first line, else to the
// next (previous) step field.
void CursorFieldStep(RecordContext& rc, bool forward) {
  RecordScreenState& st = rc.state;
  LayoutItem here;
  if (ItemUnderCursor(rc, here) && here.isMultiLine() && here.lineIndex != 1) {
    st.cursorRow = ItemFirstLine(here);
    st.cursorCol = here.column;
    return;
  }
  LayoutItem to;
  // With no further field in that direction the cursor stays where it is.
  if (StepFieldFrom(rc, st.cursorRow, st.cursorCol, forward, to)) {
    st.cursorRow = to.line;
    st.cursorCol = to.column;
  }
}

// Ctrl-Home and Ctrl-End: the first step field after (line, column), or the last before
// it; row 1, column 1 when there is none.
void CursorOuterField(RecordContext& rc, int line, int column, bool forward) {
  RecordScreenState& st = rc.state;
  LayoutItem to;
  if (StepFieldFrom(rc, line, column, forward, to)) {
    st.cursorRow = to.line;
    st.cursorCol = to.column;
  } else {
    st.cursorRow = 1;
    st.cursorCol = 1;
  }
}

}  // namespace

std::string_view LastLineMessage(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Find:
      return "To find the matching records, press F10.";
    case ScreenMode::Add:
      return "To add another record, press F10.  To stop adding, press Esc.";
    case ScreenMode::Modify:
      return "To modify the next record, press F10.  To finish modifying, press Esc.";
    case ScreenMode::Preset:
      return "This is the last line.  To return to the Add screen, press Esc.";
    case ScreenMode::Browse:
    case ScreenMode::Remove:
      break;
  }
  return "This is the last line.";
}

bool ItemEntryAtOrAfter(Store& store, int slot, int line, int column, LayoutItem& out) {
  std::string key, value;
  ValueKind kind = ValueKind::None;
  const std::string wanted = ItemKey(ClampLine(line), ClampColumn(column));
  // The exact key is tried first because StoreNext returns only later ones. The loop below goes on
  // from where StoreGet left the slot, so nothing may move the slot between them.
  if (store.StoreGet(slot, wanted, value, &kind) && DecodeCurrent(wanted, value, kind, out))
    return true;
  while (store.StoreNext(slot, key, value, &kind))
    if (DecodeCurrent(key, value, kind, out)) return true;
  return false;
}

bool ItemEntryBefore(Store& store, int slot, int line, int column, LayoutItem& out) {
  std::string key, value;
  ValueKind kind = ValueKind::None;
  store.StoreSeek(slot, ItemKey(ClampLine(line), ClampColumn(column)));
  while (store.StorePrev(slot, key, value, &kind))
    if (DecodeCurrent(key, value, kind, out)) return true;
  return false;
}

// For an item at column 10 with width 8, a cursor at column 14 finds no entry at its own cell, so
// the one before it is taken; 14 lies below 18, a hit, while column 18 is a miss. `out` is written
// only on a hit.
bool ItemEntryAt(Store& store, int slot, int row, int column, LayoutItem& out) {
  LayoutItem entry;
  if (!ItemEntryAtOrAfter(store, slot, row, column, entry) || entry.line != row ||
      entry.column != column) {
    if (!ItemEntryBefore(store, slot, row, column, entry)) return false;
  }
  if (entry.line != row || column < entry.column || column >= entry.column + entry.width)
    return false;
  out = std::move(entry);
  return true;
}

bool IsStepField(ScreenMode mode, const LayoutItem& entry) {
  if (!entry.isField()) return false;
  if (mode == ScreenMode::Browse) return true;
  if (entry.format != kDefaultDisplayFormat) return false;
  return IsEditableType(mode, entry.type);
}

void CursorTab(RecordContext& rc) { CursorFieldStep(rc, true); }
void CursorBackTab(RecordContext& rc) { CursorFieldStep(rc, false); }

// The search is strict, so it starts outside the grid: before row 1 here, and at the largest line
// and column a key can hold for the last field.
void CursorFirstField(RecordContext& rc) { CursorOuterField(rc, 0, 0, true); }
void CursorLastField(RecordContext& rc) { CursorOuterField(rc, 0xFFFF, 0xFF, false); }

void CursorEnterStep(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  LayoutItem next;
  // Starting at column 0 of the next row passes over other fields on the current row: from row 5
  // the search begins at (6, 0) and can still stop at column 1 of row 6. Later lines of a
  // multi-line item are passed over too.
  if (st.cursorRow < kMaxCursorRow && StepFieldFrom(rc, st.cursorRow + 1, 0, true, next)) {
    st.cursorRow = next.line;
    st.cursorCol = next.column;
    return;
  }
  RecordMessage(rc, LastLineMessage(st.screenMode));
}

// Changes the column only, so in a multi-line item the cursor stays on its line; CursorItemStart
// goes to the first line, and for a field of any type.
void CursorFieldHome(RecordContext& rc) {
  LayoutItem here;
  if (ItemUnderCursor(rc, here) && here.isField() &&
      IsEditableType(rc.state.screenMode, here.type))
    rc.state.cursorCol = here.column;
}

void CursorFieldEnd(RecordContext& rc) {
  LayoutItem here;
  if (ItemUnderCursor(rc, here) && here.isField() &&
      IsEditableType(rc.state.screenMode, here.type))
    CursorToValueEnd(rc, here);
}

void CursorItemStart(RecordContext& rc) {
  LayoutItem here;
  if (!ItemUnderCursor(rc, here) || !here.isField()) return;
  if (here.isMultiLine()) rc.state.cursorRow = ItemFirstLine(here);
  rc.state.cursorCol = here.column;
}

void CursorItemEnd(RecordContext& rc) {
  LayoutItem here;
  if (!ItemUnderCursor(rc, here) || !here.isField()) return;
  if (here.isMultiLine()) {
    const int last = ItemLastLine(here);
    LayoutItem lastEntry;
    // The search may return a later entry or another item's, so both line and column are checked.
    // If the last line has no entry of its own, the cursor stays on the current line and goes to
    // the end of the value there.
    if (ItemEntryAtOrAfter(rc.store, slots::CurrentItemsCursor, last, here.column, lastEntry) &&
        lastEntry.line == last && lastEntry.column == here.column)
      here = lastEntry;
    rc.state.cursorRow = here.line;
  }
  CursorToValueEnd(rc, here);
}

bool CursorArrowKey(RecordContext& rc, KeyCode k) {
  RecordScreenState& st = rc.state;
  const Screen& s = rc.screen();
  // The layout lines and columns at the edges of the window now shown, counted from 1.
  const int top = s.layoutScrollRow + 1;
  const int bottom = s.layoutScrollRow + kWorkRows;
  const int left = s.layoutScrollCol + 1;
  const int right = s.layoutScrollCol + Screen::kCols;
  switch (k) {
    case key::Up:
      st.cursorRow = std::max(st.cursorRow - 1, 1);
      break;
    case key::Down:
      st.cursorRow = std::min(st.cursorRow + 1, kMaxCursorRow);
      break;
    case key::Left:
      st.cursorCol = std::max(st.cursorCol - 1, 1);
      break;
    case key::Right:
      st.cursorCol = std::min(st.cursorCol + 1, kMaxCursorCol);
      break;
    case key::CtrlUp:
      // The first press goes to the top line shown, the next a window further. With
      // layoutScrollRow 40, a cursor on row 50 goes to 41, then to 20. Ctrl-Down mirrors this with
      // 61, then 82.
      st.cursorRow = st.cursorRow == top ? std::max(st.cursorRow - kWorkRows, 1) : top;
      break;
    case key::CtrlDown:
      st.cursorRow =
          st.cursorRow == bottom ? std::min(st.cursorRow + kWorkRows, kMaxCursorRow) : bottom;
      break;
    case key::CtrlLeft:
      st.cursorCol = st.cursorCol == left ? std::max(st.cursorCol - Screen::kCols, 1) : left;
      break;
    case key::CtrlRight:
      st.cursorCol = st.cursorCol == right
                         ? std::min(st.cursorCol + Screen::kCols, kMaxCursorCol)
                         : std::min(right, kMaxCursorCol);
      break;
    default:
      // The cursor is unchanged, so the caller can try the key elsewhere.
      return false;
  }
  return true;
}

void ScrollToCursor(RecordContext& rc, int row, int column) {
  Screen& s = rc.screen();
  // The callback paints just the rows it is given; a true result means that the whole work area
  // has to be cleared and painted again.
  if (ScrollWorkArea(s, row, column,
                     [&](int firstRow, int lastRow) { PaintRecord(rc, firstRow, lastRow); })) {
    s.ClearRows(2, 22, attr::Text);
    PaintRecord(rc, 2, 22);
  }
  // Uses the offsets as they stand after scrolling, so it has to come last. With layoutScrollRow
  // 40, layout row 41 is screen row 2; with layoutScrollCol 0, layout column 1 is screen column 0.
  s.SetCursor(row - s.layoutScrollRow + 1, column - s.layoutScrollCol - 1);
}

}  // namespace cv
