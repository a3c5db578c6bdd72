// Zoom end to end: corvanta --keys on an orders file with two links to a customer file (by
// number, and by branch as 'Customer #2'). Zoom browses the customers matching the order
// shown, the mode indicator names the chain of files, and Esc comes back to the same order
// with its found set, sort and screen. Every file involved passes the check afterwards and
// its indexes match its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/file_view.h"

namespace cv::test {
namespace {

const std::string kCustomer = std::string(kCustomerLookupDefinition) + R"(
[layout 1]
field 1,10 CustNo width=5
field 2,10 Branch width=10
field 3,10 Name   width=10
)";

// Order 1 (7, South): customers 7 are Ann and Bob, branch South is Bob. Order 2 (8, East):
// customer 8 is Dan, no branch East. Order 3 (9, North): no customer 9, North is Ann and Dan.
const char kOrders[] = R"([fields]
CustNo    number
Branch    text
Amount    number

[links]
link customer.db on=CustNo=CustNo
link customer.db on=Branch=Branch

[layout 1]
field 1,10 CustNo width=5
field 2,10 Branch width=10
field 3,10 Amount width=8
field 4,10 Customer.Name width=20
field 5,10 "Customer #2.Name" width=20

[records]
CustNo,Branch,Amount
7,South,100
8,East,50
9,North,70
)";

// From the first field: the cursor to the lookup item of the first link, or of the second.
const std::string kToFirstLink = "<Ctrl-Home><Down><Down><Down>";
const std::string kToSecondLink = "<Ctrl-Home><Down><Down><Down><Down>";
const std::string kZoom = "<F2>z<Enter>";

class ZoomE2E : public ::testing::Test {
 protected:
  ZoomE2E() {
    Make("customer", kCustomer);
    Make("orders", kOrders);
  }
  void Make(const std::string& name, const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition, name);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    files.push_back(name + ".db");
  }
  std::vector<ScreenLines> Run(const std::string& keys, const std::string& file = "orders.db") {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, file}, dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    for (const std::string& f : files) {
      EXPECT_TRUE(ChecksClean(dir.path(), f)) << f;
      EXPECT_TRUE(IndexesMatch(dir.path(), f)) << f;
    }
    return SplitScreens(last.out);
  }
  // The value on layout line L (screen row L + 1), without the padding.
  static std::string Cell(const ScreenLines& s, int line) {
    std::string v = CellsAt(s, line + 1, 9, 20);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\xFA')) v.pop_back();
    return v;
  }
  static std::string Indicator(const ScreenLines& s) {
    std::string v = CellsAt(s, 0, 0, 27);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
  static std::string Status(const ScreenLines& s) { return CellsAt(s, 0, 30, 43); }
  static bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  TempDir dir;
  std::vector<std::string> files;
  ProcessResult last;
};

TEST_F(ZoomE2E, ZoomFromAnOrderAndBackKeepsTheOrderItsFoundSetAndItsSort) {
  // Find Amount > 60 (orders 1 and 3), sort by Amount (70, then 100), the second one.
  const std::string prepare =
      "<F2><Enter><Down><Down>>60<F10>"
      "<F2>S<Enter><Down><Down><Enter><Enter><Esc><F2><Enter><PgDn>";
  const auto screens = Run(prepare + kToFirstLink + "<screen>" + kZoom +
                           "<screen><PgDn><screen><Esc><screen>" + "<PgUp><screen>");
  ASSERT_GE(screens.size(), 6u);
  EXPECT_EQ(Cell(screens[0], 3), "100");
  EXPECT_TRUE(Contains(Status(screens[0]), "2 Records found  sorted"));

  // The customers numbered 7, in their own file.
  EXPECT_EQ(Indicator(screens[1]), Cp437("Orders»Customer"));
  EXPECT_TRUE(Contains(Status(screens[1]), "2 Records found"));
  EXPECT_FALSE(Contains(Status(screens[1]), "sorted"));
  EXPECT_EQ(RuleMessage(screens[1]), "Now browsing the found records.");
  EXPECT_EQ(Cell(screens[1], 3), "Ann");
  EXPECT_EQ(Cell(screens[2], 3), "Bob");

  // Back: the same order, the found set, the sort, the base file's indicator.
  EXPECT_EQ(Indicator(screens[3]), "F1: Help  F2: Menu");
  EXPECT_EQ(Status(screens[3]), Status(screens[0]));
  EXPECT_EQ(Cell(screens[3], 3), "100");
  EXPECT_EQ(Cell(screens[3], 4), "Ann");
  EXPECT_EQ(Cell(screens[4], 3), "70");  // the one before it in sort order
  EXPECT_EQ(last.err, "beeps: 0\n");

  // Nothing of the zoom is left in the base file, and it opens as it was left.
  ASSERT_EQ(
      RunProcess(BuiltProgram("corvanta-dump"), {"orders.db"}, dir.path()).out.find("(10)(11)"),
      std::string::npos);
  const auto again = Run("<screen>");
  ASSERT_GE(again.size(), 1u);
  EXPECT_TRUE(Contains(Status(again[0]), "2 Records found  sorted"));
}

TEST_F(ZoomE2E, TheLinkIsTheLookupItemsOrTheOneChosenAndNoMatchBrowsesAllRecords) {
  const struct {
    std::string keys;  // from the first order's first field, up to and with the zoom
    int order;         // the order shown (1..3)
    std::string status, message, firstName;
  } cases[] = {
      {kToFirstLink + kZoom, 1, "2 Records found", "Now browsing the found records.", "Ann"},
      {kToSecondLink + kZoom, 1, "1 Record found", "Now browsing the found record.", "Bob"},
      // The cursor on no lookup item: the link chooser, its second line.
      {kZoom + "<Down><Enter>", 1, "1 Record found", "Now browsing the found record.", "Bob"},
      {kZoom + "<Enter>", 1, "2 Records found", "Now browsing the found records.", "Ann"},
      {"<PgDn>" + kToSecondLink + kZoom, 2, "3 Records",
       "No records match.  Now browsing All records.  To return, press Esc.", "Ann"},
      {"<PgDn><PgDn>" + kToSecondLink + kZoom, 3, "2 Records found",
       "Now browsing the found records.", "Ann"},
  };
  const char* const amounts[] = {"100", "50", "70"};
  for (const auto& c : cases) {
    const auto screens = Run(c.keys + "<screen><Esc><screen>");
    ASSERT_GE(screens.size(), 2u) << c.keys;
    EXPECT_TRUE(Contains(Status(screens[0]), c.status)) << c.keys << Status(screens[0]);
    EXPECT_EQ(RuleMessage(screens[0]), c.message) << c.keys;
    EXPECT_EQ(Cell(screens[0], 3), c.firstName) << c.keys;
    EXPECT_EQ(Cell(screens[1], 3), amounts[c.order - 1]) << c.keys;
    EXPECT_EQ(last.err, "beeps: 0\n") << c.keys;
  }
}

TEST_F(ZoomE2E, TheLinkChooserListsTheLinksAndEscChoosesNone) {
  const auto screens = Run(kZoom + "<screen><Esc><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 13, 10, 11), "Customer   ");
  EXPECT_EQ(CellsAt(screens[0], 14, 10, 11), "Customer #2");
  EXPECT_TRUE(Contains(RowCells(screens[0], 24),
                       Cp437("To select a link to a lookup file, press ◄──┘.  To cancel")));
  EXPECT_EQ(Indicator(screens[1]), "F1: Help  F2: Menu");
  EXPECT_EQ(Cell(screens[1], 3), "100");
  EXPECT_EQ(CellsAt(screens[1], 14, 0, 20), std::string(20, ' '));  // the panel put back
}

TEST_F(ZoomE2E, ZoomFromModifyAndAddComesBackToTheRecordBeingTyped) {
  // Modify: the amount changed, then Zoom finishes the record; back on Modify with it.
  const auto modify = Run("<F2>m<Enter><Down><Down><Ctrl-Del>55" + std::string("<Down>") +
                          kZoom + "<screen><Esc><screen><Esc><screen>");
  ASSERT_GE(modify.size(), 3u);
  EXPECT_EQ(Cell(modify[0], 3), "Ann");
  EXPECT_TRUE(Contains(Status(modify[1]), "Modify"));
  EXPECT_EQ(Cell(modify[1], 3), "55");
  EXPECT_TRUE(Contains(Status(modify[2]), "Browse"));
  EXPECT_EQ(Cell(modify[2], 3), "55");

  // Add: the new order typed, Zoom into its customer, back on Add, F10 adds it.
  const auto add = Run("<F2>a<Enter>8<Tab>North<Tab>20<Down>" + kZoom +
                       "<screen><Esc><screen><F10><Esc><screen>");
  ASSERT_GE(add.size(), 3u);
  EXPECT_EQ(Cell(add[0], 3), "Dan");
  EXPECT_TRUE(Contains(Status(add[1]), "Add"));
  EXPECT_EQ(Cell(add[1], 1), "8");
  EXPECT_EQ(Cell(add[1], 3), "20");
  EXPECT_EQ(Cell(add[1], 4), "Dan");
  EXPECT_TRUE(Contains(Status(add[2]), "4 Records"));
  EXPECT_EQ(last.err, "beeps: 0\n");
}

TEST_F(ZoomE2E, KeysEndingInALinkedFileCloseEveryFileAsEscWould) {
  // The script ends on the customers of an order being modified, reached from a found set.
  Run("<F2><Enter><Down><Down>>60<F10><F2>m<Enter>" + kToFirstLink + kZoom);
  const ProcessResult dump =
      RunProcess(BuiltProgram("corvanta-dump"), {"orders.db"}, dir.path());
  EXPECT_EQ(dump.out.find("(10)(11)"), std::string::npos);
  EXPECT_EQ(dump.out.find("\n(2)(3)"), std::string::npos);  // no record owed
  const auto again = Run("<screen>");
  ASSERT_GE(again.size(), 1u);
  EXPECT_TRUE(Contains(Status(again[0]), "2 Records found"));
  EXPECT_TRUE(Contains(Status(again[0]), "Browse"));
}

TEST_F(ZoomE2E, ShowIndexOnALookupItemShowsTheLinkedFilesIndexOnly) {
  const auto screens =
      Run("<F2>m<Enter>" + kToFirstLink + "<F2>s<Enter><screen>d<Enter><screen><Esc>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 13, 0, 13), Cp437("Customer»Name"));
  EXPECT_EQ(CellsAt(screens[0], 14, 9, 5), "\xFE Ann");
  EXPECT_EQ(CellsAt(screens[0], 16, 9, 5), "_ Dan");
  EXPECT_TRUE(
      Contains(RowCells(screens[0], 24), "To return from viewing the index, press Esc."));
  // Nothing is typed: the record and the lookup item are as they were.
  EXPECT_EQ(Cell(screens[1], 3), "100");
  EXPECT_EQ(Cell(screens[1], 4), "Ann");
  EXPECT_EQ(CellsAt(screens[1], 14, 9, 5), "     ");
  EXPECT_EQ(last.err, "beeps: 0\n");
}

TEST_F(ZoomE2E, AZoomedFileIsZoomedFromInTurnAndTheChainIsShown) {
  Make("region", R"([fields]
Branch   text
Manager  text

[layout 1]
field 1,10 Branch  width=10
field 2,10 Manager width=10

[records]
Branch,Manager
North,Nora
South,Sam
)");
  Make("branch", std::string(kCustomerLookupDefinition) + R"(
[links]
link region.db on=Branch=Branch

[layout 1]
field 1,10 Name width=10
field 2,10 Region.Manager width=10
)");
  Make("shop", R"([fields]
CustNo  number

[links]
link branch.db on=CustNo=CustNo

[layout 1]
field 1,10 CustNo width=5

[records]
CustNo
8
)");
  const auto screens =
      Run(kZoom + "<Down>" + kZoom + "<screen>" + kZoom + "<screen><Esc><screen><Esc><screen>",
          "shop.db");
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(Indicator(screens[0]), Cp437("Shop»Branch»Region"));
  EXPECT_EQ(Cell(screens[0], 2), "Nora");
  // The region file has no links of its own.
  EXPECT_EQ(RuleMessage(screens[1]), "There are no lookup files defined.");
  EXPECT_EQ(Indicator(screens[2]), Cp437("Shop»Branch"));
  EXPECT_EQ(Cell(screens[2], 1), "Dan");
  EXPECT_EQ(Indicator(screens[3]), "F1: Help  F2: Menu");
  EXPECT_EQ(Cell(screens[3], 1), "8");
}

TEST_F(ZoomE2E, AFileShownAlreadyIsNotZoomedIntoAgain) {
  Make("people", R"([fields]
Name  text
Boss  text

[links]
link people.db on=Boss=@1

[layout 1]
field 1,10 Name width=10
field 2,10 Boss width=10

[records]
Name,Boss
Ann,Bob
Bob,
)");
  const auto screens = Run(kZoom + "<screen>", "people.db");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(RuleMessage(screens[0]), "This lookup file is being browsed already.");
  EXPECT_EQ(Indicator(screens[0]), "F1: Help  F2: Menu");
  EXPECT_EQ(Cell(screens[0], 1), "Ann");
}

}  // namespace
}  // namespace cv::test
