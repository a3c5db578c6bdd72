// Adding, modifying and removing records end to end: corvanta --keys on files built by
// corvanta-make. After every run corvanta-dump --check is clean, every record's index terms
// are exactly those of its values, and RecordCount (2)(4) is the number of records.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "database/field_definitions.h"
#include "database/index_terms.h"
#include "database/record_index.h"
#include "platform/posixfs.h"
#include "screens/record_context.h"
#include "screens/word_wrap.h"
#include "store/page_format.h"
#include "store/store.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/file_view.h"
#include "support/record_reading.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// The tests drive the program with scripted keys, compare the screens it prints, and then mostly
// reopen app.db through FileView to see what was stored. The EntryE2E constructor builds the file
// from this definition, so the tests start with Ann Lee and Bob Ray, and a second Run in the same
// test continues with what the first one left on disk. Screen positions follow from the layout:
// line L is screen row L + 1 and column C is cell C - 1, so the Name field at 1,10 is read at row
// 2, cell 9.
const char kDefinition[] = R"([fields]
Name    text
City    text
Age     number
Notes   text

[layout 1]
text  1,1    "Name:"
field 1,10   Name   width=20
text  2,1    "City:"
field 2,10   City   width=20
text  3,1    "Age:"
field 3,10   Age    width=5
text  4,1    "Notes:"
field 4,10   Notes  width=10 height=3

[records]
Name,City,Age
Ann Lee,Rome,31
Bob Ray,Oslo,42
)";

// Keys follow the order of the [fields] list, counting from 1. Reordering that list means changing
// these too.
const FieldKey kName = KeyByte(1), kCity = KeyByte(2), kAge = KeyByte(3), kNotes = KeyByte(4);

class EntryE2E : public ::testing::Test {
 protected:
  // ASSERT_* cannot be used in a constructor, so a failed build is only recorded here and the test
  // body still runs.
  EntryE2E() {
    const ProcessResult r = MakeDatabase(dir, kDefinition);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // Runs the program on app.db with the keys; the file checks clean afterwards, its
  // indexes match its values and its count is its number of records.
  std::vector<ScreenLines> Run(const std::string& keys) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    FileView file(dir.path(), "app.db");
    EXPECT_TRUE(file.open());
    // EXPECT_TRUE above does not stop the function, so this condition keeps the reads below away
    // from a file that did not open.
    if (file.open()) {
      EXPECT_EQ(file.IndexProblems(), std::vector<std::string>{});
      EXPECT_EQ(file.Count(), file.Records().size());
    }
    return SplitScreens(last.out);
  }
  // Trims cells 30 to 49 of the top row, so a title is found wherever it stands between them. A
  // blank stretch gives an empty string.
  static std::string Title(const ScreenLines& s) {
    std::string t = CellsAt(s, 0, 30, 20);
    const size_t a = t.find_first_not_of(' ');
    const size_t b = t.find_last_not_of(' ');
    return a == std::string::npos ? "" : t.substr(a, b - a + 1);
  }
  // Reads 16 cells, not 15, because "1 Record" stands one column further right than the plural: it
  // fills cells 57 to 64, and a width of 15 would cut it to "1 Recor".
  static std::string Count(const ScreenLines& s) {
    std::string t = CellsAt(s, 0, 49, 16);
    const size_t a = t.find_first_not_of(' ');
    const size_t b = t.find_last_not_of(' ');
    return a == std::string::npos ? "" : t.substr(a, b - a + 1);
  }

  TempDir dir;
  ProcessResult last;
};

TEST_F(EntryE2E, AddShowsRecordAddedAndTheCountGoesUp) {
  const auto screens =
      Run("<F2>a<Enter><screen>Cid Moe<Tab>Lima<Tab>29<Tab><F10><screen>"
          "<Esc><screen>");
  // One more than the <screen> keys: the screen standing when the keys run out is printed as well.
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(Title(screens[0]), "Add");
  EXPECT_EQ(Count(screens[0]), "3 Records");  // the new record counts from the start
  // 0xFA is the code page 437 dot that marks empty places in an entry field, here the whole width
  // of 20.
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 20), std::string(20, '\xFA'));
  EXPECT_EQ(RuleMessage(screens[1]), "Record added.");
  EXPECT_EQ(Count(screens[1]), "4 Records");  // and the next one
  EXPECT_EQ(Title(screens[2]), "Browse");
  EXPECT_EQ(Count(screens[2]), "3 Records");  // the empty one was dropped
  EXPECT_EQ(CellsAt(screens[2], 2, 9, 7), "Cid Moe");

  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(file.Value(records[2], kName), "Cid Moe");
  EXPECT_EQ(file.Value(records[2], kCity), "Lima");
  EXPECT_EQ(file.Value(records[2], kAge), "29");
}

TEST_F(EntryE2E, ModifiedValueIsThereAfterReopening) {
  // Ctrl-Del empties the field before the new text is typed. Esc is pressed while still in City,
  // so this also covers storing a field that was not left with Tab.
  Run("<F2>m<Enter><Ctrl-Del>Ann Kay<Tab><Ctrl-Del>Pisa<Esc>");
  const auto screens = Run("<screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 20), "Ann Kay             ");
  EXPECT_EQ(CellsAt(screens[0], 3, 9, 20), "Pisa                ");
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  EXPECT_FALSE(file.s().StoreHas(1, KeyByte(2) + KeyByte(7)));  // no change set is left
}

TEST_F(EntryE2E, ModifyStepsOnWithPgDnAndF10) {
  // PgDn stores Al and steps to Bob Ray. F10 has no further record to step to, yet Bo must still
  // be stored.
  const auto screens =
      Run("<F2>m<Enter><screen><Ctrl-Del>Al<PgDn><screen><Ctrl-Del>Bo<F10>"
          "<screen><Esc>");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(Title(screens[0]), "Modify");
  EXPECT_EQ(CellsAt(screens[1], 2, 9, 7), "Bob Ray");
  EXPECT_EQ(RuleMessage(screens[2]), "This is the last page.");
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(file.Value(records[0], kName), "Al");
  EXPECT_EQ(file.Value(records[1], kName), "Bo");
}

TEST_F(EntryE2E, RemoveOneRecord) {
  // The first Enter takes the choice One record, the second answers the question. Browse then
  // shows the record after the removed one.
  const auto screens = Run("<F2>r<Enter><screen><Enter><screen><Enter><screen>");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[0][24].find("One record") != std::string::npos, true);
  EXPECT_EQ(Title(screens[0]), "Remove");
  // The cells are code page 437 bytes, so the UTF-8 literal with the Enter symbol has to be
  // converted before the search.
  EXPECT_EQ(RowCells(screens[1], 24)
                    .find(Cp437("To remove this record, press ◄──┘.  To cancel, "
                                "press Esc.")) != std::string::npos,
            true);
  EXPECT_EQ(RuleMessage(screens[2]), "Record removed.");
  EXPECT_EQ(Count(screens[2]), "1 Record");
  EXPECT_EQ(CellsAt(screens[2], 2, 9, 7), "Bob Ray");
}

TEST_F(EntryE2E, RemoveAllRecordsRestartsTheNumbering) {
  // Right moves to the choice for all records, which asks twice before removing. Dee is added
  // afterwards so that the key of a new record can be checked.
  const auto screens =
      Run("<F2>r<Enter><Right><Enter><screen><Enter><screen><Enter><screen>"
          "<F2>a<Enter>Dee<F10><Esc>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(RuleMessage(screens[2]), "There are no records.  To add records, select Add.");
  EXPECT_EQ(RowCells(screens[0], 24)
                    .find(Cp437("To remove ALL RECORDS IN THIS FILE, press ◄──┘."
                                "  To cancel, press Esc.")) != std::string::npos,
            true);
  EXPECT_EQ(RowCells(screens[1], 24)
                    .find(Cp437("To confirm the removal of ALL RECORDS, press "
                                "◄──┘.  To cancel, press Esc.")) != std::string::npos,
            true);
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], KeyByte(1));  // numbering started again
  EXPECT_EQ(file.Value(records[0], kName), "Dee");
}

TEST_F(EntryE2E, MultiLineTextWrapsAndEndsParagraphsWithTheMark) {
  // Three Tabs lead from Name to Notes, which is 10 wide. "hello world" has 11 characters, so it
  // wraps after the blank, and Enter ends the second line.
  const auto screens =
      Run("<F2>a<Enter>Eve<Tab><Tab><Tab>hello world<Enter>bye<screen><Tab>"
          "<F10><Esc><screen>");
  ASSERT_EQ(screens.size(), 3u);
  // The Add screen shows the mark and the dots of the empty places.
  EXPECT_EQ(CellsAt(screens[0], 5, 9, 10), "hello \xFA\xFA\xFA\xFA");
  EXPECT_EQ(CellsAt(screens[0], 6, 9, 10), "world\x11\xFA\xFA\xFA\xFA");
  EXPECT_EQ(CellsAt(screens[0], 7, 9, 10), "bye\xFA\xFA\xFA\xFA\xFA\xFA\xFA");
  // Browse shows neither.
  EXPECT_EQ(Title(screens[1]), "Browse");
  EXPECT_EQ(CellsAt(screens[1], 5, 9, 10), "hello     ");
  EXPECT_EQ(CellsAt(screens[1], 6, 9, 10), "world     ");
  EXPECT_EQ(CellsAt(screens[1], 7, 9, 10), "bye       ");

  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  ASSERT_EQ(records.size(), 3u);
  // The stored lines keep the blank at the wrap and the paragraph mark, though Browse shows no
  // mark.
  EXPECT_EQ(file.Lines(records[2], kNotes),
            (std::vector<std::string>{"hello ", "world\x11", "bye"}));
}

// Preset values written by corvanta-make (the group (17)(254), through [raw]) are copied
// into every new record: one that holds only them is added, and they are indexed.
TEST_F(EntryE2E, PresetsStoredByTheMakerFillEveryNewRecord) {
  // Builds app.db again in place of the constructor's file. The last key of the [raw] path, 2, is
  // the City field.
  const ProcessResult made = MakeDatabase(
      dir, std::string(kDefinition) + "[raw]\n(17)()\n(17)(254)()\n(17)(254)(2) = \"Oslo\"\n");
  ASSERT_EQ(made.status, 0) << made.err;
  // The first F10 comes with nothing typed, so that record holds only the preset.
  const auto screens = Run("<F2>a<Enter><screen><F10><screen>Cid<F10><Esc>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 3, 9, 6), "Oslo\xFA\xFA");
  EXPECT_EQ(RuleMessage(screens[1]), "Record added.");
  EXPECT_EQ(CellsAt(screens[1], 3, 9, 6), "Oslo\xFA\xFA");  // the next one starts with it too

  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  // Two original records, the preset-only one and Cid. The record begun after Cid also started
  // with Oslo, but Esc dropped it.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(file.Value(records[2], kName), "");
  EXPECT_EQ(file.Value(records[2], kCity), "Oslo");
  EXPECT_EQ(file.Value(records[3], kName), "Cid");
  EXPECT_EQ(file.Value(records[3], kCity), "Oslo");
}

TEST_F(EntryE2E, KeysRunningOutInTheMiddleOfAddingKeepTheRecord) {
  // Neither F10 nor Esc follows the typing, so the end of the keys alone has to store the record.
  // Run also checks its index terms and the count.
  Run("<F2>a<Enter>Fay");
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const auto records = file.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(file.Value(records[2], kName), "Fay");
}

}  // namespace
}  // namespace cv::test
