// Record steps through the browsed set and the cursor over the layout: field steps, the
// grid limits, and the scrolling of the work area.
#include <gtest/gtest.h>

#include "screens/cursor_steps.h"
#include "screens/fake_plugs.h"
#include "screens/record_paint.h"
#include "screens/record_screen_fixture.h"
#include "screens/record_steps.h"

namespace cv::test {
namespace {

class StepTest : public RecordScreenTest {
 protected:
  StepTest() {
    name = Field("Name", FieldType::Text);
    Put(FieldItem(1, 1, 10, FieldType::Text, name));
  }
  std::string Shown() { return Cells(2, 0, 10); }
  FieldKey name;
};

TEST_F(StepTest, PagesThroughRecordsWithFirstAndLastPageMessages) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Record({{name, "Cid"}});
  Open();
  EXPECT_EQ(Shown(), "Ann       ");
  EXPECT_EQ(Cells(0, 72, 7), "  Pg \x19 ");

  const struct {
    KeyCode key;
    bool moved;
    std::string shown, message, marks;
  } steps[] = {
      {key::PgUp, false, "Ann       ", "This is the first page.", "  Pg \x19 "},
      {key::CtrlPgUp, false, "Ann       ", "This is the first page.", "  Pg \x19 "},
      {key::PgDn, true, "Bob       ", "", "  Pg \x12 "},
      {key::CtrlPgDn, true, "Cid       ", "", "  Pg \x18 "},
      {key::PgDn, false, "Cid       ", "This is the last page.", "  Pg \x18 "},
      {key::CtrlPgDn, false, "Cid       ", "This is the last page.", "  Pg \x18 "},
      {key::CtrlPgUp, true, "Ann       ", "", "  Pg \x19 "},
  };
  for (const auto& st : steps) {
    ShowMessage(dialog, "");
    EXPECT_EQ(RecordStepKey(rc, st.key), st.moved) << std::hex << st.key;
    EXPECT_EQ(Shown(), st.shown) << std::hex << st.key;
    EXPECT_EQ(Message(), st.message) << std::hex << st.key;
    EXPECT_EQ(Cells(0, 72, 7), st.marks) << std::hex << st.key;
  }
}

TEST_F(StepTest, AddScreenAnswersEveryStepWithHowToFinish) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Open();
  rc.state.screenMode = ScreenMode::Add;
  for (KeyCode k : {key::PgUp, key::PgDn, key::CtrlPgUp, key::CtrlPgDn}) {
    EXPECT_FALSE(RecordStepKey(rc, k));
    EXPECT_EQ(Message(), "To finish adding records and return to browsing, press Esc.");
  }
  EXPECT_EQ(Shown(), "Ann       ");
}

TEST_F(StepTest, EmptySetShowsTheNoRecordsMessage) {
  Open();
  EXPECT_EQ(Message(), "There are no records.  To add records, select Add.");
  EXPECT_EQ(dialog.helpTopic, help::NoRecords);
  for (KeyCode k : {key::PgUp, key::PgDn, key::CtrlPgUp, key::CtrlPgDn}) {
    ShowMessage(dialog, "");
    dialog.helpTopic = 0;
    EXPECT_FALSE(RecordStepKey(rc, k));
    EXPECT_EQ(Message(), "There are no records.  To add records, select Add.");
    EXPECT_EQ(dialog.helpTopic, help::NoRecords);
  }
}

TEST_F(StepTest, FoundSetIsBrowsedInsteadOfAllRecords) {
  Record({{name, "Ann"}});
  const RecordKey bob = Record({{name, "Bob"}});
  Record({{name, "Cid"}});
  const RecordKey dan = Record({{name, "Dan"}});
  s().StorePutEmpty(1, KeyByte(7) + bob);
  s().StorePutEmpty(1, KeyByte(7) + dan);
  Open();
  EXPECT_EQ(rc.state.browseSet, slots::FoundSet);
  EXPECT_EQ(rc.state.foundCount, 2u);
  EXPECT_EQ(Cells(0, 44, 20), "     2 Records found");
  EXPECT_EQ(Shown(), "Bob       ");
  EXPECT_TRUE(RecordStepKey(rc, key::PgDn));
  EXPECT_EQ(Shown(), "Dan       ");
  EXPECT_FALSE(RecordStepKey(rc, key::PgDn));
  EXPECT_EQ(rc.state.currentRecordKey, dan);
}

TEST_F(StepTest, ModifyStepHandsTheRecordLeftToItsHook) {
  const RecordKey ann = Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Open();
  std::vector<RecordKey> left;
  FakeScreens screens;
  screens.recordStepped = [&](RecordContext&, const RecordKey& r) { left.push_back(r); };
  rc.screens = &screens;
  rc.state.screenMode = ScreenMode::Modify;
  rc.state.cursorCol = 5;
  EXPECT_TRUE(RecordStepKey(rc, key::PgDn));
  EXPECT_EQ(left, std::vector<RecordKey>{ann});
  EXPECT_EQ(rc.state.cursorCol, 1);  // the start of the field
  EXPECT_FALSE(RecordStepKey(rc, key::PgDn));
  EXPECT_EQ(left.size(), 1u);
}

// A layout of several fields for the cursor steps:
//   line 1:  Name (col 1, w10)      City (col 20, w8, with display options)
//   line 3:  Notes (col 1, w12, 3 lines: 3..5)
//   line 7:  Total (summary, col 5, w6)
class CursorTest : public RecordScreenTest {
 protected:
  CursorTest() {
    name = Field("Name", FieldType::Text);
    city = Field("City", FieldType::Text);
    notes = Field("Notes", FieldType::Text);
    total = Field("Total", FieldType::Summary);
    Put(FieldItem(1, 1, 10, FieldType::Text, name));
    LayoutItem c = FieldItem(1, 20, 8, FieldType::Text, city);
    c.format = 0xC0 | 0x0F;  // left justified: display options
    Put(c);
    Text(2, 1, "Notes:");
    Put(FieldItem(3, 1, 12, FieldType::Text, notes, 3));
    Put(FieldItem(7, 5, 6, FieldType::Summary, total));
    rec = Record({{name, "Ann"}});
    Lines(rec, notes, {"first ", "second\x11"});
    Open();
  }
  std::pair<int, int> At() const { return {rc.state.cursorRow, rc.state.cursorCol}; }
  FieldKey name, city, notes, total;
  RecordKey rec;
};

TEST_F(CursorTest, FieldStepsByScreen) {
  using P = std::pair<int, int>;
  EXPECT_EQ(At(), P(1, 1));  // LoadBrowseLayout: the first field
  // Browse stops at every field item.
  CursorTab(rc);
  EXPECT_EQ(At(), P(1, 20));
  CursorTab(rc);
  EXPECT_EQ(At(), P(3, 1));
  CursorTab(rc);
  EXPECT_EQ(At(), P(7, 5));
  CursorTab(rc);
  EXPECT_EQ(At(), P(7, 5));  // the end: the cursor stays
  CursorLastField(rc);
  EXPECT_EQ(At(), P(7, 5));
  CursorBackTab(rc);
  EXPECT_EQ(At(), P(3, 1));

  // Modify skips items with display options and summaries.
  rc.state.screenMode = ScreenMode::Modify;
  CursorFirstField(rc);
  EXPECT_EQ(At(), P(1, 1));
  CursorTab(rc);
  EXPECT_EQ(At(), P(3, 1));
  CursorTab(rc);
  EXPECT_EQ(At(), P(3, 1));
  CursorLastField(rc);
  EXPECT_EQ(At(), P(3, 1));
  // Inside a multi-line item Tab and BkTab go to its first line first.
  rc.state.cursorRow = 5;
  rc.state.cursorCol = 4;
  CursorBackTab(rc);
  EXPECT_EQ(At(), P(3, 1));
  CursorBackTab(rc);
  EXPECT_EQ(At(), P(1, 1));
}

TEST_F(CursorTest, EnterStepsDownAndSaysWhenBelowTheLastField) {
  using P = std::pair<int, int>;
  CursorEnterStep(rc);
  EXPECT_EQ(At(), P(3, 1));
  const struct {
    ScreenMode mode;
    std::string message;
  } cases[] = {
      {ScreenMode::Browse, "This is the last line."},
      {ScreenMode::Find, "To find the matching records, press F10."},
      {ScreenMode::Add, "To add another record, press F10.  To stop adding, press Esc."},
      {ScreenMode::Modify,
       "To modify the next record, press F10.  To finish modifying, press Esc."},
      {ScreenMode::Remove, "This is the last line."},
      {ScreenMode::Preset, "This is the last line.  To return to the Add screen, press Esc."},
  };
  for (const auto& c : cases) {
    rc.state.screenMode = c.mode;
    rc.state.cursorRow = 7;
    rc.state.cursorCol = 5;
    ShowMessage(dialog, "");
    CursorEnterStep(rc);
    EXPECT_EQ(At(), P(7, 5));
    EXPECT_EQ(Message(), c.message);
  }
}

TEST_F(CursorTest, HomeAndEndInADataField) {
  using P = std::pair<int, int>;
  rc.state.cursorCol = 6;
  CursorFieldHome(rc);
  EXPECT_EQ(At(), P(1, 1));
  CursorFieldEnd(rc);
  EXPECT_EQ(At(), P(1, 4));  // just after "Ann"
  rc.state.cursorRow = 4;    // "second◄" on the item's second line
  CursorFieldEnd(rc);
  EXPECT_EQ(At(), P(4, 8));
  CursorItemEnd(rc);
  EXPECT_EQ(At(), P(5, 1));  // the last line, which is empty
  CursorItemStart(rc);
  EXPECT_EQ(At(), P(3, 1));
  // Not in a field: nothing.
  rc.state.cursorRow = 2;
  rc.state.cursorCol = 30;
  CursorFieldHome(rc);
  CursorFieldEnd(rc);
  EXPECT_EQ(At(), P(2, 30));
}

TEST_F(CursorTest, ArrowsStayInsideTheGrid) {
  using P = std::pair<int, int>;
  const struct {
    int row, col;
    KeyCode key;
    P after;
  } cases[] = {
      {1, 1, key::Up, {1, 1}},
      {1, 1, key::Left, {1, 1}},
      {65000, 240, key::Down, {65000, 240}},
      {65000, 240, key::Right, {65000, 240}},
      {10, 10, key::Down, {11, 10}},
      {10, 10, key::CtrlUp, {1, 10}},     // to the top row of the screen
      {1, 10, key::CtrlUp, {1, 10}},      // on it: 21 up, at most to row 1
      {10, 10, key::CtrlDown, {21, 10}},  // to the bottom row
      {21, 10, key::CtrlDown, {42, 10}},  // on it: 21 down
      {5, 10, key::CtrlRight, {5, 80}},   // to the right edge
      {5, 80, key::CtrlRight, {5, 160}},  // on it: 80 right
      {5, 200, key::CtrlRight, {5, 80}},  // scroll 0: the right edge is column 80
      {5, 10, key::CtrlLeft, {5, 1}},
  };
  for (const auto& c : cases) {
    rc.state.cursorRow = c.row;
    rc.state.cursorCol = c.col;
    EXPECT_TRUE(CursorArrowKey(rc, c.key));
    EXPECT_EQ(At(), c.after) << c.row << "," << c.col << " key " << std::hex << c.key;
  }
  EXPECT_FALSE(CursorArrowKey(rc, key::Tab));
}

TEST_F(CursorTest, WideLayoutScrollsSidewaysBy20Columns) {
  ScrollToCursor(rc, 1, 81);
  EXPECT_EQ(screen.layoutScrollCol, 20);
  EXPECT_EQ(screen.cursorCol(), 60);
  ScrollToCursor(rc, 1, 130);
  EXPECT_EQ(screen.layoutScrollCol, 60);
  EXPECT_EQ(screen.cursorCol(), 69);
  ScrollToCursor(rc, 1, 240);
  EXPECT_EQ(screen.layoutScrollCol, 160);
  EXPECT_EQ(screen.cursorCol(), 79);
  ScrollToCursor(rc, 1, 1);
  EXPECT_EQ(screen.layoutScrollCol, 0);
  EXPECT_EQ(screen.cursorCol(), 0);
  EXPECT_EQ(Cells(2, 0, 10), "Ann       ");
}

TEST_F(CursorTest, OneLinePastTheBottomScrollsAndPaintsOnlyTheNewRow) {
  // A mark that no painting would write: scrolling moves it, a repaint would clear it.
  screen.PutText(attr::Text, 10, 70, "X");
  ScrollToCursor(rc, 22, 1);
  EXPECT_EQ(screen.layoutScrollRow, 1);
  EXPECT_EQ(Cells(9, 70, 1), "X");
  EXPECT_EQ(Cells(2, 0, 6), "Notes:");  // layout line 2 now on row 2
  EXPECT_EQ(screen.cursorRow(), 22);
  // Far away: a full repaint.
  ScrollToCursor(rc, 200, 1);
  EXPECT_EQ(screen.layoutScrollRow, 179);
  EXPECT_EQ(Cells(9, 70, 1), " ");
  ScrollToCursor(rc, 3, 1);
  EXPECT_EQ(screen.layoutScrollRow, 2);
  EXPECT_EQ(Cells(2, 0, 12), "first       ");
}

}  // namespace
}  // namespace cv::test
