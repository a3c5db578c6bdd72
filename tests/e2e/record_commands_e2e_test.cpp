// The record commands that put a value back into a field, end to end: corvanta --keys on files
// built by corvanta-make. Undo swaps a field of the record being modified between its old and
// its changed value; Ditto copies it from the record just added or left changed. Either way
// the field's calculations follow, and the file's indexes match its values afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/file_view.h"

namespace cv::test {
namespace {

const char kFields[] = R"([fields]
Name    text
Qty     number
Price   number
Net     number  formula="Qty * Price"

[layout 1]
text  1,1    "Name:"
field 1,10   Name   width=12
field 2,10   Qty    width=8
field 3,10   Price  width=8
field 4,10   Net    width=8
)";

const char kRecords[] = R"(
[records]
Name,Qty,Price
Ann,1,10
Bob,2,5
)";

// The value column of layout line L (screen row L + 1), without the padding.
std::string Cell(const ScreenLines& s, int line) {
  std::string v = CellsAt(s, line + 1, 9, 12);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\xFA')) v.pop_back();
  return v;
}

class RecordCommandsE2E : public ::testing::Test {
 protected:
  void Make(const std::string& definition, const std::string& name = "app") {
    const ProcessResult r = MakeDatabase(dir, definition, name);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  std::vector<ScreenLines> Run(const std::string& keys, const std::string& name = "app") {
    const std::string db = name + ".db";
    const ProcessResult r = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, db}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), db));
    EXPECT_TRUE(IndexesMatch(dir.path(), db));
    return SplitScreens(r.out);
  }
  TempDir dir;
};

TEST_F(RecordCommandsE2E, UndoTwiceBringsTheChangedValueBack) {
  Make(std::string(kFields) + kRecords);
  const auto screens = Run("<F2>m<Enter><Tab><Ctrl-Del>3<F2>u<Enter><screen><F2>u<Enter><screen>"
                           "<Tab><F2>u<Enter><screen><Left><Left><Left><Up><Up><Left><F2>u<Enter>"
                           "<screen><Esc><screen>");
  ASSERT_GE(screens.size(), 5u);
  EXPECT_EQ(Cell(screens[0], 2), "1");
  EXPECT_EQ(Cell(screens[0], 4), "10");
  EXPECT_EQ(Cell(screens[1], 2), "3");
  EXPECT_EQ(Cell(screens[1], 4), "30");
  EXPECT_EQ(RuleMessage(screens[2]), "There is nothing to Undo.");
  EXPECT_EQ(RuleMessage(screens[3]),
            "Position the cursor within a modifiable field before selecting Undo.");
  EXPECT_EQ(Cell(screens[4], 2), "3");  // kept when Modify finished
  EXPECT_EQ(Cell(screens[4], 4), "30");

  // Undone once and left: the old value stays, and so does its index term.
  const auto undone = Run("<F2>m<Enter><Tab><Ctrl-Del>7<F2>u<Enter><Esc><screen>");
  ASSERT_GE(undone.size(), 1u);
  EXPECT_EQ(Cell(undone[0], 2), "3");
  EXPECT_EQ(Cell(undone[0], 4), "30");
}

TEST_F(RecordCommandsE2E, DittoCopiesTheFieldFromTheRecordJustAddedOrLeftChanged) {
  struct Case {
    const char* name;
    const char* records;
    const char* keys;  // ends with the cursor on Qty, Price typed, and Ditto
    std::string qty, net;
  };
  const Case cases[] = {
      {"after an added record", kRecords, "<F2>a<Enter>Cy<Tab>4<Tab>5<F10>Dee<Tab><Tab>3<Up>",
       "4", "12"},
      {"on the first record of an Add with none current", "",
       "<F2>a<Enter>Dee<Tab><Tab>3<Up>", "", "0"},
      {"after a modified record", kRecords,
       "<F2>m<Enter><Tab><Ctrl-Del>6<PgDn><Tab><Tab><Ctrl-Del>3<Up>", "6", "18"},
      {"after a record left unchanged", kRecords, "<F2>m<Enter><PgDn><Tab><Tab><Ctrl-Del>3<Up>",
       "2", "6"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "case" + std::to_string(++n);
    Make(std::string(kFields) + c.records, name);
    const auto screens = Run(std::string(c.keys) + "<F2>d<Enter><screen>", name);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_EQ(Cell(screens[0], 2), c.qty);
    EXPECT_EQ(Cell(screens[0], 3), "3");
    EXPECT_EQ(Cell(screens[0], 4), c.net);
  }
}

}  // namespace
}  // namespace cv::test
