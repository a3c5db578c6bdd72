// A screen, a scripted console and a dialogue context for the ui tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/screen.h"
#include "support/fake_console.h"
#include "ui/dialog.h"
#include "ui/fake_macros.h"

namespace cv::test {

class DialogTest : public ::testing::Test {
 protected:
  // The characters of `count` cells of a row from `col`.
  std::string Text(int row, int col, int count) const {
    return screen.RowText(row).substr(col, count);
  }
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

// DialogTest for the reports: the macro player's StopMacros and the flush hook write to
// `hooks`, and every key read records the prompt and message rows, the help topic and a count.
class ReportDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    macros.stop = [&] { hooks += "stop;"; };
    dialog.keys.PlugMacros(macros);
    dialog.flushStore = [&] { hooks += "flush;"; };
    console.onRead = [&](const Screen& s) {
      promptRow = s.RowText(24);
      messageRow = s.RowText(23);
      topicAtRead = dialog.helpTopic;
      ++shown;
    };
  }

  std::string hooks;
  FakeMacros macros;
  std::string promptRow, messageRow;  // rows 24 and 23 at the last key read
  int topicAtRead = 0;
  int shown = 0;  // keys read
};

// 80 times the rule character.
inline std::string Rule() { return std::string(80, '\xC4'); }

}  // namespace cv::test
