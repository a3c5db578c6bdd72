// Find end to end: corvanta --keys on a file built by corvanta-make: a pattern and F10
// browse only the found records, Find all browses all again, the pages are still there
// after the file is opened again, and the messages of the Find screen; corvanta-dump
// --check after every run.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text
Amount  number

[layout 1]
text  1,1    "Name:"
field 1,10   Name    width=20
text  2,1    "Amount:"
field 2,10   Amount  width=10

[records]
Name,Amount
Ann Smith,5
Bob Jones,12
Cid Smithers,7
)";

class FindE2E : public ::testing::Test {
 protected:
  FindE2E() {
    const ProcessResult r = MakeDatabase(dir, kDefinition);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  std::vector<ScreenLines> Run(const std::string& keys, const std::string& file = "app.db") {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, file}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), file));
    return SplitScreens(r.out);
  }
  static std::string Name(const ScreenLines& s) { return CellsAt(s, 2, 9, 20); }
  static std::string Status(const ScreenLines& s) { return CellsAt(s, 0, 30, 43); }

  TempDir dir;
};

TEST_F(FindE2E, F10BrowsesOnlyTheFoundRecords) {
  const auto screens =
      Run("<F2><Enter><screen>smi<F10><screen><PgDn><screen><PgDn><screen>"
          "<F2><Enter><F2>F<Enter><screen>");
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(Status(screens[0]), "        Find                               ");
  EXPECT_EQ(RuleMessage(screens[0]), "To find records, type a pattern, then press F10.");
  EXPECT_EQ(Name(screens[0]), std::string(20, '\xFA'));
  EXPECT_EQ(Status(screens[1]), "       Browse      2 Records found         ");
  EXPECT_EQ(Name(screens[1]).substr(0, 9), "Ann Smith");
  EXPECT_EQ(Name(screens[2]).substr(0, 12), "Cid Smithers");
  EXPECT_EQ(RuleMessage(screens[3]), "This is the last page.");
  // Find all: all the records again, on the record left.
  EXPECT_EQ(Status(screens[4]).substr(0, 34), "       Browse            3 Records");
  EXPECT_EQ(Name(screens[4]).substr(0, 12), "Cid Smithers");
}

TEST_F(FindE2E, ThePagesAreThereAfterReopening) {
  // The new page keeps the cursor in the Amount field: Ctrl-Home goes to the Name field.
  Run("<F2><Enter>=smith<Tab>>6<F2>A<Enter><Ctrl-Home>jones<F10>");
  const auto screens = Run("<F2><Enter><screen><PgDn><screen><F10><screen>");
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(CellsAt(screens[0], 0, 35, 9), "Also Find");
  EXPECT_EQ(Name(screens[0]), "=smith" + std::string(14, '\xFA'));
  EXPECT_EQ(CellsAt(screens[0], 3, 9, 10), ">6" + std::string(8, '\xFA'));
  EXPECT_EQ(Name(screens[1]), "jones" + std::string(15, '\xFA'));
  // Ann Smith has 5 (not above 6): only Bob Jones, from the second page.
  EXPECT_EQ(Status(screens[2]).substr(0, 35), "       Browse        1 Record found");
  EXPECT_EQ(Name(screens[2]).substr(0, 9), "Bob Jones");
}

// Items with display options: what Browse shows formatted, the Find screen shows as typed.
const char kFormattedDefinition[] = R"([fields]
Name    text
Amount  number
Since   date
Call    time

[layout 1]
text  1,1    "Name:"
field 1,10   Name    width=20
text  2,1    "Amount:"
field 2,10   Amount  width=12 justify=right currency commas digits=2
text  3,1    "Since:"
field 3,10   Since   width=14 style=3
text  4,1    "Call:"
field 4,10   Call    width=8 style=5

[records]
Name,Amount,Since,Call
Ann Smith,150,3/4/88,9:15am
Bob Jones,1200,5/6/89,11:30pm
)";

TEST_F(FindE2E, CriteriaInFormattedItemsShowAsTyped) {
  ASSERT_EQ(MakeDatabase(dir, kFormattedDefinition, "formatted").status, 0);
  // Criteria in the three formatted items, then a second page and back (a full repaint).
  const auto screens =
      Run("<F2><Enter><Down>100..2000<Down><Home>>1/1/88<Down><Home>>11:00pm"
          "<F2>A<Enter><PgUp><screen><F10><screen>",
          "formatted.db");
  ASSERT_EQ(screens.size(), 3u);
  ScreenLines golden(25);
  golden[0] = "F1: Help  F2: Menu                 Also Find                              Pg ↓";
  for (int i = 0; i < 80; ++i) golden[1] += "─";
  golden[23] = golden[1];
  golden[2] = "Name:    ····················";
  golden[3] = "Amount:  100..2000···";
  golden[4] = "Since:   >1/1/88·······";
  golden[5] = "Call:    >11:00pm";
  golden[24] = "  _ Show index  _ Find all  _ Clear  _ Also find  _ Invalid records";
  EXPECT_EQ(screens[0], golden);
  // The search was right all along: Bob Jones alone, shown formatted on the Browse screen.
  EXPECT_EQ(Status(screens[1]).substr(0, 35), "       Browse        1 Record found");
  EXPECT_EQ(screens[1][3], "Amount:    $1,200.00");
}

TEST_F(FindE2E, MessagesOfTheFindScreen) {
  struct Case {
    std::string keys;
    std::string message;
  };
  const Case cases[] = {
      {"<F2><Enter><F10><screen>",
       "This pattern is empty.  To browse all the records, select Find All."},
      {"<F2><Enter>zed<F10><screen>",
       "No records matched the find pattern.  To browse records, first select Find."},
      {"<F2><Enter><Enter><Enter><screen>", "To find the matching records, press F10."},
      {"<F2><Enter>x<F2>C<Enter>O<Enter><screen>", "Page cleared."},
      {"<F2><Enter>x<F2>A<Enter>y<F2>C<Enter>A<Enter><screen>", "All pages cleared."},
      {"<F2><Enter><F2>I<Enter><screen>",
       "There are no invalid records.  To browse records, first select Find."},
  };
  for (const Case& c : cases) {
    const auto screens = Run(c.keys);
    ASSERT_GE(screens.size(), 1u) << c.keys;
    EXPECT_EQ(RuleMessage(screens[0]), c.message) << c.keys;
  }
}

// The first Find on a file whose records were all removed stores the find requests'
// counter (6)(0) beside a page that starts with the opening of the group (6): that page
// keeps its name on the index level (the checker runs after each program run).
TEST(FindE2EAfterRemoveAll, TheFirstFindKeepsTheFileSound) {
  std::string definition =
      "[fields]\nName text\nCity text\nAmount number\n\n[layout 1]\n"
      "field 1,1 Name width=20\nfield 2,1 City width=20\nfield 3,1 Amount width=10\n\n"
      "[records]\nName,City,Amount\n";
  for (int i = 0; i < 400; ++i)
    definition += "Person " + std::to_string(i) + ",Town " + std::to_string(i % 17) + "," +
                  std::to_string(i * 7 % 1000) + "\n";
  TempDir dir;
  const ProcessResult made = MakeDatabase(dir, definition);
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* keys : {"<F2>r<Enter><Right><Enter><Enter><Enter>", "<F2><Enter>x<F10>"}) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << keys << ": " << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db")) << keys;
  }
}

// Esc typed right after F10 stops a search that walks many index terms: under a key script
// the search's keyboard polls are timed by the console's poll clock, which counts readings,
// so the search reads the Esc at the same point however fast the machine runs (by the real
// clock the search would end first, and the Esc would leave the found set).
TEST_F(FindE2E, EscDuringALongSearchCancelsIt) {
  std::string definition = R"([fields]
Name    text
Amount  number

[layout 1]
field 1,10   Name    width=20
field 2,10   Amount  width=10

[records]
Name,Amount
)";
  // An amount range walks one index term a record: enough terms for more than 50 polls.
  for (int i = 0; i < 5000; ++i)
    definition += "R" + std::to_string(i) + "," + std::to_string(i + 1) + "\n";
  TempDir big;
  ASSERT_EQ(MakeDatabase(big, definition).status, 0);
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta"),
                 {"--keys", "<F2><Enter><Tab>>0<F10><Esc><screen>", "app.db"}, big.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto screens = SplitScreens(r.out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(RuleMessage(screens[0]), "Search cancelled.");
  EXPECT_EQ(Status(screens[0]).substr(0, 12), "        Find");
}

}  // namespace
}  // namespace cv::test
