// Links end to end: corvanta --keys on an orders file linked to a customer file by a pair of
// fields. Lookup items show the matching customer, follow a changed trigger at once, and are
// empty without a match; a formula over a lookup field is computed from it; a lookup file that
// is missing or of another version is asked about once and the orders file works without it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char* const kCustomer = kCustomerLookupDefinition;

const char kOrders[] = R"([fields]
CustNo    number
Branch    text
Amount    number
Net       number  formula="Amount - Amount * Customer.Discount / 100"

[links]
link customer.db on=CustNo=CustNo on=Branch=Branch

[layout 1]
field 1,10 CustNo width=5
field 2,10 Branch width=10
field 3,10 Amount width=8
field 4,10 Customer.Name width=20
field 5,10 Net width=10

[records]
CustNo,Branch,Amount
7,south,100
8,South,50
)";

class LinksE2E : public ::testing::Test {
 protected:
  LinksE2E() {
    for (const auto& [name, def] : {std::pair{"customer", kCustomer}, {"orders", kOrders}}) {
      const ProcessResult r = MakeDatabase(dir, def, name);
      EXPECT_EQ(r.status, 0) << r.err << r.out;
    }
  }
  std::vector<ScreenLines> Run(const std::string& keys) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "orders.db"}, dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "orders.db"));
    return SplitScreens(last.out);
  }
  static std::string Cells(const ScreenLines& s, int row) { return CellsAt(s, row, 9, 20); }
  static std::string Trimmed(std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\xFA')) t.pop_back();
    return t;
  }

  TempDir dir;
  ProcessResult last;
};

TEST_F(LinksE2E, LookupItemsShowTheRecordMatchingBothFields) {
  const auto screens = Run("<screen><PgDn><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(Trimmed(Cells(screens[0], 5)), "Bob");  // 7 and South (written "south")
  EXPECT_EQ(Trimmed(Cells(screens[0], 6)), "80");   // 100 less Bob's 20 %
  EXPECT_EQ(Trimmed(Cells(screens[1], 5)), "");     // 8 and South: no customer
  EXPECT_EQ(Trimmed(Cells(screens[1], 6)), "50");
}

TEST_F(LinksE2E, ALookupItemFollowsAChangedTriggerAtOnce) {
  const auto screens =
      Run("<F2>m<Enter><Tab><Ctrl-Del>North<Tab><screen><BkTab><Home><Ctrl-Del><Tab><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(Trimmed(Cells(screens[0], 5)), "Ann");
  EXPECT_EQ(Trimmed(Cells(screens[0], 6)), "90");
  EXPECT_EQ(Trimmed(Cells(screens[1], 5)), "");  // an empty trigger matches nothing
}

TEST_F(LinksE2E, ReachingALookupItemThatMatchesNothingSaysSo) {
  const auto screens =
      Run("<F2>a<Enter>9<Tab>North<Tab>5<Tab><screen><Esc>"
          "<F2>a<Enter>7<Tab><Tab>5<Tab><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(RuleMessage(screens[0]), "No records match.");
  EXPECT_EQ(RuleMessage(screens[1]), "");  // an empty trigger matches nothing, unsaid
}

TEST_F(LinksE2E, TheSortScreenSortsByAFieldOfTheLinkedFile) {
  // Sort: F2 in the field picker, "Lookup", the customer's Name, ascending; then sort.
  const auto screens =
      Run("<F2>S<Enter><F2><Enter><screen><Down><Down><Enter><Enter><screen>"
          "<Esc><F2><Enter><screen><PgDn><screen>");
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(CellsAt(screens[0], 15, 10, 4), "Name");  // the lookup file's fields
  EXPECT_EQ(CellsAt(screens[1], 5, 12, 13), Cp437("Customer»Name"));
  EXPECT_EQ(Trimmed(Cells(screens[2], 2)), "8");  // no customer: an empty key sorts first
  EXPECT_EQ(Trimmed(Cells(screens[3], 5)), "Bob");
}

TEST_F(LinksE2E, TheFieldPickerGoesBackToTheBaseFileAndALinkedSortFieldKeepsItsName) {
  // Lookup, F2 there (menu 58), "Return to base file"; Lookup again and the customer's Name,
  // ascending; the same field again is refused; after reopening, the list names it.
  const auto screens =
      Run("<F2>S<Enter><F2><Enter><F2><screen><Right><Enter><screen>"
          "<F2><Enter><Down><Down><Enter><Enter><F2><Enter><Down><Down><Enter>"
          "<screen><Esc><Esc><Esc>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(Trimmed(RowCells(screens[0], 24)), Cp437("  ■ Lookup  _ Return to base file"));
  EXPECT_EQ(CellsAt(screens[1], 15, 10, 6), "Amount");  // the base file's fields again
  EXPECT_EQ(RuleMessage(screens[2]),
            "This field is already in the sort order.  Choose another.");
  const auto again = Run("<F2>S<Enter><screen><Esc>");
  ASSERT_GE(again.size(), 1u);
  EXPECT_EQ(CellsAt(again[0], 5, 12, 13), Cp437("Customer»Name"));
}

// Two links to the customer file: the field picker's Lookup asks which one, listing their
// names, and the sort follows the link chosen (the second matches by CustNo alone: order 7 to
// Ann, order 8 to Dan; through the first, order 8 matches nobody and would sort first).
TEST_F(LinksE2E, TheFieldPickerAsksWhichLinkWhenThereAreSeveral) {
  const char orders[] = R"([fields]
CustNo    number
Branch    text

[links]
link customer.db on=CustNo=CustNo on=Branch=Branch
link customer.db on=CustNo=CustNo

[layout 1]
field 1,10 CustNo width=5

[records]
CustNo,Branch
8,South
7,south
)";
  ASSERT_EQ(MakeDatabase(dir, orders, "twice").status, 0);
  const ProcessResult r = RunProcess(
      BuiltProgram("corvanta"),
      {"--keys",
       "<F2>S<Enter><F2><Enter><screen><Down><Enter><Down><Down><Enter><Enter><screen>"
       "<Esc><F2><Enter><screen><PgDn><screen>",
       "twice.db"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ChecksClean(dir.path(), "twice.db"));
  const auto screens = SplitScreens(r.out);
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(RuleMessage(screens[0]), "");
  EXPECT_EQ(Trimmed(RowCells(screens[0], 24)),
            Cp437("    To select a link to a lookup file, press ◄──┘.  To cancel, press Esc."));
  EXPECT_EQ(Trimmed(CellsAt(screens[0], 13, 8, 20)), Cp437("■ Customer"));
  EXPECT_EQ(Trimmed(CellsAt(screens[0], 14, 8, 20)), "_ Customer #2");
  EXPECT_EQ(CellsAt(screens[1], 5, 12, 16), Cp437("Customer #2»Name"));
  EXPECT_EQ(Trimmed(CellsAt(screens[2], 2, 9, 5)), "7");
  EXPECT_EQ(Trimmed(CellsAt(screens[3], 2, 9, 5)), "8");
}

TEST_F(LinksE2E, AMissingLookupFileIsAskedAboutOnceAndEscLeavesItsItemsEmpty) {
  dir.MakeDir("other");
  ASSERT_EQ(RunProcess("/bin/mv", {"customer.db", "other/customer.db"}, dir.path()).status, 0);
  const auto screens =
      Run("<screen><Esc><screen><PgDn><F2>m<Enter><Tab><Tab><Ctrl-Del>60<Esc>"
          "<screen>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(RowCells(screens[0], 17).substr(27, 13), "Lookup file: ");
  EXPECT_EQ(
      RuleMessage(screens[0]),
      std::string(
          "This lookup file was not found.  Correct and retry, or press Esc to ignore it."));
  EXPECT_EQ(Trimmed(Cells(screens[1], 5)), "");
  EXPECT_EQ(Trimmed(Cells(screens[1], 6)), "100");
  EXPECT_EQ(Trimmed(Cells(screens[2], 4)), "60");  // the orders file takes changes
  EXPECT_EQ(last.err.find("beeps: 1"), 0u) << last.err;

  // A corrected place is tried and kept for the next opens.
  auto fixed = Run("<Home><Ctrl-Del>other/customer.db<Enter><screen>");
  ASSERT_GE(fixed.size(), 1u);
  EXPECT_EQ(Trimmed(Cells(fixed[0], 5)), "Bob");
  fixed = Run("<screen>");
  ASSERT_GE(fixed.size(), 1u);
  EXPECT_EQ(Trimmed(Cells(fixed[0], 5)), "Bob");
  EXPECT_EQ(RuleMessage(fixed[0]), "");
}

TEST_F(LinksE2E, ALookupFileOfAnotherVersionIsToldAndTheBaseFileWorks) {
  const ProcessResult old = MakeDatabase(
      dir, std::string(kCustomer) + "\n[raw]\n(2)()\n(2)(5) = \"3.00\"\n", "customer");
  ASSERT_EQ(old.status, 0) << old.err << old.out;
  const auto screens = Run("<screen><Esc><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(RuleMessage(screens[0]).substr(0, 38), "This file was made by an old version. ");
  EXPECT_EQ(Trimmed(Cells(screens[1], 5)), "");
  EXPECT_EQ(Trimmed(Cells(screens[1], 4)), "100");
}

TEST_F(LinksE2E, ADamagedLookupFileIsReportedOnceAndTheOrdersFileKeepsWorking) {
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("customer.db", bytes));
  ASSERT_GE(bytes.size(), 1024u);
  for (size_t i = 512 + 100; i < 512 + 300; ++i) bytes[i] = '\xEE';  // the records' page
  dir.WriteFile("customer.db", bytes);
  // The program ends with status 1 after a damage report, and names the check to run.
  auto damaged = [&](const std::string& keys) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "orders.db"}, dir.path());
    EXPECT_EQ(last.status, 1) << last.err;
    EXPECT_NE(last.err.find("reported damaged"), std::string::npos) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "orders.db"));
    return SplitScreens(last.out);
  };
  const auto screens = damaged(
      "<screen><Esc><screen><PgDn><F2>m<Enter><Tab><Tab><Ctrl-Del>60<Esc>"
      "<screen>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_NE(RowCells(screens[0], 24).find("The file is damaged."), std::string::npos);
  EXPECT_NE(RowCells(screens[1], 24).find("Find"), std::string::npos);  // Browse, told once
  EXPECT_EQ(Trimmed(Cells(screens[1], 5)), "");
  EXPECT_EQ(Trimmed(Cells(screens[2], 4)), "60");
  const auto again = damaged("<Esc><PgDn><screen>");  // asked again in a new session
  ASSERT_GE(again.size(), 1u);
  EXPECT_EQ(Trimmed(Cells(again[0], 4)), "60");  // kept in the orders file
}

// The demo's orders file, built next to the demo's customers, shows each order's customer and
// the credit the order leaves.
TEST(DemoOrders, ShowTheirCustomersAndTheCreditLeft) {
  TempDir dir;
  ASSERT_EQ(MakeDemo(dir).status, 0);
  std::ifstream in(std::string(CORVANTA_SOURCE_DIR) + "/examples/orders.def");
  ASSERT_TRUE(in.good());
  const std::string orders{std::istreambuf_iterator<char>(in),
                           std::istreambuf_iterator<char>()};
  const ProcessResult made = MakeDatabase(dir, orders, "orders");
  ASSERT_EQ(made.status, 0) << made.err << made.out;
  const ProcessResult run =
      RunProcess(BuiltProgram("corvanta"), {"--keys", "<screen>", "orders.db"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto screens = SplitScreens(run.out);
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(CellsAt(screens[0], 7, 16, 15), "Fairview Travel");  // Anna Wright's company
  EXPECT_EQ(CellsAt(screens[0], 15, 16, 7), "3809.76");          // 10000 less 6190.24
  EXPECT_EQ(CellsAt(screens[0], 16, 16, 7), "3639.76");          // less this order's 170.00
}

// ---- summary fields of a lookup file: over the lookup records matching the record ----

const char kSales[] = R"([fields]
Client  number
Amount  number
Spent   summary total=Amount
Sales   summary count=Amount

[layout 1]
field 1,1 Client width=5

[records]
Client,Amount
1,10
2,7
1,15.5
1,
)";

const char kClients[] = R"([fields]
Client  number
Name    text

[links]
link sales.db on=Client=Client

[layout 1]
field 1,1  Name        width=5 attr=3
field 1,7  Sales.Spent width=6 attr=3
field 1,14 Sales.Sales width=3 attr=3
partition 1 body

[records]
Client,Name
1,Ann
2,Bob
3,Cy
)";

TEST(LookupSummaryE2E, BrowseAndPrintSumTheMatchingLookupRecordsAndCacheNothing) {
  TempDir dir;
  for (const auto& [name, def] : {std::pair{"sales", kSales}, {"clients", kClients}}) {
    const ProcessResult r = MakeDatabase(dir, def, name);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  std::string salesBefore;
  ASSERT_TRUE(dir.ReadFile("sales.db", salesBefore));
  // Browse the three clients, then Output > Print to the file "sums".
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta"),
                 {"--keys",
                  "<screen><PgDn><screen><PgDn><screen><F2>O<Enter><F2><Enter><Enter>"
                  "<Del><Del><Del><Del><Del>sums<Enter><F2><Enter>",
                  "clients.db"},
                 dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto screens = SplitScreens(r.out);
  ASSERT_GE(screens.size(), 3u);
  // The empty Amount of Ann's third sale is neither added nor counted; Cy has no sales.
  const char* rows[] = {"Ann   25.5   2  ", "Bob   7      1  ", "Cy           0  "};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CellsAt(screens[i], 2, 0, 16), rows[i]) << i;
  std::string printed;
  ASSERT_TRUE(dir.ReadFile("sums.prn", printed));
  EXPECT_EQ(printed.substr(0, 51), "Ann   25.5   2 \r\nBob   7      1 \r\nCy           0 \r\n");
  std::string salesAfter;
  ASSERT_TRUE(dir.ReadFile("sales.db", salesAfter));
  EXPECT_EQ(salesAfter, salesBefore) << "nothing cached in the lookup file";
  EXPECT_TRUE(ChecksClean(dir.path(), "clients.db"));
}

}  // namespace
}  // namespace cv::test
