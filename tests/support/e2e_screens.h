// Reading the headless screen output in tests: splitting it into screens of 25 rows and
// looking at cells by column (rows are UTF-8 on output, CP437 cells on screen).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace cv::test {

// One written screen: its 25 rows as written (UTF-8, trailing blanks removed).
using ScreenLines = std::vector<std::string>;

// Splits the output at the form-feed lines. A screen with other than 25 rows, or text
// after the last form-feed line, fails the current test.
std::vector<ScreenLines> SplitScreens(const std::string& output);

// A row as 80 CP437 cells (blank-padded); fails the test for text that is not CP437.
std::string RowCells(const ScreenLines& screen, int row);
// `count` cells of a row from `col`.
std::string CellsAt(const ScreenLines& screen, int row, int col, int count);
// The message inside the rule of row 23, without the rule and the blank on each side of
// the text; "" when the rule is bare.
std::string RuleMessage(const ScreenLines& screen);

// UTF-8 text to CP437 for expectations (fails the test when impossible).
std::string Cp437(std::string_view utf8);

}  // namespace cv::test
