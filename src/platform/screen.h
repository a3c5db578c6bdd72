// The text screen: 25 rows by 80 columns of cells (a CP437 character and an attribute
// byte), a cursor and its shape. Every screen operation of the program writes this array
// and nothing else; a backend (terminal or headless) shows it.
// Writes outside the screen are clipped silently: no operation ever touches memory outside
// the array, whatever its arguments.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

enum CursorShape : uint8_t { CursorHidden = 0, CursorNormal = 1, CursorBlock = 2 };

// Standard attributes of the shared screens.
namespace attr {
constexpr uint8_t Text = 3;        // cyan on black: work area, ordinary text
constexpr uint8_t Frame = 6;       // brown: rules, title row, bottom row, menu items
constexpr uint8_t Bright = 14;     // yellow: messages, prompts, selected item, product title
constexpr uint8_t Picture = 0x30;  // black on cyan: start-screen pictures
}  // namespace attr

// A saved rectangle: its corners and its cells row by row.
struct ScreenRect {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<Cell> cells;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  Screen();

  // Writes the characters of `text` (CP437) with one attribute.
  void PutCells(uint8_t attribute, int row, int col, std::string_view text);
  void PutText(uint8_t attribute, int row, int col, std::string_view text) {
    PutCells(attribute, row, col, text);
  }
  // Writes characters, leaving the attributes on screen.
  void PutChars(int row, int col, std::string_view text);
  // Sets `count` attributes, leaving the characters.
  void PutAttr(uint8_t attribute, int row, int col, int count);

  // Layout-coordinate variants: shifted by the layout scroll offsets and clipped to the
  // work area (rows 2 to 22, columns 0 to 79).
  void PutTextClipped(uint8_t attribute, int layoutRow, int layoutCol, std::string_view text);
  void PutCharsClipped(int layoutRow, int layoutCol, std::string_view text);
  void PutAttrClipped(uint8_t attribute, int layoutRow, int layoutCol, int count);

  void ClearRows(int firstRow, int lastRow, uint8_t attribute);
  // Scrolls the window by `lines`, blanking rows that come in; 0 lines blanks the window.
  void ScrollUp(int lines, int top, int left, int bottom, int right, uint8_t attribute);
  void ScrollDown(int lines, int top, int left, int bottom, int right, uint8_t attribute);

  void SaveRect(ScreenRect& rect, int top, int left, int bottom, int right) const;
  void RestoreRect(const ScreenRect& rect);
  // Shows a selection inside the work area (see the .cpp for the colour rule). The caller
  // skips the call while an arrow key is waiting.
  void InvertRect(int top, int left, int bottom, int right);

  void SetCursor(int row, int col);
  void GetCursor(int& row, int& col) const {
    row = cursorRow_;
    col = cursorCol_;
  }
  void SetCursorShape(CursorShape shape) { cursorShape_ = shape; }
  CursorShape cursorShape() const { return cursorShape_; }
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }

  const Cell& At(int row, int col) const { return cells_[row * kCols + col]; }
  // One row's characters as CP437 bytes, 80 of them.
  std::string RowText(int row) const;

  // Offsets of the layout coordinate system (set by the layout screens; 0 elsewhere).
  int layoutScrollRow = 0;
  int layoutScrollCol = 0;
  // Always a colour display on a terminal.
  bool colourDisplay = true;

 private:
  Cell* CellAt(int row, int col) { return &cells_[row * kCols + col]; }

  std::array<Cell, kRows * kCols> cells_{};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
  CursorShape cursorShape_ = CursorHidden;
};

}  // namespace cv
