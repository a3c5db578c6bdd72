// The demo application (examples/customers.def) as a new user meets it: the file opens on
// its entry form, where Tab on the Add screen reaches every field and the calculations
// follow what is typed; the next layout shows the same record formatted for reading, the
// table after it the summaries over every customer.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

TEST(DemoE2E, TabReachesEveryFieldOfTheEntryFormAndTheCardShowsThemFormatted) {
  TempDir dir;
  const ProcessResult made = MakeDemo(dir);
  ASSERT_EQ(made.status, 0) << made.err;
  // A new customer typed field after field with Tab; then layout 2 on the last record, then
  // layout 3.
  const std::string keys =
      "<F2>a<Enter>Zoe Quinn<Tab>Quinn Tools<Tab>1 Elm St.<Tab>Dover<Tab>DE<Tab>19901<Tab>"
      "(302) 555-0101<Tab>1500.5<Tab>5000<Tab>3/4/91<Tab>10:30am<Tab>New customer.<Tab>"
      "12/20/90<Tab><screen><F10><Esc><F2>l<Enter><PgDn><Esc><Ctrl-PgDn><screen>"
      "<F2>l<Enter><PgDn><Esc><screen>";
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "customers.db"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "beeps: 0\n");
  EXPECT_TRUE(ChecksClean(dir.path(), "customers.db"));
  const auto screens = SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 4u);

  const ScreenLines& add = screens[0];
  EXPECT_EQ(CellsAt(add, 0, 38, 3), "Add");
  EXPECT_EQ(add[11], "  Balance:      1500.5······          Credit limit: 5000······");
  EXPECT_EQ(add[12], "  Customer since: 3/4/91····          Last call:    10:30am···");
  EXPECT_EQ(add[14], "  Notes:        New customer.·····································");
  EXPECT_EQ(add[19], "  Billed:       12/20/90··            Payment due:  1/19/91");
  EXPECT_EQ(add[20], "  Credit left:  3499.5");

  const ScreenLines& card = screens[1];
  EXPECT_EQ(CellsAt(card, 0, 30, 34), "       Browse          301 Records");
  EXPECT_EQ(card[4], "  Name:         Zoe Quinn");
  EXPECT_EQ(card[11], "  Balance:        $1,500.50           Credit limit:    $5,000");
  EXPECT_EQ(card[12], "  Customer since: Mar 4, 1991         Last call:    10:30am");
  EXPECT_EQ(card[19], "  Billed:       Dec 20, 1990          Payment due:  Jan 19, 1991");
  EXPECT_EQ(card[20], "  Credit left:    $3,499.50");

  // The 300 balances of customers.csv add up to 463,370.63.
  const ScreenLines& table = screens[2];
  EXPECT_EQ(table[6], "Customers: 301                         All balances:     464,871.13");
}

}  // namespace
}  // namespace cv::test
