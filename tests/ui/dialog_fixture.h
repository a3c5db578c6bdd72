// A screen, a scripted console and a dialogue context for the ui tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "support/fake_console.h"
#include "ui/dialog.h"

namespace cv::test {

class DialogTest : public ::testing::Test {
 protected:
  // The characters of `count` cells of a row from `col`.
  std::string Text(int row, int col, int count) const { return screen.RowText(row).substr(col, count); }
  // True when `count` cells of a row from `col` all have the attribute.
  bool AttrIs(int row, int col, int count, uint8_t a) const {
    for (int c = col; c < col + count; ++c) {
      if (screen.At(row, c).attr != a) return false;
    }
    return true;
  }

  Screen screen;
  FakeConsole console;
  Dialog dialog{screen, console};
};

// 80 times the rule character.
inline std::string Rule() { return std::string(80, '\xC4'); }

}  // namespace cv::test
