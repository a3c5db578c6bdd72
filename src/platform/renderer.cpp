#include "platform/renderer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace cv {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// DECSCUSR shapes: the PC cursor blinks, so the blinking forms.
constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";
constexpr const char* kUnderlineCursor = "\x1b[3 q";
constexpr const char* kBlockCursor = "\x1b[1 q";

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

std::string AttributeSgr(uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const bool brightBg = (attribute & 0x80) != 0;
  std::string s = "\x1b[";
  AppendNumber(s, (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]);
  s += ';';
  AppendNumber(s, (brightBg ? 100 : 40) + kAnsiColour[bg]);
  s += 'm';
  return s;
}

void Renderer::Invalidate() {
  valid_ = false;
  pen_ = -1;
  row_ = col_ = -1;
  shape_ = -1;
}

void Renderer::MoveTo(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
  row_ = row;
  col_ = col;
}

std::string Renderer::Render(const Screen& screen) {
  std::string out;
  if (!valid_) {
    // Clear with the terminal's own colours so that space outside 80x25 stays plain.
    out += "\x1b[0m\x1b[H\x1b[2J";
    pen_ = -1;
    row_ = col_ = 0;
  }
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      if (valid_ && cell == shown_.At(r, c)) continue;
      MoveTo(out, r, c);
      if (pen_ != cell.attr) {
        out += AttributeSgr(cell.attr);
        pen_ = cell.attr;
      }
      AppendUtf8(out, Cp437ToUnicode(cell.ch));
      // After the last column the terminal cursor waits to wrap: its place is unsure.
      if (c + 1 < Screen::kCols) {
        col_ = c + 1;
      } else {
        row_ = col_ = -1;
      }
    }
  }
  const CursorShape shape = screen.cursorShape();
  if (shape == CursorHidden) {
    if (shape_ != CursorHidden) out += kHideCursor;
  } else {
    MoveTo(out, screen.cursorRow(), screen.cursorCol());
    if (shape_ != shape) {
      if (shape_ == -1 || shape_ == CursorHidden) out += kShowCursor;
      if (cursorShapes_) out += shape == CursorBlock ? kBlockCursor : kUnderlineCursor;
    }
  }
  shape_ = shape;
  shown_ = screen;
  valid_ = true;
  return out;
}

namespace {

// Splits the text into lines of at most `width` characters at blanks; words longer than
// a line are cut.
std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    while (!word.empty()) {
      const size_t room =
          line.empty() ? width : (line.size() + 1 < width ? width - line.size() - 1 : 0);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        lines.emplace_back(word.substr(0, width));
        word.remove_prefix(width);
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::string EnlargeRequest(int cols, int rows) {
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  if (cols < 1 || rows < 1) return out;
  const std::string text =
      "Corvanta needs a screen of 80 columns by 25 rows. Please enlarge this "
      "window. It now has " +
      std::to_string(cols) + " columns and " + std::to_string(rows) + " rows.";
  const auto lines = WrapWords(text, static_cast<size_t>(cols));
  const int shown = std::min(rows, static_cast<int>(lines.size()));
  for (int i = 0; i < shown; ++i) {
    out += "\x1b[";
    AppendNumber(out, i + 1);
    out += ";1H";
    out += lines[i];
  }
  return out;
}

}  // namespace cv
