// Sorting end to end: corvanta --keys on files built by corvanta-make: a sort order made on
// the Sort screen, Start sorting and PgDn in that order, the order and the sorted state
// after reopening, the screen's refusals and edits, "Unsort", Esc during a long sort, sort
// fields that are gone, and fields of linked files two links away; corvanta-dump --check
// after every run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text
State   text
Amount  number
Total   summary  total=Amount

[layout 1]
text  1,1    "Name:"
field 1,10   Name    width=10
field 2,10   State   width=2
field 3,10   Amount  width=6

[records]
Name,State,Amount
Ann,TX,5
Bob,CA,12
Cid,TX,7
Dee,CA,3
Eve,,9
)";

// From the Browse screen: the Sort screen, whose empty list goes straight to the picker
// (Name, State, Amount, Total); State ascending, Amount descending; Esc ends Add.
const std::string kStateThenAmountDown =
    "<F2>S<Enter><Down><Enter><Enter><Down><Down><Enter><Right><Enter><Esc>";
const std::string kStartSorting = "<F2><Enter>";

bool Sorted(const ScreenLines& s) { return CellsAt(s, 0, 66, 6) == "sorted"; }

// The rows of the sort order list (row 5 on, `width` cells), up to the first empty one.
std::vector<std::string> OrderList(const ScreenLines& s, int width = 20) {
  std::vector<std::string> rows;
  for (int row = 5; row <= 21; ++row) {
    const std::string text = CellsAt(s, row, 10, width);
    if (text == std::string(width, ' ')) break;
    rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return rows;
}

class SortE2E : public ::testing::Test {
 protected:
  void Build(const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<ScreenLines> Run(const std::string& keys) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    return SplitScreens(last.out);
  }
  static std::string Name(const ScreenLines& s) { return CellsAt(s, 2, 9, 3); }

  TempDir dir;
  ProcessResult last;
};

TEST_F(SortE2E, PgDnWalksTheSortOrderWhichStaysAfterReopening) {
  Build(kDefinition);
  std::string keys = kStateThenAmountDown + "<screen>" + kStartSorting + "<screen>";
  for (int i = 0; i < 5; ++i) keys += "<PgDn><screen>";
  const auto screens = Run(keys);
  ASSERT_EQ(screens.size(), 8u);
  EXPECT_EQ(OrderList(screens[0]),
            (std::vector<std::string>{Cp437("↑ State"), Cp437("↓ Amount")}));
  // The empty state first, then CA and TX, each by amount downwards.
  std::string walked;
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_TRUE(Sorted(screens[i])) << i;
    walked += Name(screens[i]) + " ";
  }
  EXPECT_EQ(walked, "Eve Bob Dee Cid Ann ");
  EXPECT_EQ(RuleMessage(screens[6]), "This is the last page.");
  EXPECT_EQ(Name(screens[6]), "Ann");

  const auto again = Run("<screen><Ctrl-PgDn><screen><PgUp><screen><F2>S<Enter><screen>");
  ASSERT_EQ(again.size(), 5u);
  EXPECT_TRUE(Sorted(again[0]));
  EXPECT_EQ(Name(again[0]), "Eve");
  EXPECT_EQ(Name(again[1]), "Ann");
  EXPECT_EQ(Name(again[2]), "Cid");
  EXPECT_EQ(CellsAt(again[3], 3, 10, 12), "  Sort Order");
  EXPECT_EQ(OrderList(again[3]),
            (std::vector<std::string>{Cp437("↑ State"), Cp437("↓ Amount")}));
}

TEST_F(SortE2E, AnOrderFromTheDefinitionSortsAtOnce) {
  Build(std::string(kDefinition) + "[sort]\nState\nAmount descending\n");
  const auto screens = Run("<F2>S<Enter><screen>" + kStartSorting + "<screen>");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(OrderList(screens[0]),
            (std::vector<std::string>{Cp437("↑ State"), Cp437("↓ Amount")}));
  EXPECT_TRUE(Sorted(screens[1]));
  EXPECT_EQ(Name(screens[1]), "Eve");
}

TEST_F(SortE2E, TheScreenRefusesAndEditsAsTold) {
  struct Case {
    std::string what;
    std::string keys;  // from the Browse screen; <screen> once where the case looks
    std::string message;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"the same field twice",
       "<F2>S<Enter><Enter><Enter><Enter><screen>",
       "This field is already in the sort order.  Choose another.",
       {Cp437("↑ Name")}},
      {"a summary field",
       "<F2>S<Enter><Down><Down><Down><Enter><screen>",
       "Cannot sort by a summary field.  Choose another field.",
       {}},
      {"Esc at the direction drops the field", "<F2>S<Enter><Enter><Esc><Esc><screen>", "", {}},
      {"remove the second of three",
       "<F2>S<Enter><Enter><Enter><Down><Enter><Enter><Down><Down><Enter><Enter><Esc>"
       "<Up><F2>M<Enter>R<Enter><screen>",
       "",
       {Cp437("↑ Name"), Cp437("↑ Amount")}},
      {"move the third to the first",
       "<F2>S<Enter><Enter><Enter><Down><Enter><Enter><Down><Down><Enter><Enter><Esc>"
       "<F2>M<Enter>M<Enter><Up><Up><Enter><screen>",
       "",
       {Cp437("↑ Amount"), Cp437("↑ Name"), Cp437("↑ State")}},
      {"change the direction",
       "<F2>S<Enter><Enter><Enter><Esc><F2>M<Enter>C<Enter><screen>",
       "",
       {Cp437("↓ Name")}},
      {"a new order", "<F2>S<Enter><Enter><Enter><Esc><F2>N<Enter><Esc><screen>", "", {}},
  };
  for (const Case& c : cases) {
    Build(kDefinition);
    const auto screens = Run(c.keys + "<Esc><Esc><Esc>");
    ASSERT_GE(screens.size(), 1u) << c.what;
    EXPECT_EQ(RuleMessage(screens[0]), c.message) << c.what;
    EXPECT_EQ(OrderList(screens[0]), c.order) << c.what;
  }
}

// The Browse screen's "Pg ↓" (five records, one a page) is not shown on the Sort screen, in
// its menus after the list, and comes back with the Browse screen.
TEST_F(SortE2E, TheSortScreenShowsNoPageMarksOfTheBrowseScreen) {
  Build(kDefinition);
  const auto screens =
      Run("<screen><F2>S<Enter><Enter><screen><Enter><Esc><F2><screen>"
          "<Esc><Esc><screen>");
  ASSERT_EQ(screens.size(), 5u);
  const auto marks = [](const ScreenLines& s) { return CellsAt(s, 0, 72, 7); };
  EXPECT_EQ(marks(screens[0]), Cp437("  Pg ↓ "));
  EXPECT_EQ(RowCells(screens[1], 24).substr(2, 15), Cp437("■ Ascending (↑)"));
  EXPECT_EQ(marks(screens[1]), std::string(7, ' '));
  EXPECT_EQ(RowCells(screens[2], 24).substr(2, 15), Cp437("■ Start sorting"));
  EXPECT_EQ(marks(screens[2]), std::string(7, ' '));
  EXPECT_EQ(marks(screens[3]), Cp437("  Pg ↓ "));
}

TEST_F(SortE2E, StartWithAnEmptyOrderGoesToAddAndUnsortLeavesUnsorted) {
  Build(kDefinition);
  const auto screens = Run("<F2>S<Enter><Esc><F2><Enter><screen><Esc><Esc><screen>");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(RowCells(screens[0], 24).substr(4, 20), "Sort by which field?");
  EXPECT_FALSE(Sorted(screens[1]));
  EXPECT_EQ(Name(screens[1]), "Ann");

  const auto sorted =
      Run(kStateThenAmountDown + kStartSorting + "<screen><F2>S<Enter><F2>U<Enter><screen>");
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_TRUE(Sorted(sorted[0]));
  EXPECT_FALSE(Sorted(sorted[1]));
  EXPECT_EQ(Name(sorted[1]), "Ann");
  // The order stays; the file opens unsorted.
  const auto again = Run("<screen><F2>S<Enter><screen>");
  ASSERT_EQ(again.size(), 3u);
  EXPECT_FALSE(Sorted(again[0]));
  EXPECT_EQ(OrderList(again[1]),
            (std::vector<std::string>{Cp437("↑ State"), Cp437("↓ Amount")}));
}

TEST_F(SortE2E, RemovingWhileSortedKeepsTheOrderOfTheOthers) {
  Build(kDefinition);
  // Bob (second in order) removed: Dee, the next in sort order, is shown.
  const auto screens = Run(kStateThenAmountDown + kStartSorting +
                           "<PgDn><F2>R<Enter><Enter><Enter><screen><PgUp><screen>"
                           "<Ctrl-PgDn><F2>R<Enter><Enter><Enter><screen>");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(RuleMessage(screens[0]), "Record removed.");
  EXPECT_EQ(Name(screens[0]), "Dee");
  EXPECT_TRUE(Sorted(screens[0]));
  EXPECT_EQ(Name(screens[1]), "Eve");
  // The last in order removed: the one before it.
  EXPECT_EQ(Name(screens[2]), "Cid");
  EXPECT_TRUE(Sorted(screens[2]));
  const auto again = Run("<screen><PgDn><screen><PgDn><screen>");
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(Name(again[0]) + Name(again[1]) + Name(again[2]), "EveDeeCid");
}

TEST_F(SortE2E, SubSummaryItemsTotalTheGroupOfTheRecordShown) {
  std::string definition = kDefinition;
  const std::string layoutEnd = "field 3,10   Amount  width=6\n";
  definition.replace(definition.find(layoutEnd), layoutEnd.size(),
                     layoutEnd +
                         "field 5,10   Total   width=6\npartition 1..3 body\n"
                         "partition 5..5 sub-summary sort=State\n");
  Build(definition);
  const auto screens = Run("<screen>" + kStateThenAmountDown + kStartSorting +
                           "<screen><PgDn><screen><Ctrl-PgDn><screen>");
  ASSERT_EQ(screens.size(), 5u);
  const auto total = [](const ScreenLines& s) { return CellsAt(s, 6, 9, 6); };
  EXPECT_EQ(total(screens[0]), std::string(6, ' '));  // unsorted: no group
  EXPECT_EQ(Name(screens[1]) + total(screens[1]), "Eve9     ");
  EXPECT_EQ(Name(screens[2]) + total(screens[2]), "Bob15    ");
  EXPECT_EQ(Name(screens[3]) + total(screens[3]), "Ann12    ");
}

TEST_F(SortE2E, EscDuringALongSortLeavesTheRecordsUnsorted) {
  std::string definition = R"([fields]
Name    text
Amount  number

[layout 1]
field 1,10   Name    width=10

[records]
Name,Amount
)";
  // More records than the sort goes through before it first reads the keyboard (a key typed
  // ahead of a short run is not a cancel): under a key script its poll clock counts readings,
  // so that point is the same however fast the machine runs.
  constexpr int kRecords = 300;
  for (int i = 0; i < kRecords; ++i)
    definition += "R" + std::to_string((i * 7919) % kRecords) + "," + std::to_string(i) + "\n";
  Build(definition);
  // Name ascending; the Esc right after Start sorting comes while the sort runs.
  const auto screens =
      Run("<F2>S<Enter><Enter><Enter><Esc>" + kStartSorting + "<Esc><screen><Esc><screen>");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(RuleMessage(screens[0]), "Sorting cancelled.  Records are unsorted.");
  EXPECT_EQ(CellsAt(screens[0], 0, 38, 4), "Sort");
  EXPECT_FALSE(Sorted(screens[1]));
  EXPECT_EQ(Name(screens[1]), "R0 ");
  const auto again = Run("<screen>");
  EXPECT_FALSE(Sorted(again[0]));
}

// A sort field whose field is no longer defined (its definition taken out of the key tree,
// the records and the order left) shows as "???" in the order's list; a sort goes by the
// values the records still hold.
TEST_F(SortE2E, ASortFieldThatIsNoLongerThereShowsAsQuestionMarks) {
  Build(std::string(kDefinition) + "\n[sort]\nState\nName descending\n");
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::string kept;
  for (size_t at = 0, end; at < dump.out.size(); at = end + 1) {
    end = dump.out.find('\n', at);
    if (end == std::string::npos) end = dump.out.size();
    const std::string line = dump.out.substr(at, end - at);
    if (line.rfind("(3)(5)(2)", 0) != 0) kept += line + "\n";  // State's definition
  }
  dir.WriteFile("gone.dump", kept);
  const ProcessResult made = RunProcess(BuiltProgram("corvanta-make"),
                                        {"--from-dump", "gone.dump", "gone.db"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::string keys = "<F2>S<Enter><screen>" + kStartSorting + "<screen>";
  for (int i = 1; i < 5; ++i) keys += "<PgDn><screen>";
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "gone.db"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto screens = SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_EQ(OrderList(screens[0]), (std::vector<std::string>{"\x18 ???", "\x19 Name"}));
  std::string walked;
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_TRUE(Sorted(screens[i])) << i;
    walked += Name(screens[i]) + " ";
  }
  EXPECT_EQ(walked, "Eve Dee Bob Cid Ann ");
}

// ---- sort fields of linked files: orders -> customer -> region ----

// The regions by branch, with a manager or (after losing that field) without. The managers
// run against the branches (North's is Zed), so a sort by the manager cannot pass for one by
// the branch.
std::string Regions(bool withManager) {
  return withManager ? "[fields]\nBranch text\nManager text\n\n"
                       "[records]\nBranch,Manager\nNorth,Zed\nSouth,Abe\n"
                     : "[fields]\nBranch text\n\n[records]\nBranch\nNorth\nSouth\n";
}

// The customers, linked to the regions by branch, with a Discount field or without it.
std::string Customers(bool withDiscount) {
  return std::string("[fields]\nCustNo number\nBranch text\nName text\n") +
         (withDiscount ? "Discount number\n" : "") +
         "\n[links]\nlink region.db on=Branch=Branch\n\n"
         "[records]\nCustNo,Branch,Name\n7,North,Ann\n7,South,Bob\n8,North,Dan\n";
}

const char kOrders[] = R"([fields]
CustNo  number
Branch  text

[links]
link customer.db on=CustNo=CustNo on=Branch=Branch

[layout 1]
field 1,10 CustNo width=5
field 2,10 Branch width=10

[records]
CustNo,Branch
7,North
9,East
7,South
8,North
)";

// From the Browse screen: Lookup into the customers, Lookup on into the regions, Manager,
// ascending; Esc ends Add.
const std::string kByRegionManager =
    "<F2>S<Enter><F2><Enter><F2><Enter><Down><Enter><Enter><Esc>";

class LinkedSortE2E : public ::testing::Test {
 protected:
  LinkedSortE2E() {
    Make("region", Regions(true));
    Make("customer", Customers(true));
    Make("orders", kOrders);
  }
  void Make(const std::string& name, const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition, name);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
  }
  std::vector<ScreenLines> Run(const std::string& keys) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "orders.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "orders.db"));
    return SplitScreens(r.out);
  }
  // Start sorting, then the four orders in the order PgDn walks them: number and branch.
  std::string SortAndWalk() {
    std::string keys = "<F2>S<Enter>" + kStartSorting + "<screen>";
    for (int i = 1; i < 4; ++i) keys += "<PgDn><screen>";
    const auto screens = Run(keys);
    EXPECT_EQ(screens.size(), 5u);  // and the last screen of the run
    std::string walked;
    for (size_t i = 0; i < 4 && i < screens.size(); ++i) {
      EXPECT_TRUE(Sorted(screens[i])) << i;
      walked += CellsAt(screens[i], 2, 9, 1) + CellsAt(screens[i], 3, 9, 1) + " ";
    }
    return walked;
  }

  TempDir dir;
};

TEST_F(LinkedSortE2E, AFieldTwoLinksAwaySortsTheRecordsAndKeepsItsName) {
  const auto made = Run(kByRegionManager + "<screen><Esc>");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(OrderList(made[0], 40),
            (std::vector<std::string>{Cp437("↑ Customer»Region»Manager")}));
  // Order 9 has no customer and sorts first; then Abe's South before Zed's North, and the
  // two orders of North in the order they were added.
  EXPECT_EQ(SortAndWalk(), "9E 7S 7N 8N ");
  const auto again = Run("<F2>S<Enter><screen><Esc>");
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(OrderList(again[0], 40),
            (std::vector<std::string>{Cp437("↑ Customer»Region»Manager")}));
  // corvanta-export sorts by the field named through both links as the screen does.
  const struct {
    std::vector<std::string> sorts;
    std::string rows;
  } batches[] = {
      {{"Customer.Region.Manager"}, "9,East\r\n7,South\r\n7,North\r\n8,North\r\n"},
      {{"customer.region.manager:desc", "CustNo:desc"},
       "8,North\r\n7,North\r\n7,South\r\n9,East\r\n"},
  };
  for (const auto& b : batches) {
    std::vector<std::string> args = {"orders.db", "--format", "csv"};
    for (const std::string& sort : b.sorts) args.insert(args.end(), {"--sort", sort});
    const ProcessResult r = RunProcess(BuiltProgram("corvanta-export"), args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CustNo,Branch\r\n" + b.rows) << b.sorts[0];
  }
}

// The lookup files lose the fields the sort order names (rebuilt without them; the other
// fields keep their keys). The order's list says which field is gone, and a sort by it goes
// on: every record has the same empty keys, so they come in the order they were added.
TEST_F(LinkedSortE2E, AFieldTheLookupFileNoLongerHasIsShownMissingAndSortsAsEmpty) {
  // Then Modify order, Add: the customers' Discount, descending.
  Run(kByRegionManager + "<F2>M<Enter>A<Enter><F2><Enter><Down><Down><Down><Enter>" +
      "<Right><Enter><Esc><Esc>");
  Make("region", Regions(false));
  Make("customer", Customers(false));
  const auto screens = Run("<F2>S<Enter><screen><Esc>");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(OrderList(screens[0], 40),
            (std::vector<std::string>{Cp437("↑ Customer»Region»<a missing field>"),
                                      Cp437("↓ Customer»<a missing field>")}));
  EXPECT_EQ(SortAndWalk(), "7N 9E 7S 8N ");
}

}  // namespace
}  // namespace cv::test
