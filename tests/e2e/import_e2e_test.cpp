// Import end to end: corvanta --keys through Add > Import from file on a file built by
// corvanta-make: the Import screen, an ASCII file whose records partly break Must Enter,
// sources that do not open (and Esc at their prompt), an import into an empty file (written
// at once, the screen going on over the new file), a CSV written by gnumeric's ssconvert, a
// sorted source database; corvanta-dump --check after every run.
#include <gtest/gtest.h>

#include "platform/posixfs.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/peers.h"
#include "support/record_reading.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text must-enter
Amount  number
Notes   text

[layout 1]
field 1,1   Name    width=20
field 2,1   Amount  width=8
field 3,1   Notes   width=30

[records]
Name,Amount,Notes
Old,1,x
)";

// From the Browse screen to the Import screen, then the type by its place in the menu and
// the source name typed into the empty field.
std::string ToImport(int type, const std::string& source) {
  std::string keys = "<F2>A<Enter><F2>I<Enter><Enter>";
  for (int i = 0; i < type; ++i) keys += "<Right>";
  return keys + "<Enter><Down><Enter>" + source + "<Enter>";
}

class ImportE2E : public ::testing::Test {
 protected:
  ImportE2E() { EXPECT_EQ(MakeDatabase(dir, kDefinition).status, 0); }
  std::vector<ScreenLines> Run(const std::string& keys) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, "app.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    return SplitScreens(r.out);
  }

  // The values of a field (by its place in the definition) in the records of app.db, in
  // the order they were added.
  std::vector<std::string> Values(int field) {
    PosixFileSystem fs(dir.path());
    return FieldValuesInFile(fs, "app.db", std::string{'\x01', static_cast<char>(field)});
  }

  TempDir dir;
};

TEST_F(ImportE2E, TheImportScreenShowsItsSettings) {
  const auto screens = Run("<F2>A<Enter><F2>I<Enter><screen>");
  ASSERT_FALSE(screens.empty());
  const ScreenLines& s = screens[0];
  EXPECT_EQ(CellsAt(s, 0, 32, 16), "Import from File");
  EXPECT_EQ(CellsAt(s, 14, 17, 28), "Import type:        Corvanta");
  EXPECT_EQ(CellsAt(s, 15, 17, 21), "Source file:         ");
  EXPECT_EQ(
      RuleMessage(s),
      Cp437("To change a setting, position the cursor, then press \u25c4\u2500\u2500\u2518."));
  EXPECT_EQ(CellsAt(s, 24, 4, 15), "Start importing");
}

TEST_F(ImportE2E, InvalidRecordsAreCountedAndKept) {
  dir.WriteFile("in.asc", "\"Smith\",42,hello\r\n,5,nobody\r\n\"Jones\",7\r\n,1\r\n");
  const auto screens = Run(ToImport(1, "in") + "<F2><Enter><screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(RuleMessage(screens[0]),
            "2 records were invalid.  Select Invalid Records from the Find screen.");
  EXPECT_NE(RowCells(screens[0], 0).find("6 Records"), std::string::npos);  // with the new one
}

TEST_F(ImportE2E, SourcesThatDoNotOpenAskAgainAndEscGivesUp) {
  dir.WriteFile("bad.dbf", "not a table");
  const struct {
    int type;
    std::string source;
    std::string message;
  } cases[] = {
      {1, "none", "The source file was not found.  Use another file, or press Esc to cancel."},
      {5, "bad",
       "Not a valid dBASEIII/IV file.  Type another filename, or press Esc to cancel."},
      {1, "nodir/x",
       "This path was not found.  Change the source filename, or press Esc to cancel."},
      {0, "bad.dbf",
       "This is not a Corvanta file.  Type another filename or press Esc to exit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    ASSERT_EQ(MakeDatabase(dir, kDefinition).status,
              0);  // the type menu starts at the stored type
    const auto screens = Run(ToImport(c.type, c.source) + "<F2><Enter><screen><Esc><screen>");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(RuleMessage(screens[0]), c.message);
    EXPECT_EQ(RuleMessage(screens[1]), "");  // no record, no message
    EXPECT_NE(RowCells(screens[1], 0).find("2 Records"), std::string::npos);
  }
}

TEST_F(ImportE2E, AnImportIntoAnEmptyFileIsWrittenAtOnceAndTheFileGoesOn) {
  // With the Must Enter rule each record is checked in a copy of the file, and the invalid
  // one keeps the Add screen on a new record; without the rule the records are kept in
  // memory only and the run ends on the first of them. Either way the screen stands on the
  // new file, where the record added afterwards follows the imported ones.
  std::string empty = kDefinition;
  empty.erase(empty.find("\n[records]"));
  std::string noRule = empty;
  noRule.erase(noRule.find(" must-enter"), 11);
  const struct {
    const char* what;
    const std::string& definition;
    const char* message;
    const char* count;  // on row 0 after the run
    const char* addZed;
  } cases[] = {
      {"checked", empty,
       "One record was invalid.  Select Invalid Records from the Find screen.", "4 Records",
       "Zed<F10><Esc>"},
      {"neither calculated nor checked", noRule, "", "3 Records", "<F2>a<Enter>Zed<F10><Esc>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(MakeDatabase(dir, c.definition).status, 0);
    dir.WriteFile("in.asc", "\"Smith\",42,hello\r\n,5,nobody\r\n\"Jones\",7\r\n");
    const auto screens = Run(ToImport(1, "in") + "<F2><Enter><screen>" + c.addZed + "<screen>");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(RuleMessage(screens[0]), c.message);
    EXPECT_NE(RowCells(screens[0], 0).find(c.count), std::string::npos);
    EXPECT_NE(RowCells(screens[1], 0).find("4 Records"), std::string::npos);
    EXPECT_EQ(Values(1), (std::vector<std::string>{"Smith", "", "Jones", "Zed"}));
    EXPECT_EQ(Values(2), (std::vector<std::string>{"42", "5", "7", ""}));
  }
}

TEST_F(ImportE2E, ACsvWrittenBySsconvertImports) {
  if (!SsconvertPresent()) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  dir.WriteFile("t.html",
                "<html><body><table><tr><td>Smith</td><td>42</td><td>a, b</td></tr>"
                "<tr><td>Lee</td><td>-0.25</td><td></td></tr>"
                "<tr><td>Ng</td><td></td><td>last</td></tr></table></body></html>");
  const ProcessResult r = RunProcess(
      kSsconvert, {"--export-type=Gnumeric_stf:stf_csv", "t.html", "t.csv"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto screens = Run(ToImport(1, "t.csv") + "<F2><Enter><screen>");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_EQ(RuleMessage(screens[0]), "");  // every record valid
  EXPECT_EQ(Values(1), (std::vector<std::string>{"Old", "Smith", "Lee", "Ng"}));
  EXPECT_EQ(Values(2), (std::vector<std::string>{"1", "42", "-0.25", ""}));
  EXPECT_EQ(Values(3), (std::vector<std::string>{"x", "a, b", "", "last"}));
}

TEST_F(ImportE2E, ASortedSourceDatabaseGivesItsRecordsInSortOrder) {
  ASSERT_EQ(MakeDatabase(dir,
                         "[fields]\nName text\nAmount number\nNotes text\n\n[sort]\n"
                         "Amount descending\n\n[layout 1]\nfield 1,1 Name width=20\n"
                         "field 2,1 Amount width=8\nfield 3,1 Notes width=30\n\n"
                         "[records]\nName,Amount,Notes\nBo,2,b\nAl,9,a\nCy,5,c\n",
                         "src")
                .status,
            0);
  const ProcessResult sorted = RunProcess(
      BuiltProgram("corvanta"), {"--keys", "<F2>S<Enter><F2><Enter>", "src.db"}, dir.path());
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  Run(ToImport(0, "src.db") + "<F2><Enter>");
  EXPECT_EQ(Values(1), (std::vector<std::string>{"Old", "Al", "Cy", "Bo"}));
  EXPECT_EQ(Values(3), (std::vector<std::string>{"x", "a", "c", "b"}));
}

}  // namespace
}  // namespace cv::test
