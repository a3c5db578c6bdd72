/*
 * Checks the parts of an 80 by 25 text screen that surround a dialog's work area, and the key
 * handling tied to them. The tests draw through the dialog, then read characters and attributes
 * back from the screen buffer. Messages share row 23 with a rule, while prompts and questions use
 * row 24. Where input matters, keys are queued on the fake console before the call that reads
 * them, and its counters show what was read or refused.
 */
#include "ui/screen_frame.h"

#include <gtest/gtest.h>

#include "ui/dialog_fixture.h"

namespace cv::test {
namespace {

// GoogleTest builds a new fixture for each test, so screen contents, queued keys and beep counts
// carry over only between the cases of a loop inside one test.
class MiscTest : public DialogTest {};

struct PlacementCase {
  std::string text;
  int col;            // first column of the framed text
  std::string shown;  // what is written there in attribute 14
};

// Text is trimmed, framed by one blank on each side and placed at column 3 while it fits. 75
// characters make 77 cells, columns 3 to 79; each further character moves the start one column
// left, until 78 characters fill the row from column 0. Longer text loses its blanks and is cut to
// 80.
std::vector<PlacementCase> PlacementCases() {
  std::string t75(75, 'a'), t76(76, 'b'), t77(77, 'c'), t78(78, 'd'), t90(90, 'e');
  return {
      {"Hello", 3, " Hello "},        {"   Hello  ", 3, " Hello "}, {t75, 3, " " + t75 + " "},
      {t76, 2, " " + t76 + " "},      {t77, 1, " " + t77 + " "},    {t78, 0, " " + t78 + " "},
      {t90, 0, std::string(80, 'e')},
  };
}

TEST_F(MiscTest, MessageAndPromptPlacement) {
  for (const auto& c : PlacementCases()) {
    SCOPED_TRACE(c.text.size());
    // The longer text goes first so that leftovers beyond the new text would show up in the full
    // row comparison.
    ShowMessage(dialog, "something old that is longer than the new text, to be wiped");
    ShowMessage(dialog, c.text);
    std::string expected = Rule();
    expected.replace(c.col, c.shown.size(), c.shown);
    EXPECT_EQ(screen.RowText(23), expected);
    EXPECT_TRUE(AttrIs(23, c.col, static_cast<int>(c.shown.size()), attr::Bright));
    EXPECT_TRUE(AttrIs(23, 0, c.col, attr::Frame));
    // The framed text ends at column 79 at the latest.
    EXPECT_LE(c.col + static_cast<int>(c.shown.size()), 80);

    ShowPrompt(dialog, "an old prompt that is longer than the new one, to be wiped");
    ShowPrompt(dialog, c.text);
    std::string blankRow(80, ' ');
    blankRow.replace(c.col, c.shown.size(), c.shown);
    EXPECT_EQ(screen.RowText(24), blankRow);
    EXPECT_TRUE(AttrIs(24, c.col, static_cast<int>(c.shown.size()), attr::Bright));
  }
}

// Empty text gets no framing blanks, which would otherwise cut a gap into the rule, and the bright
// cells of the previous text must return to the frame attribute.
TEST_F(MiscTest, EmptyTextLeavesThePlainRuleAndABlankPromptRow) {
  ShowMessage(dialog, "Record added.");
  ShowMessage(dialog, "");
  EXPECT_EQ(screen.RowText(23), Rule());
  EXPECT_TRUE(AttrIs(23, 0, 80, attr::Frame));
  ShowPrompt(dialog, "To cancel, press Esc.");
  ShowPrompt(dialog, "");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_TRUE(AttrIs(24, 0, 80, attr::Frame));
}

TEST_F(MiscTest, DrawFrameCentresTheTitleBetweenRules) {
  screen.PutText(0x4F, 10, 10, "junk");
  DrawFrame(dialog, "CORVANTA");
  // An 8 character title leaves 72 free columns, so it starts at 36.
  EXPECT_EQ(Text(0, 36, 8), "CORVANTA");
  EXPECT_TRUE(AttrIs(0, 0, 80, attr::Frame));
  EXPECT_EQ(screen.RowText(1), Rule());
  EXPECT_EQ(screen.RowText(23), Rule());
  EXPECT_TRUE(AttrIs(24, 0, 80, attr::Frame));
  EXPECT_EQ(screen.RowText(10), std::string(80, ' '));
  EXPECT_TRUE(AttrIs(10, 0, 80, attr::Text));
}

struct ConfirmCase {
  std::vector<KeyCode> keys;
  bool answer;
  int beeps;
};

TEST_F(MiscTest, ConfirmAnswersEnterOrF10YesEscNoAndBeepsAtOtherKeys) {
  const std::vector<ConfirmCase> cases = {
      {{key::Enter}, true, 0},
      {{key::F10}, true, 0},
      {{key::Esc}, false, 0},
      {{key::Char('y'), key::Down, key::Tab, key::Enter}, true, 3},
      {{key::Char('n'), key::Esc}, false, 1},
  };
  const std::string question =
      "To remove this record, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.size());
    ShowMessage(dialog, "an old message");
    // The fake console keeps counting across cases, so the count must restart here.
    console.beeps = 0;
    for (KeyCode k : c.keys) console.Keys({k});
    EXPECT_EQ(Confirm(dialog, question), c.answer);
    EXPECT_EQ(console.beeps, c.beeps);
    EXPECT_EQ(console.keysLeft(), 0u);
    // Asking a question also removes the old message, leaving the bare rule.
    EXPECT_EQ(screen.RowText(23), Rule());
    EXPECT_EQ(Text(24, 3, question.size() + 2), " " + question + " ");
    EXPECT_EQ(screen.cursorRow(), 24);
    // The text starts at column 4, after the leading blank, so this is the cell of the closing
    // blank.
    EXPECT_EQ(screen.cursorCol(), static_cast<int>(question.size()) + 4);
  }
}

// With 78 characters the frame starts at column 0 and the text fills columns 1 to 78, so the
// closing blank, and the cursor, land on the last column.
TEST_F(MiscTest, ConfirmCursorStopsAtColumn79) {
  console.Keys({key::Enter});
  Confirm(dialog, std::string(78, 'q'));
  EXPECT_EQ(screen.cursorCol(), 79);
}

TEST_F(MiscTest, PageMarks) {
  struct Case {
    bool above, below;
    std::string text;
  };
  const std::vector<Case> cases = {
      {false, false, "       "},
      {false, true, "  Pg \x19 "},
      {true, false, "  Pg \x18 "},
      {true, true, "  Pg \x12 "},
  };
  for (const auto& c : cases) {
    ShowPageMarks(dialog, c.above, c.below);
    // The marks own columns 72 to 78; column 79 belongs to the busy mark.
    EXPECT_EQ(Text(0, 72, 7), c.text);
    EXPECT_TRUE(AttrIs(0, 72, 7, attr::Frame));
  }
  ShowPageMarks(dialog, true, false);
  PageMarks saved = SavePageMarks(dialog);
  ShowPageMarks(dialog, false, false);
  RestorePageMarks(dialog, saved);
  EXPECT_EQ(Text(0, 72, 7), "  Pg \x18 ");
  // Restoring must bring back the dialog's own record of the marks as well as the cells on the
  // screen.
  EXPECT_EQ(dialog.pageMarks, (PageMarks{true, false}));
}

TEST_F(MiscTest, LowerPanelCoversRows12To22AndPutsThemBack) {
  for (int r = 12; r <= 22; ++r) screen.PutText(0x1E, r, 0, "row content " + std::to_string(r));
  // A copy of the whole screen also reveals damage outside the panel's rows.
  Screen before = screen;
  ScreenRect saved;
  OpenLowerPanel(dialog, saved);
  EXPECT_EQ(screen.RowText(12), Rule());
  for (int r = 13; r <= 22; ++r) {
    EXPECT_EQ(screen.RowText(r), std::string(80, ' '));
    EXPECT_TRUE(AttrIs(r, 0, 80, attr::Text));
  }
  CloseLowerPanel(dialog, saved);
  for (int r = 0; r < 25; ++r) {
    // ASSERT stops at the first differing cell instead of reporting up to 2000 of them.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(screen.At(r, c), before.At(r, c)) << r << "," << c;
  }
}

TEST_F(MiscTest, BusyMark) {
  ShowBusyMark(dialog, true);
  EXPECT_EQ(screen.At(0, 79).ch, 7);
  EXPECT_EQ(screen.At(0, 79).attr, attr::Frame);
  ShowBusyMark(dialog, false);
  EXPECT_EQ(screen.At(0, 79).ch, ' ');
}

TEST_F(MiscTest, CancelRequestedTakesTheWaitingKey) {
  EXPECT_FALSE(CancelRequested(dialog));
  // With no key waiting the poll must return without a read, so that work in progress is not held
  // up.
  EXPECT_EQ(console.reads, 0);

  console.Keys({key::Char('a')});
  // A key other than Esc is consumed with a beep and the work goes on.
  EXPECT_FALSE(CancelRequested(dialog));
  EXPECT_EQ(console.beeps, 1);
  EXPECT_EQ(console.keysLeft(), 0u);

  console.Keys({key::Esc});
  EXPECT_TRUE(CancelRequested(dialog));
  EXPECT_EQ(Text(24, 3, 15), " (Please wait) ");
}

TEST_F(MiscTest, KeyReaderKeepsInsAndF1ToItself) {
  int helpShown = 0;
  dialog.keys.showHelp = [&] {
    EXPECT_TRUE(dialog.keys.helpActive);
    ++helpShown;
  };
  console.Keys({key::Ins, key::F1, key::Char('x')});
  EXPECT_EQ(dialog.GetKey(), key::Char('x'));
  EXPECT_TRUE(dialog.keys.insertToggle);
  EXPECT_EQ(helpShown, 1);
  EXPECT_FALSE(dialog.keys.helpActive);
  EXPECT_EQ(console.shapeAtRead, CursorBlock);
  // The cursor has its insert shape only while a key is awaited and is hidden again once the key
  // is returned.
  EXPECT_EQ(screen.cursorShape(), CursorHidden);

  // A second Ins flips the toggle back, which shows that it persists between GetKey calls.
  console.Keys({key::Ins, key::Enter});
  EXPECT_EQ(dialog.GetKey(), key::Enter);
  EXPECT_FALSE(dialog.keys.insertToggle);
  EXPECT_EQ(console.shapeAtRead, CursorNormal);
}

}  // namespace
}  // namespace cv::test
