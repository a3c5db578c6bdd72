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
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, db}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), db));
    EXPECT_TRUE(IndexesMatch(dir.path(), db));
    return SplitScreens(r.out);
  }
  TempDir dir;
};

TEST_F(RecordCommandsE2E, UndoTwiceBringsTheChangedValueBack) {
  Make(std::string(kFields) + kRecords);
  const auto screens =
      Run("<F2>m<Enter><Tab><Ctrl-Del>3<F2>u<Enter><screen><F2>u<Enter><screen>"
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
      {"on the first record of an Add with none current", "", "<F2>a<Enter>Dee<Tab><Tab>3<Up>",
       "", "0"},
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

const char kIndexed[] = R"([fields]
Name    text
Qty     number
At      time
Net     number  formula="Qty * 2"

[layout 1]
field 1,10   Name   width=12
field 2,10   Qty    width=8
field 3,10   At     width=10
field 4,10   Net    width=8

[records]
Name,Qty,At
Ann,10,9:05am
Bob,9,12:30pm
Cy,100,13:15
Dee,,0:30
)";

TEST_F(RecordCommandsE2E, ShowIndexListsTheTermsInOrderAndTypesThePickedOne) {
  Make(kIndexed);
  // On a new record: Qty's index picked at its second term, then 5 typed.
  auto screens = Run("<F2>a<Enter><Tab><F2>s<Enter><screen><Down><Enter>5<Tab><screen>");
  for (const char* keys : {"<F2>m<Enter><Down><Down><Down><F2>s<Enter><screen><Enter><screen>",
                           "<F2>f<Enter><Down><Down><Down><F2>s<Enter><Enter><screen>"}) {
    std::vector<ScreenLines> more = Run(keys);
    more.pop_back();  // the screen the run ended on
    screens.insert(screens.end(), more.begin(), more.end());
  }
  ASSERT_GE(screens.size(), 6u);
  EXPECT_EQ(CellsAt(screens[0], 13, 0, 3), "Qty");
  EXPECT_EQ(CellsAt(screens[0], 14, 9, 5), "\xFE 9  ");
  EXPECT_EQ(CellsAt(screens[0], 15, 9, 5), "_ 10 ");
  EXPECT_EQ(CellsAt(screens[0], 16, 9, 5), "_ 100");
  EXPECT_NE(RowCells(screens[0], 24)
                .find(Cp437("To select an item, press ◄──┘.  To cancel, press Esc.")),
            std::string::npos);
  // The pick is typed and the cursor moved right once more: 5 lands one column past the 10.
  EXPECT_EQ(Cell(screens[1], 2), "10 5");
  EXPECT_EQ(Cell(screens[1], 4), "210");
  // A calculation field on Modify: the index is only shown, nothing typed.
  EXPECT_NE(RowCells(screens[3], 24).find("To return from viewing the index, press Esc."),
            std::string::npos);
  EXPECT_EQ(Cell(screens[4], 4), "20");
  EXPECT_EQ(CellsAt(screens[4], 15, 9, 1), " ");  // the panel is gone
  // On Find it is typed into the request.
  EXPECT_EQ(Cell(screens[5], 4), "18");
}

TEST_F(RecordCommandsE2E, TheCopyKeyInAListPutsTheEntryIntoTheFieldClipboard) {
  Make(kIndexed);
  // Ctrl-C (the ready-made "Copy to Clipboard", key 0x0105) on Cy in Name's index, the list
  // left with Esc, then Ctrl-P ("Paste from Clipboard") into Name of the new record.
  const auto screens =
      Run("<F2>a<Enter><F2>s<Enter><Down><Down><Ctrl-C><screen><Esc><Ctrl-P><Tab><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 16, 9, 4), "\xFE Cy");  // the list stays open on Cy
  EXPECT_EQ(Cell(screens[1], 1), "Cy");
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  EXPECT_NE(dump.out.find("(18)(5)(5) = \"Cy\""), std::string::npos) << dump.out;
}

TEST_F(RecordCommandsE2E, ALetterInATextIndexTakesTheNextTermOrTheNearestToTheLetter) {
  const struct {
    const char* letters;  // typed in the list of Name (Ann, Bob, Cy, Dee), from Ann
    const char* picked;
  } cases[] = {
      {"b", "Bob"},   // the next term begins with it
      {"c", "Cy"},    // the term at the letter
      {"a", "Ann"},   // the next is no A: the term at the letter again
      {"cb", "Bob"},  // from Cy, Dee is no B
      {"e", "Dee"},   // nothing from E on: the nearest before
  };
  Make(kIndexed);
  for (const auto& c : cases) {
    const auto screens =
        Run(std::string("<F2>a<Enter><F2>s<Enter>") + c.letters + "<Enter><Tab><screen>");
    ASSERT_GE(screens.size(), 1u);
    EXPECT_EQ(Cell(screens[0], 1), c.picked) << c.letters;
  }
}

TEST_F(RecordCommandsE2E, APickedTimeGetsTheMarkThatReadsItBackAsTheSameTime) {
  const struct {
    const char* downs;  // the terms in order: 00:30, 09:05, 12:30, 13:15
    const char* typed;
  } cases[] = {
      {"", "00:30:00"},
      {"<Down>", "09:05:00am"},
      {"<Down><Down>", "12:30:00pm"},
      {"<Down><Down><Down>", "13:15:00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string name = "time" + std::to_string(++n);
    Make(kIndexed, name);
    const auto screens = Run(
        std::string("<F2>a<Enter><Tab><Tab><F2>s<Enter>") + c.downs + "<Enter><Tab><screen>",
        name);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_EQ(Cell(screens[0], 3), c.typed);
    EXPECT_EQ(RuleMessage(screens[0]), "");
  }
}

TEST_F(RecordCommandsE2E, ShowIndexOfAFieldWithoutTermsSaysTheIndexIsEmpty) {
  Make(kFields);
  const auto screens = Run("<F2>a<Enter><F2>s<Enter><screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(RuleMessage(screens[0]), "The index for this field is empty.");
}

TEST_F(RecordCommandsE2E, PresetValuesGoIntoTheRecordBeingAddedAndEveryNewOne) {
  Make(kIndexed);
  const auto screens =
      Run("<F2>a<Enter>Zed<F2>p<Enter><screen><Tab>7<Esc><screen><F10><screen>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_NE(RowCells(screens[0], 0).find("Preset"), std::string::npos);
  EXPECT_EQ(RowCells(screens[0], 23),
            "Type the data you want entered in each new record.  To resume Adding, press Esc.");
  for (const ScreenLines& s : {screens[1], screens[2]}) {
    EXPECT_NE(RowCells(s, 0).find("Add"), std::string::npos);
    EXPECT_EQ(Cell(s, 2), "7");
    EXPECT_EQ(Cell(s, 4), "14");  // the calculation followed
  }
  EXPECT_EQ(Cell(screens[1], 1), "Zed");  // what was typed stays
  EXPECT_EQ(Cell(screens[2], 1), "");

  // Left without typing: the record being added is kept as it was.
  const auto kept = Run("<F2>a<Enter>Yo<Tab><Ctrl-Del>3<F2>p<Enter><Esc><Tab><screen>");
  ASSERT_GE(kept.size(), 1u);
  EXPECT_EQ(Cell(kept[0], 1), "Yo");
  EXPECT_EQ(Cell(kept[0], 2), "3");
  EXPECT_EQ(Cell(kept[0], 4), "6");

  // Cleared: new records start empty again.
  const auto cleared =
      Run("<F2>a<Enter><F2>p<Enter><F2>c<Enter><screen><Esc><Esc><F2>a<Enter><screen>");
  ASSERT_GE(cleared.size(), 2u);
  EXPECT_EQ(Cell(cleared[0], 2), "");
  EXPECT_EQ(Cell(cleared[1], 2), "");
}

}  // namespace
}  // namespace cv::test
