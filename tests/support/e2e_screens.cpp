/*
 * Turns recorded console output into screens and lets tests look at cells by column. SplitScreens
 * leaves rows in UTF-8; RowCells converts one row through Cp437 to one byte per cell, and CellsAt
 * and RuleMessage build on that. Bad input is reported as a non-fatal test failure, and the caller
 * still gets a value back.
 */
#include "support/e2e_screens.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace cv::test {

std::vector<ScreenLines> SplitScreens(const std::string& output) {
  std::vector<ScreenLines> screens;
  ScreenLines current;
  size_t pos = 0;
  while (pos < output.size()) {
    const size_t end = output.find('\n', pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "screen output ends without a line end: " << output.substr(pos);
      break;
    }
    std::string line = output.substr(pos, end - pos);
    pos = end + 1;
    if (line == "\f") {
      EXPECT_EQ(current.size(), 25u) << "a screen of other than 25 rows";
      screens.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(std::move(line));
    }
  }
  EXPECT_TRUE(current.empty()) << "rows after the last form feed";
  return screens;
}

// Strips the rule characters from both ends, then one cell from each side of what is left: "──
// Saved ──" becomes " Saved ", then "Saved".
std::string RuleMessage(const ScreenLines& screen) {
  std::string row = RowCells(screen, 23);
  const size_t a = row.find_first_not_of('\xC4');
  if (a == std::string::npos) return "";
  const size_t b = row.find_last_not_of('\xC4');
  row = row.substr(a, b - a + 1);
  return row.substr(1, row.size() - 2);
}

std::string Cp437(std::string_view utf8) {
  size_t bad = 0;
  auto bytes = Utf8ToCp437(utf8, &bad);
  if (!bytes) {
    ADD_FAILURE() << "not CP437 at character " << bad << ": " << utf8;
    return {};
  }
  return *bytes;
}

std::string RowCells(const ScreenLines& screen, int row) {
  if (row < 0 || static_cast<size_t>(row) >= screen.size()) {
    ADD_FAILURE() << "no row " << row;
    return std::string(80, ' ');
  }
  std::string cells = Cp437(screen[row]);
  EXPECT_LE(cells.size(), 80u) << "row " << row;
  // Rows arrive without trailing blanks, so the padding keeps columns 0 to 79 valid for substr in
  // the callers.
  cells.resize(80, ' ');
  return cells;
}

std::string CellsAt(const ScreenLines& screen, int row, int col, int count) {
  return RowCells(screen, row).substr(col, count);
}

}  // namespace cv::test
