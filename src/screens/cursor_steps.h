// The cursor over the browsing layout: the movement keys of the record key loop, the
// field steps (Tab, BkTab, Ctrl-Home, Ctrl-End, the Enter step), and ScrollToCursor, which
// brings the cursor's cell on screen by scrolling the work area (painting only the rows
// that come into view) and places the hardware cursor.
//
// Items are read through slot 13 (the second cursor on the browsing layout's items), so
// the painting cursor of slot 12 is not moved.
#pragma once
#include <cstdint>
#include <string_view>

#include "database/layout_model.h"
#include "screens/record_context.h"

namespace cv {

// Messages of the Enter step below the last field, by screen.
std::string_view LastLineMessage(ScreenMode mode);

// An item entry read from the items slot: the entry's own line and column, line index
// and the rest of its properties (DecodeLayoutItem).
// The entry at or after (line, column) in key order, through `slot`; false at the end.
bool ItemEntryAtOrAfter(Store& store, int slot, int line, int column, LayoutItem& out);
// The entry before (line, column) in key order; false at the start.
bool ItemEntryBefore(Store& store, int slot, int line, int column, LayoutItem& out);
// The entry whose cells hold (row, column): the entry at the cell or the last one before it
// on the same row, when the column lies within its width. False when none does.
bool ItemEntryAt(Store& store, int slot, int row, int column, LayoutItem& out);

// Whether the field steps stop at an item on the current screen: any field item on
// Browse; on Find field items without display options of data or calculation types;
// elsewhere field items without display options of data types.
bool IsStepField(ScreenMode mode, const LayoutItem& entry);

// The cursor steps. Each changes state.cursorRow/cursorCol only (ScrollToCursor follows).
// Tab: to the first line of a multi-line item, else to the next field.
void CursorTab(RecordContext& rc);
void CursorBackTab(RecordContext& rc);
// Ctrl-Home / Ctrl-End: the first / last field of the layout (row 1, column 1 when there
// is none).
void CursorFirstField(RecordContext& rc);
void CursorLastField(RecordContext& rc);
// Enter: one line down to the next field; below the last field the cursor stays and the
// screen's message is shown.
void CursorEnterStep(RecordContext& rc);
// Home / End in a data field (a calculation field too on Find).
void CursorFieldHome(RecordContext& rc);
void CursorFieldEnd(RecordContext& rc);
// 0x0197 / 0x019C.
void CursorItemStart(RecordContext& rc);
void CursorItemEnd(RecordContext& rc);
// Up, Down, Left, Right, Ctrl-Up, Ctrl-Down, Ctrl-Left, Ctrl-Right, within the grid.
// True when the key is one of them.
bool CursorArrowKey(RecordContext& rc, KeyCode key);

// Brings (row, column) on screen and places the cursor there.
void ScrollToCursor(RecordContext& rc, int row, int column);
// ScrollToCursor at state.cursorRow/cursorCol.
inline void ScrollToCursor(RecordContext& rc) {
  ScrollToCursor(rc, rc.state.cursorRow, rc.state.cursorCol);
}

}  // namespace cv
