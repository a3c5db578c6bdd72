// Browsing a database end to end: corvanta --keys on files built by corvanta-make, paging
// through records, switching layouts, scrolling a layout larger than the screen, closing
// the file, the recovery point; corvanta-dump --check after every run.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

// Two layouts; layout 1 is wider (a field at column 200) and taller (a text at line 30)
// than the screen.
const char kDefinition[] = R"([fields]
Name    text
City    text
Notes   text

[layout 1]
text  1,1    "Name:"
field 1,10   Name   width=20
text  2,1    "Notes:"
field 2,10   Notes  width=12 height=2
text  1,150  "Far right"
field 2,200  City   width=20
text  30,1   "Bottom line"

[layout 2]
text  1,1    "Second layout"
field 2,1    City   width=10
)";

const char kRecords[] = R"([records]
Name,City,Notes
Ann,Rome,
Bob,Oslo,
Cid,Lima,
)";

const std::string kMainMenu =
    " _ Find _ Add _ Modify _ Remove _ Sort _ Output _ Layout _ Version _ Zoom";

class BrowseE2E : public ::testing::Test {
 protected:
  void Build(const std::string& definition, const std::string& name = "app") {
    const ProcessResult r = MakeDatabase(dir, definition, name);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Runs the program on app.db with the keys and returns its screens; the file checks
  // clean afterwards. A run that reported the file damaged ends with status 1.
  std::vector<ScreenLines> Run(const std::string& keys, const std::string& file = "app.db",
                               int status = 0) {
    last = RunProcess(BuiltProgram("corvanta"), {"--keys", keys, file}, dir.path());
    EXPECT_EQ(last.status, status) << last.err;
    if (status == 0) {
      EXPECT_TRUE(ChecksClean(dir.path(), file));
    }
    return SplitScreens(last.out);
  }
  static std::string Row(const ScreenLines& s, int row) { return s[row]; }

  TempDir dir;
  ProcessResult last;
};

TEST_F(BrowseE2E, PagesThroughTheRecords) {
  Build(std::string(kDefinition) + kRecords);
  const auto screens =
      Run("<screen><PgUp><screen><PgDn><screen><Ctrl-PgDn><screen><PgDn><screen>"
          "<Ctrl-PgUp><screen><Ctrl-PgUp><screen>");
  ASSERT_EQ(screens.size(), 8u);
  const struct {
    std::string name, message, marks;
  } expected[] = {
      {"Ann", "", "  Pg \x19 "},
      {"Ann", "This is the first page.", "  Pg \x19 "},
      {"Bob", "", "  Pg \x12 "},
      {"Cid", "", "  Pg \x18 "},
      {"Cid", "This is the last page.", "  Pg \x18 "},
      {"Ann", "", "  Pg \x19 "},
      {"Ann", "This is the first page.", "  Pg \x19 "},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ScreenLines& s = screens[i];
    EXPECT_EQ(CellsAt(s, 2, 9, 20),
              expected[i].name + std::string(20 - expected[i].name.size(), ' '))
        << i;
    EXPECT_EQ(RuleMessage(s), expected[i].message) << i;
    EXPECT_EQ(CellsAt(s, 0, 72, 7), expected[i].marks) << i;
    EXPECT_EQ(CellsAt(s, 0, 37, 6), "Browse");
    EXPECT_EQ(CellsAt(s, 0, 49, 15), "      3 Records");
    EXPECT_EQ(Row(s, 24), kMainMenu);
  }
  EXPECT_EQ(CellsAt(screens[0], 2, 0, 5), "Name:");
  EXPECT_EQ(last.err, "beeps: 0\n");

  // The keys ran out on the Browse screen: the file was closed as Esc and Enter close it,
  // so the next session browses all records again.
  const auto again = Run("<screen>");
  ASSERT_GE(again.size(), 1u);
  EXPECT_EQ(CellsAt(again[0], 0, 49, 15), "      3 Records");
}

TEST_F(BrowseE2E, OneRecordStandsOneColumnFurtherRight) {
  Build(std::string(kDefinition) + "[records]\nName\nAnn\n");
  const auto screens = Run("<screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(CellsAt(screens[0], 0, 57, 8), "1 Record");
  EXPECT_EQ(CellsAt(screens[0], 0, 65, 1), " ");
}

TEST_F(BrowseE2E, NoRecordsSaysHowToAddThem) {
  Build(kDefinition);
  const auto screens = Run("<screen><PgDn><screen>");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(RuleMessage(screens[0]), "There are no records.  To add records, select Add.");
  EXPECT_EQ(CellsAt(screens[0], 0, 49, 15), "      0 Records");
  EXPECT_EQ(RuleMessage(screens[1]), "There are no records.  To add records, select Add.");
}

TEST_F(BrowseE2E, LayoutScreenSwitchesTheLayoutAndTheChoiceStays) {
  Build(std::string(kDefinition) + kRecords);
  const auto screens =
      Run("<F2>L<Enter><screen><PgDn><screen><PgDn><screen><PgUp><PgUp><screen>"
          "<Ctrl-PgDn><Esc><screen><PgDn><screen><Esc><Enter>");
  ASSERT_GE(screens.size(), 6u);
  const ScreenLines& first = screens[0];
  EXPECT_EQ(CellsAt(first, 0, 35, 10), "  Layout  ");
  EXPECT_EQ(CellsAt(first, 0, 50, 22), "line 1    position 10 ");
  EXPECT_EQ(Row(first, 24), "    To select a Layout, press PgUp or PgDn.");
  EXPECT_EQ(Row(first, 2), "Name:    ▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬▬");
  EXPECT_EQ(Row(first, 3), "Notes:   ▬▬▬▬▬▬▬▬▬▬▬▬");
  EXPECT_EQ(Row(first, 4), "         ▬▬▬▬▬▬▬▬▬▬▬▬");
  EXPECT_EQ(CellsAt(first, 0, 72, 7), "  Pg \x19 ");

  EXPECT_EQ(Row(screens[1], 2), "Second·layout");
  EXPECT_EQ(Row(screens[1], 3), "▬▬▬▬▬▬▬▬▬▬");
  EXPECT_EQ(RuleMessage(screens[2]), "This is the last layout.");
  EXPECT_EQ(RuleMessage(screens[3]), "This is the first layout.");
  EXPECT_EQ(Row(screens[3], 2).substr(0, 5), "Name:");

  // Esc keeps the layout shown: the records are now painted through layout 2.
  const ScreenLines& browse = screens[4];
  EXPECT_EQ(CellsAt(browse, 0, 37, 6), "Browse");
  EXPECT_EQ(Row(browse, 2), "Second layout");
  EXPECT_EQ(Row(browse, 3), "Rome");
  EXPECT_EQ(Row(screens[5], 3), "Oslo");

  // The next session starts with it.
  const auto again = Run("<screen>");
  ASSERT_GE(again.size(), 1u);
  EXPECT_EQ(Row(again[0], 2), "Second layout");
}

TEST_F(BrowseE2E, ScrollsALayoutWiderAndTallerThanTheScreen) {
  Build(std::string(kDefinition) + kRecords);
  const auto screens =
      Run("<Ctrl-Right><Ctrl-Right><screen><Ctrl-Left><Ctrl-Left><Ctrl-Down><Ctrl-Down><screen>"
          "<Ctrl-Home><screen>");
  ASSERT_GE(screens.size(), 3u);
  // Column 160: the view starts at column 81, so column 150 is screen column 69 and the
  // City field at column 200 is past the right edge.
  const ScreenLines& right = screens[0];
  EXPECT_EQ(CellsAt(right, 2, 69, 9), "Far right");
  EXPECT_EQ(CellsAt(right, 2, 0, 5), "     ");
  // Line 42: the view shows lines 22 to 42, line 30 on screen row 10.
  const ScreenLines& down = screens[1];
  EXPECT_EQ(CellsAt(down, 10, 0, 11), "Bottom line");
  EXPECT_EQ(CellsAt(down, 2, 0, 5), "     ");
  // Back to the first field: the whole view again.
  const ScreenLines& home = screens[2];
  EXPECT_EQ(CellsAt(home, 2, 0, 5), "Name:");
  EXPECT_EQ(CellsAt(home, 2, 9, 3), "Ann");
}

TEST_F(BrowseE2E, CloseQuestionEscGoesOnEnterReturnsToTheFileName) {
  Build(std::string(kDefinition) + kRecords);
  const auto screens = Run("<PgDn><Esc><screen><Esc><screen><Esc><Enter><screen><Esc>");
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(Row(screens[0], 24),
            "    To close this file, press ◄──┘.  To continue, press Esc.");
  EXPECT_EQ(CellsAt(screens[1], 2, 9, 3), "Bob");
  EXPECT_EQ(Row(screens[1], 24), kMainMenu);
  EXPECT_EQ(RuleMessage(screens[1]), "");
  EXPECT_NE(Row(screens[2], 21).find("Filename:"), std::string::npos);
  EXPECT_EQ(CellsAt(screens[2], 0, 36, 8), "CORVANTA");
}

TEST_F(BrowseE2E, FailureInsideACommandShowsOperationCancelled) {
  // Layout 3 has lost its items group: stepping to it on the Layout screen is an error in
  // the file; Esc at the report abandons the command.
  Build(std::string(kDefinition) + kRecords +
        "[raw]\n(4)()\n(4)(0) = 01 03\n(4)(5)()\n(4)(5)(3)()\n");
  const auto screens = Run("<F2>L<Enter><Ctrl-PgDn><screen><Esc><screen>", "app.db", 1);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(Row(screens[0], 24).find("Error in file"), std::string::npos)
      << Row(screens[0], 24);
  const ScreenLines& back = screens[1];
  EXPECT_EQ(RuleMessage(back), "Operation cancelled.");
  EXPECT_EQ(CellsAt(back, 0, 37, 6), "Browse");
  EXPECT_EQ(CellsAt(back, 2, 9, 3), "Ann");
  EXPECT_EQ(Row(back, 24), kMainMenu);
}

TEST_F(BrowseE2E, ZoomInAFileWithoutLinksSaysSoAndChangesNothing) {
  Build(std::string(kDefinition) + kRecords);
  const std::string kNoLookupFiles = "There are no lookup files defined.";
  const struct {
    std::string keys;  // from the Browse screen of the first record
    std::string screen;
  } cases[] = {
      {"<F2>Z<Enter>", "Browse"},
      {"<F2>A<Enter><F2>Z<Enter>", "Add"},
      {"<F2>M<Enter><F2>Z<Enter>", "Modify"},
  };
  for (const auto& c : cases) {
    const auto screens = Run(c.keys + "<screen>");
    ASSERT_GE(screens.size(), 1u) << c.keys;
    EXPECT_EQ(RuleMessage(screens[0]), kNoLookupFiles) << c.keys;
    EXPECT_NE(Row(screens[0], 0).find(c.screen), std::string::npos) << c.keys;
    EXPECT_EQ(last.err, "beeps: 0\n") << c.keys;
  }
}

}  // namespace
}  // namespace cv::test
