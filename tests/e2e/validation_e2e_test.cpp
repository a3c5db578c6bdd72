// Validation rules end to end: corvanta --keys on files built by corvanta-make with rules. A
// broken rule is told and marked in the invalid-records set (20), which Find's "Invalid
// records" browses; Must Enter fields decide whether Add starts and whether a record is saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/file_view.h"

namespace cv::test {
namespace {

// The rules leave different marks in (20)(record)(field), as the tests below expect them: 01 for a
// unique clash, 02 for a value not in the list, 04 for one out of range, 08 for an empty
// must-enter field. A layout position line,column appears at screen row line + 1 and column - 1,
// both counted from 0, so Name at 1,10 is read at row 2, column 9.
const char kFields[] = R"([fields]
Name    text    unique
Colour  text    item=Red item=Green
Age     number  smallest=10 largest=20 must-enter

[layout 1]
text  1,1    "Name:"
field 1,10   Name   width=20
text  2,1    "Colour:"
field 2,10   Colour width=10
text  3,1    "Age:"
field 3,10   Age    width=5
)";

// Starts with a line break so that it can be appended to kFields or to further sections. Ann
// becomes record 1 and Bob record 2, the numbers the marks use.
const char kRecords[] = R"(
[records]
Name,Colour,Age
Ann,Red,12
Bob,Green,15
)";

// Each test gets its own fixture object and directory. Within a test, successive Run calls open
// the same app.db, so values and marks left by one run are there for the next.
class ValidationE2E : public ::testing::Test {
 protected:
  void Make(const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  // Every run must also leave a file that passes the check, even when its keys end on a refused
  // value. EXPECT is used because gtest's ASSERT macros need a function that returns void.
  std::vector<ScreenLines> Run(const std::string& keys) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    return SplitScreens(last.out);
  }
  // The lines of the dump under (20).
  std::string Marks() {
    const ProcessResult dump =
        RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
    std::string marks, line;
    for (size_t at = 0; at < dump.out.size();) {
      const size_t end = dump.out.find('\n', at);
      // On a last line without a line break, end is npos; the count is then huge and substr stops
      // at the end of the text.
      line = dump.out.substr(at, end - at);
      at = end == std::string::npos ? dump.out.size() : end + 1;
      // Keeps entries that hold a mark, such as "(20)(1)(2) = 02", and skips the empty set entries
      // such as (20)(1)() that only give the set its structure. No marks at all gives "".
      if (line.starts_with("(20)(") && line.find(" = ") != std::string::npos &&
          !line.ends_with("() = \"\""))
        marks += line + "\n";
    }
    return marks;
  }

  TempDir dir;
  ProcessResult last;
};

// "green" passes for the item Green, so the list ignores case, and 20 passes as the largest value,
// so the range includes its ends.
TEST_F(ValidationE2E, EachBrokenRuleIsToldAndTheValueMarked) {
  Make(std::string(kFields) + kRecords);
  // After a refusal the cursor stays in the field: Home and Ctrl-Del empty it.
  const auto screens =
      Run("<F2>m<Enter><Tab><Ctrl-Del>Blue<Tab><screen><Home><Ctrl-Del>green<Tab>"
          "<Ctrl-Del>9<Tab><screen><Home><Ctrl-Del>20<Esc>");
  // The keys ask for two screens; the run adds one after them.
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(RuleMessage(screens[0]),
            "This field is invalid.  Its value should be in the validation list.");
  EXPECT_EQ(RuleMessage(screens[1]),
            "This field is invalid.  Its value should be in the validation range.");
  EXPECT_NE(RowCells(screens[0], 24).find("Override"), std::string::npos);
  // PgDn goes to Bob, whose new name clashes with Ann although the case differs.
  const auto clash = Run("<F2>m<Enter><PgDn><Ctrl-Del>ANN<Tab><screen>");
  ASSERT_GE(clash.size(), 1u);
  EXPECT_EQ(RuleMessage(clash[0]), "This field is invalid.  Its value should be unique.");
  // Colour and Age were corrected; a Unique clash alone leaves no mark.
  EXPECT_EQ(Marks(), "");

  // The keys end with Blue still refused, so this time the mark stays: record 1, field 2.
  Run("<F2>m<Enter><Tab><Ctrl-Del>Blue<Tab>");
  EXPECT_EQ(Marks(), "(20)(1)(2) = 02\n");
}

// Age is left empty. The first F10 is refused with the message, the second adds the record as
// number 3 and marks its field 3.
TEST_F(ValidationE2E, MustEnterRefusesTheFirstSaveAndMarksTheSecond) {
  Make(std::string(kFields) + kRecords);
  const auto screens =
      Run("<F2>a<Enter>Cy<F10><screen><F10><screen><Esc>"
          "<F2>f<Enter><F2>i<Enter><screen><F2>m<Enter><screen>");
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(RuleMessage(screens[0]), "This field is invalid.  It should contain a value.");
  EXPECT_EQ(RuleMessage(screens[1]), "Record added.");
  EXPECT_EQ(RuleMessage(screens[2]),
            "Now browsing the invalid records.  To correct them, select Modify.");
  EXPECT_EQ(CellsAt(screens[2], 2, 9, 2), "Cy");
  EXPECT_EQ(RuleMessage(screens[3]), "There is 1 invalid field in this record.");
  EXPECT_EQ(Marks(), "(20)(3)(3) = 08\n");

  // A value given later clears the mark.
  Run("<F2>f<Enter><F2>i<Enter><F2>m<Enter><Tab><Tab>14<Esc>");
  EXPECT_EQ(Marks(), "");
}

TEST_F(ValidationE2E, RemovingOneOfTwoRecordsSharingAUniqueValueClearsTheOthersMark) {
  // The marks are written by [raw], as both names are there from the start. In this raw string
  // \x01 reaches the definition as four characters, to be read there and not by the C++ compiler.
  Make(std::string(kFields) + R"(
[records]
Name,Colour,Age
Ann,Red,12
ann,Green,15
Cid,Red,11

[raw]
(20)()
(20)(1)()
(20)(1)(1) = "\x01"
(20)(2)()
(20)(2)(1) = "\x01"
)");
  const auto screens = Run("<F2>r<Enter><Enter><Enter><screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(RuleMessage(screens[0]), "Record removed.");
  // Both marks must go: the removed record's own, and that of the other one, whose name is now
  // unique.
  EXPECT_EQ(Marks(), "");
}

TEST_F(ValidationE2E, ThePanelShowsTheRulesAndPutsTheChosenItemIntoTheField) {
  Make(std::string(kFields) + kRecords);
  const auto screens =
      Run("<F2>m<Enter><Tab><Ctrl-Del>Blue<Tab><F2>v<Enter><screen><Enter>"
          "<screen><Tab><Tab><F2>v<Enter><screen><Esc><screen>");
  ASSERT_GE(screens.size(), 4u);
  const ScreenLines& list = screens[0];
  EXPECT_EQ(CellsAt(list, 2, 46, 18), "Field Name: Colour");
  // Compared over the full width, so the blanks also prove that no Range or Must Enter heading is
  // shown for Colour.
  EXPECT_EQ(CellsAt(list, 4, 46, 31), "List                           ");
  EXPECT_EQ(CellsAt(list, 8, 44, 7), "\xFE Green");  // in the list's order, the first marked
  EXPECT_EQ(CellsAt(list, 9, 44, 5), "_ Red");
  EXPECT_EQ(CellsAt(list, 5, 42, 1), "\xBA");
  EXPECT_NE(RowCells(list, 24).find(Cp437("To select an item from the list, press ◄──┘.")),
            std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 3, 9, 6), "Green\xFA");
  EXPECT_EQ(CellsAt(screens[1], 4, 42, 1), " ");  // the panel is gone
  const ScreenLines& range = screens[2];
  EXPECT_EQ(CellsAt(range, 4, 46, 31), "      Range          Must Enter");
  EXPECT_EQ(CellsAt(range, 7, 46, 12), "Smallest: 10");
  EXPECT_EQ(CellsAt(range, 8, 46, 12), "Largest : 20");
  EXPECT_NE(RowCells(range, 24).find("To return from validation, press Esc."),
            std::string::npos);
  // Blue was refused and marked; choosing Green from the panel took the mark away.
  EXPECT_EQ(Marks(), "");
}

TEST_F(ValidationE2E, AListLongerThanThePanelScrollsAndItsLastItemCanBeChosen) {
  const std::string items =
      "item=Amber item=Beige item=Black item=Blue item=Brown item=Coral item=Cream item=Cyan "
      "item=Gold item=Green item=Grey item=Ivory item=Khaki item=Lime item=Navy item=Olive "
      "item=Pink item=Red";
  // The list's rows end at row 21: from row 8 they hold 14 of the 18 items, from row 11
  // (under a range) 11. Ctrl-End shows the last page.
  struct Case {
    const char* what;
    std::string rules;
    int top;
    const char* lastOnFirstPage;
    // The last page is a full one: of 18 items, 14 rows show items 5 to 18, from Brown, and 11
    // rows show items 8 to 18, from Cyan.
    const char* firstOnLastPage;
  } cases[] = {
      {"a list", items, 8, "_ Lime ", "_ Brown"},
      {"a list under a range", items + " smallest=A largest=Z", 11, "_ Grey ", "_ Cyan "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the previous file; -f gives status 0 on the first pass too, when
    // there is none.
    ASSERT_EQ(RunProcess("/bin/rm", {"-f", "app.db"}, dir.path()).status, 0);
    Make("[fields]\nColour text " + c.rules +
         "\n\n[layout 1]\nfield 1,1 Colour width=10\n\n[records]\nColour\nBlue\n");
    const auto screens =
        Run("<F2>m<Enter><F2>v<Enter><screen><Ctrl-End><screen><Enter><screen><F10>");
    ASSERT_GE(screens.size(), 3u);
    const ScreenLines& first = screens[0];
    // The choice starts on the first item, not on the field's present value Blue.
    EXPECT_EQ(CellsAt(first, c.top, 44, 32), "\xFE Amber                         ");
    EXPECT_EQ(CellsAt(first, 21, 44, 7), c.lastOnFirstPage);
    EXPECT_EQ(CellsAt(first, 22, 44, 7), "       ");
    EXPECT_NE(RowCells(first, 0).find(Cp437("Pg ↓")), std::string::npos);
    const ScreenLines& last = screens[1];
    EXPECT_EQ(CellsAt(last, c.top, 44, 7), c.firstOnLastPage);
    EXPECT_EQ(CellsAt(last, 21, 44, 5), "\xFE Red");
    EXPECT_NE(RowCells(last, 0).find(Cp437("Pg ↑")), std::string::npos);
    EXPECT_EQ(CellsAt(screens[2], 2, 0, 4), "Red\xFA");
    EXPECT_EQ(CellsAt(screens[2], 21, 42, 1), " ");  // the panel is gone
  }
}

// Unlike the refused clash in the first test, an overridden one is marked, and on both sides:
// Bob's record and Ann's, which was not edited. Find therefore gives 2 records.
TEST_F(ValidationE2E, OverrideKeepsTheValueAndMarksBothRecordsOfAUniqueClash) {
  Make(std::string(kFields) + kRecords);
  const auto screens =
      Run("<F2>m<Enter><PgDn><Ctrl-Del>ANN<Tab><F2>o<Enter><screen><Esc>"
          "<F2>f<Enter><F2>i<Enter><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(RuleMessage(screens[0]), "Validation overridden.");
  EXPECT_NE(RowCells(screens[1], 0).find("2 Records found"), std::string::npos);
  EXPECT_EQ(Marks(), "(20)(1)(1) = 01\n(20)(2)(1) = 01\n");
}

// A list or range rule concerns one value only, so just Ann's record is marked and found. The
// index check shows that the overridden value was indexed as well as stored.
TEST_F(ValidationE2E, AnOverriddenValueKeepsItsRecordForFindsInvalidRecords) {
  const struct {
    const char* keys;   // on the Modify screen of Ann, up to the broken value's Tab
    const char* marks;  // the mark names the rule broken
  } cases[] = {
      {"<Down><Down><Ctrl-Del>25<Tab>", "(20)(1)(3) = 04\n"},  // out of range
      {"<Down><Ctrl-Del>Blue<Tab>", "(20)(1)(2) = 02\n"},      // not in the list
  };
  for (const auto& c : cases) {
    Make(std::string(kFields) + kRecords);
    const auto screens = Run(std::string("<F2>m<Enter>") + c.keys +
                             "<F2>o<Enter><Esc><F2>f<Enter><F2>i<Enter><screen>");
    ASSERT_GE(screens.size(), 1u) << c.keys;
    EXPECT_NE(RowCells(screens[0], 0).find("1 Record found"), std::string::npos) << c.keys;
    EXPECT_EQ(CellsAt(screens[0], 2, 9, 3), "Ann") << c.keys;
    EXPECT_EQ(Marks(), c.marks) << c.keys;
    EXPECT_TRUE(IndexesMatch(dir.path(), "app.db")) << c.keys;
  }
}

TEST_F(ValidationE2E, APresetValueClashingUnderUniqueMarksBothUntilTheNewRecordIsDropped) {
  // The raw entry presets field 1 of a new record to "ann", so Add begins with a clash before
  // anything is typed.
  Make(std::string(kFields) + kRecords + R"(
[raw]
(17)()
(17)(254)()
(17)(254)(1) = "ann"
)");
  const auto screens = Run("<F2>a<Enter><screen><Esc><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(RuleMessage(screens[0]), "There is 1 invalid field in this record.");
  EXPECT_EQ(Marks(), "");  // the new record was dropped, and with it Ann's mark

  // The kept record is number 4 because the one dropped in the first run had taken 3, and numbers
  // are not used again.
  Run("<F2>a<Enter><Tab>Red<Tab>12<F10><Esc>");  // kept as record 4; the next one dropped
  EXPECT_EQ(Marks(), "(20)(1)(1) = 01\n(20)(4)(1) = 01\n");
}

// Layout 2 shows Name alone, so Age, the one must-enter field, cannot be filled in. Both commands
// are refused and the mode stays Browse.
TEST_F(ValidationE2E, AddAndModifyNeedEveryMustEnterFieldOnTheLayout) {
  Make(std::string(kFields) + R"(
[layout 2]
field 1,10   Name   width=20

[database]
current-layout 2
)" + kRecords);
  const auto screens = Run("<F2>a<Enter><screen><F2>m<Enter><screen>");
  ASSERT_GE(screens.size(), 2u);
  for (const ScreenLines& s : {screens[0], screens[1]}) {
    EXPECT_EQ(RuleMessage(s),
              "To add or modify, every field defined as \"Must Enter\" must be on the layout.");
    EXPECT_NE(RowCells(s, 0).find("Browse"), std::string::npos);
  }
}

}  // namespace
}  // namespace cv::test
