/*
 * Draws into an in-memory array of character cells. PutCells, PutChars and PutAttr check the row
 * once and the column of each cell, so a run may start or end off the screen. The Clipped variants
 * turn layout coordinates into screen ones with MapClipped and hand over to those writers.
 * Clearing, scrolling, saving, restoring and inverting work on rectangles of the same array,
 * limited to the screen by clamping or by a test on each cell.
 */
#include "platform/screen.h"

#include <algorithm>

namespace cv {

Screen::Screen() { cells_.fill(Cell{' ', 0x07}); }

void Screen::PutCells(uint8_t attribute, int row, int col, std::string_view text) {
  if (row < 0 || row >= kRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    // A run may begin left of the screen: with col -3 the first three characters are skipped and
    // text[3] lands in column 0.
    if (c < 0) continue;
    if (c >= kCols) break;
    *CellAt(row, c) = Cell{static_cast<uint8_t>(text[i]), attribute};
  }
}

void Screen::PutChars(int row, int col, std::string_view text) {
  if (row < 0 || row >= kRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c < 0) continue;
    if (c >= kCols) break;
    CellAt(row, c)->ch = static_cast<uint8_t>(text[i]);
  }
}

void Screen::PutAttr(uint8_t attribute, int row, int col, int count) {
  if (row < 0 || row >= kRows) return;
  for (int i = 0; i < count; ++i) {
    const int c = col + i;
    if (c < 0) continue;
    if (c >= kCols) break;
    CellAt(row, c)->attr = attribute;
  }
}

namespace {
// Maps a layout position to the screen; false when nothing of the run is drawn.
bool MapClipped(int layoutRow, int layoutCol, int scrollRow, int scrollCol, int& row,
                int& col) {
  // With both scroll offsets 0, layout row 1, column 1 becomes screen row 2, column 0, the top
  // left cell of the work area. A negative column passes the test, because the run may still reach
  // column 0.
  row = layoutRow - scrollRow + 1;
  col = layoutCol - scrollCol - 1;
  return row >= 2 && row <= 22 && col <= 79;
}
}  // namespace

void Screen::PutTextClipped(uint8_t attribute, int layoutRow, int layoutCol,
                            std::string_view text) {
  int row, col;
  if (!MapClipped(layoutRow, layoutCol, layoutScrollRow, layoutScrollCol, row, col)) return;
  PutCells(attribute, row, col, text);  // PutCells drops cells left of 0 and past 79
}

void Screen::PutCharsClipped(int layoutRow, int layoutCol, std::string_view text) {
  int row, col;
  if (!MapClipped(layoutRow, layoutCol, layoutScrollRow, layoutScrollCol, row, col)) return;
  PutChars(row, col, text);
}

void Screen::PutAttrClipped(uint8_t attribute, int layoutRow, int layoutCol, int count) {
  int row, col;
  if (!MapClipped(layoutRow, layoutCol, layoutScrollRow, layoutScrollCol, row, col)) return;
  PutAttr(attribute, row, col, count);
}

void Screen::ClearRows(int firstRow, int lastRow, uint8_t attribute) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, kRows - 1);
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = 0; c < kCols; ++c) *CellAt(r, c) = Cell{' ', attribute};
}

namespace {
// Cuts the window to the screen in place. False means that no cell is left, as for a window wholly
// off the screen or one with its corners swapped.
bool ClampWindow(int& top, int& left, int& bottom, int& right) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, Screen::kRows - 1);
  right = std::min(right, Screen::kCols - 1);
  return top <= bottom && left <= right;
}
}  // namespace

void Screen::ScrollUp(int lines, int top, int left, int bottom, int right, uint8_t attribute) {
  if (!ClampWindow(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  // Goes from the top down, because each row is read from below before it is overwritten.
  // Scrolling rows 5 to 8 by 1 copies 6 to 5, 7 to 6 and 8 to 7, then blanks 8.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      *CellAt(r, c) = (r + lines <= bottom) ? *CellAt(r + lines, c) : Cell{' ', attribute};
}

void Screen::ScrollDown(int lines, int top, int left, int bottom, int right,
                        uint8_t attribute) {
  if (!ClampWindow(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  // Goes from the bottom up for the same reason: the other order would copy the top row over the
  // whole window.
  for (int r = bottom; r >= top; --r)
    for (int c = left; c <= right; ++c)
      *CellAt(r, c) = (r - lines >= top) ? *CellAt(r - lines, c) : Cell{' ', attribute};
}

void Screen::SaveRect(ScreenRect& rect, int top, int left, int bottom, int right) const {
  // The clamped corners are the ones stored, so that they agree with the number of cells. An empty
  // window needs no test here: the loops make no pass and no cells are saved.
  ClampWindow(top, left, bottom, right);
  rect.top = top;
  rect.left = left;
  rect.bottom = bottom;
  rect.right = right;
  rect.cells.clear();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) rect.cells.push_back(At(r, c));
}

void Screen::RestoreRect(const ScreenRect& rect) {
  size_t i = 0;
  for (int r = rect.top; r <= rect.bottom; ++r)
    for (int c = rect.left; c <= rect.right; ++c) {
      if (i >= rect.cells.size()) return;
      if (r >= 0 && r < kRows && c >= 0 && c < kCols) *CellAt(r, c) = rect.cells[i];
      // Counts off-screen cells too, so that the cells after them keep their places.
      ++i;
    }
}

// Inside the rectangle, cells with a foreground are inverted (foreground moves to the
// background, bit 3 kept); outside, cells whose foreground is black (inverted earlier) are
// put back. Work-area text is never black on black, so a black foreground marks inversion.
void Screen::InvertRect(int top, int left, int bottom, int right) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  top = std::clamp(top, 2, 22);
  bottom = std::clamp(bottom, 2, 22);
  left = std::clamp(left, 0, 79);
  right = std::clamp(right, 0, 79);
  // Visits the whole work area on each call, so a selection that shrinks or moves puts back the
  // cells it left without remembering the previous rectangle.
  for (int r = 2; r <= 22; ++r)
    for (int c = 0; c < kCols; ++c) {
      uint8_t& a = CellAt(r, c)->attr;
      const bool inside = r >= top && r <= bottom && c >= left && c <= right;
      if (inside && (a & 0x07) != 0) {
        // In colour, 0x0E becomes 0xE8 and later 0x0E again. The foreground is then black, so
        // another call leaves the cell alone instead of inverting it twice.
        a = colourDisplay ? static_cast<uint8_t>(((a & 0x0F) << 4) | (a & 0x08))
                          : static_cast<uint8_t>((a & 0x08) | 0x70);
      } else if (!inside && (a & 0x07) == 0) {
        a = static_cast<uint8_t>((a >> 4) | (a & 0x08));
      }
    }
}

void Screen::SetCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 0, kRows - 1);
  cursorCol_ = std::clamp(col, 0, kCols - 1);
}

std::string Screen::RowText(int row) const {
  std::string s(kCols, ' ');
  for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(At(row, c).ch);
  return s;
}

}  // namespace cv
