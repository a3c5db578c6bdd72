// Calculation and summary fields end to end: corvanta --keys on files built by corvanta-make.
// Typing recalculates a chain of calculations on the screen and in the indexes; summary
// items show their values over all and over found records, nothing in a sub-summary while
// unsorted, and "?" after Esc until the cache is dropped.
#include <gtest/gtest.h>

#include "store/page_format.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/file_view.h"

namespace cv::test {
namespace {

// Net, Tax and Gross form a chain over Qty and Price, in creation order.
const char kShop[] = R"([fields]
Name    text
Qty     number
Price   number
Net     number  formula="Qty * Price"
Tax     number  formula="Net / 10" round=2
Gross   number  formula="Net + Tax"
Notes   text
Total   summary total=Gross
Mean    summary average=Qty
Names   summary count=Name
Noted   summary count=Notes
Sum     summary total=Notes

[layout 1]
field 1,10  Name   width=12
field 2,10  Qty    width=8
field 3,10  Price  width=8
field 4,10  Net    width=8
field 5,10  Tax    width=8
field 6,10  Gross  width=8
field 8,10  Total  width=8
field 9,10  Mean   width=8
field 10,10 Names  width=8
field 11,10 Noted  width=8
field 12,10 Sum    width=8
field 14,10 Total  width=8
partition 1..12  body
partition 14..14 sub-summary sort=Name

[records]
Name,Qty,Price
Ann,1,10
Bob,2,5
Cy,,3
)";

// The value column of the rows of the layout: line L is screen row L + 1.
std::string Cell(const ScreenLines& s, int line) { return CellsAt(s, line + 1, 9, 8); }
std::string Padded(const std::string& v) { return v + std::string(8 - v.size(), ' '); }

class CalculationE2E : public ::testing::Test {
 protected:
  void Make(const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<ScreenLines> Run(const std::string& keys) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    EXPECT_TRUE(IndexesMatch(dir.path(), "app.db"));
    return SplitScreens(r.out);
  }
  TempDir dir;
};

TEST_F(CalculationE2E, TypingRecalculatesTheChainAndAFindSeesTheNewValues) {
  Make(kShop);
  // Modify Ann's Qty; look before and after leaving the record; then find Gross 44.
  const auto screens =
      Run("<F2>m<Enter><Tab><Ctrl-Del>4<Tab><screen><Esc><screen>"
          "<F2>f<Enter><Tab><Tab><Tab><Tab><Tab>44<F10><screen>");
  ASSERT_EQ(screens.size(), 4u);
  for (int s : {0, 1}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Cell(screens[s], 4), Padded("40"));
    EXPECT_EQ(Cell(screens[s], 5), Padded("4.00"));
    EXPECT_EQ(Cell(screens[s], 6), Padded("44"));
  }
  EXPECT_EQ(Cell(screens[1], 8), Padded("55"));  // 44 + 11 + 0: the total follows
  EXPECT_NE(RowCells(screens[2], 0).find("1 Record found"), std::string::npos);
  EXPECT_EQ(CellsAt(screens[2], 2, 9, 3), "Ann");

  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  const RecordKey ann = file.Records()[0];
  EXPECT_EQ(file.Value(ann, KeyByte(4)), "40");
  EXPECT_EQ(file.Value(ann, KeyByte(6)), "44");
}

// A file that lacks the dependency sets (made by another program) gets them when it is
// opened, and typing recalculates through them.
TEST_F(CalculationE2E, AFileWithoutTheDependencySetsGetsThemWhenOpened) {
  Make(kShop);
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string withoutSets;
  for (size_t at = 0, end; at < dump.out.size(); at = end + 1) {
    end = dump.out.find('\n', at);
    const std::string line = dump.out.substr(at, end - at);
    if (line.rfind("(15)", 0) != 0) withoutSets += line + "\n";
  }
  dir.WriteFile("app.dump", withoutSets);
  const ProcessResult made = RunProcess(BuiltProgram("corvanta-make"),
                                        {"--from-dump", "app.dump", "app.db"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;

  const auto screens = Run("<F2>m<Enter><Tab><Ctrl-Del>4<Tab><screen><Esc>");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(Cell(screens[0], 6), Padded("44"));
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  EXPECT_TRUE(file.s().StoreHas(1, KeyByte(15) + KeyByte(6) + KeyByte(2) + KeyByte(4)));
  EXPECT_TRUE(file.s().StoreHas(1, KeyByte(15) + KeyByte(9) + KeyByte(6) + KeyByte(8)));
}

TEST_F(CalculationE2E, AddCalculatesTheNewRecord) {
  Make(kShop);
  const auto screens = Run("<F2>a<Enter>Dee<Tab>3<Tab>7<Tab><screen><F10><Esc><screen>");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(Cell(screens[0], 6), Padded("23.1"));  // shown while typing
  EXPECT_EQ(Cell(screens[0], 8), Padded(""));      // a summary is blank on Add
  EXPECT_EQ(Cell(screens[1], 6), Padded("23.1"));
  EXPECT_EQ(Cell(screens[1], 8), Padded("45.1"));
  FileView file(dir.path(), "app.db");
  ASSERT_TRUE(file.open());
  ASSERT_EQ(file.Records().size(), 4u);
  EXPECT_EQ(file.Value(file.Records()[3], KeyByte(5)), "2.10");
}

TEST_F(CalculationE2E, SummariesOverAllAndOverFoundRecords) {
  Make(kShop);
  const auto screens = Run("<screen><F2>f<Enter>Bob<F10><screen>");
  ASSERT_EQ(screens.size(), 3u);
  struct Row {
    int line;
    const char* all;
    const char* found;
  };
  const std::vector<Row> rows = {
      {8, "22", "11"},  // Total of Gross
      {9, "1.5", "2"},  // Average of 1, 2 and an empty Qty
      {10, "3", "1"},   // Count of Name, a text field
      {11, "0", "0"},   // Count of a field without values
      {12, "", ""},     // Total of a field without values
      {14, "", ""},     // a sub-summary while unsorted
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(Cell(screens[0], r.line), Padded(r.all));
    EXPECT_EQ(Cell(screens[1], r.line), Padded(r.found));
  }
}

// 1500 records of Qty 1 and one Total: a walk long enough to read the keyboard.
std::string LongFile() {
  std::string def =
      "[fields]\nQty number\nTotal summary total=Qty\n[layout 1]\n"
      "field 1,10 Qty width=8\nfield 3,10 Total width=8\n[records]\nQty\n";
  for (int i = 0; i < 1500; ++i) def += "1\n";
  return def;
}

TEST_F(CalculationE2E, EscDuringASummaryShowsQuestionMarksUntilTheCacheIsDropped) {
  Make(LongFile());
  // The first screen is written while the walk reads the Esc; Add and Esc drop the cache.
  const auto screens = Run("<screen><Esc><screen><PgDn><screen><F2>a<Enter><Esc>");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_NE(
      RowCells(screens[0], 24).find("(Please wait)    To cancel summarization, press Esc."),
      std::string::npos);
  // "?" reads as no number: the item's number format fills its width with it.
  EXPECT_EQ(Cell(screens[1], 3), std::string(8, '?'));
  EXPECT_EQ(Cell(screens[2], 3), std::string(8, '?'));  // the next record keeps it
  EXPECT_EQ(Cell(screens[3], 3), Padded("1500"));

  // Left with "?" cached, the file computes the total again when it is opened next.
  EXPECT_EQ(Cell(Run("<Esc>").back(), 3), std::string(8, '?'));
  EXPECT_EQ(Cell(Run("").back(), 3), Padded("1500"));
}

}  // namespace
}  // namespace cv::test
