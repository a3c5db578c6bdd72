// Export end to end: corvanta --keys through Output > Export records on a file built by
// corvanta-make: the found set in each of the seven types, Esc in a long run and "Resume
// exporting" after it, the replace question for an existing file and a path that is not
// there; corvanta-dump --check after every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text
Amount  number
Notes   text

[layout 1]
field 1,1   Name    width=20

[layout 2]
field 1,1   Name    width=12
field 1,22  Amount  width=8 digits=2
field 2,1   Notes   width=10

[sort]
Amount

[records]
Name,Amount,Notes
Ann Smith,5,"say ""hi"""
Bob Jones,12,
Cy Smithers,-7.5,a\b
)";

std::string Repeat(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// From the Browse screen to the Export screen of layout `layouts` steps after the first.
std::string ToExportScreen(int layoutSteps) {
  return "<F2>O<Enter>" + Repeat("<PgDn>", layoutSteps) + "<F2>E<Enter>";
}

// On the Export screen, cursor on the type row: the type by its place in the menu, then
// the destination typed over the one stored (the cursor ends on the destination row).
std::string Settings(int type, const std::string& destination) {
  return "<Enter>" + Repeat("<Right>", type) + "<Enter><Down><Enter>" + Repeat("<Del>", 20) +
         destination + "<Enter>";
}

class ExportE2E : public ::testing::Test {
 protected:
  void Make(const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  ProcessResult Run(const std::string& keys, const std::string& file = "app.db") {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"), {"--keys", keys, file}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), file));
    return r;
  }
  std::string File(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(dir.ReadFile(name, bytes)) << name;
    return bytes;
  }

  TempDir dir;
};

TEST_F(ExportE2E, TheFoundSetInEveryType) {
  Make(kDefinition);
  struct Case {
    int type;
    std::string file;
    std::string start;  // the file begins with it
  };
  const Case cases[] = {
      {1, "out.asc", "\"Ann Smith\",5.00,\"say 'hi'\"\r\n\"Cy Smithers\",-7.50,\"a\\b\"\r\n"},
      {6, "out.txt", "Ann Smith\t5.00\tsay \"hi\"\rCy Smithers\t-7.50\ta\\b\r"},
      {4, "out.mrg", "Ann Smith\\5.00\\say \"hi\"\\\r\nCy Smithers\\-7.50\\a/b\\\r\n"},
      {3, "out.dif", "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,3\r\n\"\"\r\nTUPLES\r\n0,2\r\n"},
      {5, "out.dbf", std::string("\x03\x7F\x01\x03\x02\x00\x00\x00", 8)},
      {2, "two.dbf", std::string("\x02\x02\x00\x01\x03\x7F", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = c.file.substr(0, c.file.find('.'));
    Run("<F2><Enter>smi<F10>" + ToExportScreen(1) + Settings(c.type, name) + "<F2><Enter>");
    EXPECT_EQ(File(c.file).substr(0, c.start.size()), c.start);
  }
  const std::string dbf = File("out.dbf");
  EXPECT_EQ(dbf.substr(32 * 3 + 34, 1 + 12 + 8 + 10), " Ann Smith       5.00say \"hi\"  ");

  // The own format: a database of its own with the two records.
  Run("<F2><Enter>smi<F10>" + ToExportScreen(1) + Settings(0, "copy") + "<F2><Enter>");
  EXPECT_TRUE(ChecksClean(dir.path(), "copy.cor"));
  const auto screens = SplitScreens(Run("<screen>", "copy.cor").out);
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens[0][0].find("2 Records"), std::string::npos) << screens[0][0];
  EXPECT_EQ(CellsAt(screens[0], 2, 0, 9), "Ann Smith");
}

TEST_F(ExportE2E, SortedRecordsInSortOrder) {
  Make(kDefinition);
  const std::string sort = "<F2>S<Enter><F2><Enter>";  // Start sorting by Amount
  const std::string cy = "\"Cy Smithers\",-7.50,\"a\\b\"\r\n";
  const std::string ann = "\"Ann Smith\",5.00,\"say 'hi'\"\r\n";
  const std::string bob = "\"Bob Jones\",12.00,\"\"\r\n";
  struct Case {
    std::string keys;
    std::string bytes;
  };
  const Case cases[] = {
      {sort, cy + ann + bob},
      {"<F2><Enter>smi<F10>" + sort, cy + ann},  // the found set, sorted
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(c.keys + ToExportScreen(1) + Settings(1, "sorted") + "<F2><Enter><Enter>");
    EXPECT_EQ(File("sorted.asc"), c.bytes);
  }
}

TEST_F(ExportE2E, ALookupFieldIsNamedAndFilledFromItsLookupFile) {
  ASSERT_EQ(MakeDatabase(dir,
                         "[fields]\nCode text\n\"Home town\" text\n\n[records]\n"
                         "Code,Home town\nN,Oslo\nW,Bergen\n",
                         "region")
                .status,
            0);
  Make(R"([fields]
Name    text
Region  text

[links]
link region.db on=Region=Code

[layout 1]
field 1,1   Name              width=6
field 1,10  "Region.Home town"  width=8

[records]
Name,Region
Ann,W
Bob,X
Cy,N
)");
  Run(ToExportScreen(0) + Settings(5, "towns") + "<F2><Enter>");
  const std::string dbf = File("towns.dbf");
  ASSERT_GE(dbf.size(), 32u * 3 + 2 + 15 * 3);
  EXPECT_EQ(dbf.substr(64, 11), std::string("HOME_TOWN\0\0", 11));
  EXPECT_EQ(dbf.substr(32 * 3 + 2, 15 * 3),
            " Ann   Bergen  "
            " Bob           "
            " Cy    Oslo    ");

  // corvanta-export reads the lookup file as the screen does: the same bytes, whether it
  // reads the whole file or a found set.
  const struct {
    int type;
    const char* format;
    const char* file;
  } formats[] = {
      {1, "ascii", "towns.asc"}, {5, "dbase3", "towns.dbf"}, {3, "dif", "towns.dif"}};
  const std::vector<std::string> everyRecord = {"--find", "Name=", "--or", "--find",
                                                "Name=<>="};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    if (f.type != 5) Run(ToExportScreen(0) + Settings(f.type, "towns") + "<F2><Enter>");
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, everyRecord}) {
      std::vector<std::string> args = {"app.db", "--format", f.format};
      args.insert(args.end(), extra.begin(), extra.end());
      const ProcessResult batch = RunProcess(BuiltProgram("corvanta-export"), args, dir.path());
      EXPECT_EQ(batch.status, 0) << batch.err;
      EXPECT_TRUE(batch.out == File(f.file)) << batch.out;
    }
  }
  // A lookup field sorts the batch export as the Sort screen sorts by it, named as the
  // definition names it; a record without a match has the empty value.
  const struct {
    const char* sort;
    const char* bytes;
  } sorts[] = {
      {"Region.Home town", "\"Bob\",\"\"\r\n\"Ann\",\"Bergen\"\r\n\"Cy\",\"Oslo\"\r\n"},
      {"region.home town:desc", "\"Cy\",\"Oslo\"\r\n\"Ann\",\"Bergen\"\r\n\"Bob\",\"\"\r\n"},
  };
  for (const auto& c : sorts) {
    const ProcessResult sorted =
        RunProcess(BuiltProgram("corvanta-export"),
                   {"app.db", "--format", "ascii", "--sort", c.sort}, dir.path());
    EXPECT_EQ(sorted.status, 0) << sorted.err;
    EXPECT_EQ(sorted.out, c.bytes);
  }
  // Without its lookup file the batch export says so, leaves the lookup field empty, and
  // ends with status 1.
  ASSERT_EQ(std::remove((dir.path() + "/region.db").c_str()), 0);
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta-export"), {"app.db", "--format", "ascii"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\"Ann\",\"\"\r\n\"Bob\",\"\"\r\n\"Cy\",\"\"\r\n");
  EXPECT_EQ(r.err, "corvanta-export: " + dir.path() +
                       "/region.db: no such file; its lookup fields are exported empty\n");
}

// A lookup file found damaged while an Export or a print to a file fills its lookup field:
// reported once, given up, and the run goes on with the field empty; every record is
// written.
TEST_F(ExportE2E, ALookupFileFoundDamagedInARunIsGivenUpAndTheRunGoesOn) {
  std::string look = "[fields]\nCode text\nNotes text\n\n[records]\nCode,Notes\n";
  std::string base =
      "[fields]\nName text\nCode text\n\n[links]\nlink look.db on=Code=Code\n\n"
      "[layout 1]\nfield 1,1 Name width=6\nfield 1,10 \"look.Notes\" width=60\n\n"
      "[records]\nName,Code\n";
  for (int i = 0; i < 200; ++i) {  // some hundred pages of lookup records
    look += "c" + std::to_string(i) + ",";
    for (int w = 0; w < 30; ++w) look += " word" + std::to_string((i * 7 + w) % 97);
    look += "\n";
    base += "n" + std::to_string(i) + ",c" + std::to_string(i) + "\n";
  }
  ASSERT_EQ(MakeDatabase(dir, look, "look").status, 0);
  Make(base);
  std::string bytes = File("look.db");
  bytes.replace(bytes.size() / 512 / 2 * 512, 512, std::string(512, '\xA5'));
  dir.WriteFile("look.db", bytes);
  const struct {
    const char* name;
    std::string keys;
    const char* file;
  } runs[] = {
      {"export", ToExportScreen(0) + Settings(1, "out") + "<F2><Enter>", "out.asc"},
      {"print",
       "<F2>O<Enter><F2><Enter><Enter>" + Repeat("<Del>", 14) + "out<Enter><F2><Enter>",
       "out.prn"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta"),
                   {"--keys", run.keys + "<screen><Esc><screen>", "app.db"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;  // a file was reported damaged
    const auto screens = SplitScreens(r.out);
    ASSERT_GE(screens.size(), 2u);
    EXPECT_NE(RowCells(screens[0], 24).find("The file is damaged."), std::string::npos);
    EXPECT_NE(RowCells(screens[1], 0).find("Browse"), std::string::npos) << "completed";
    EXPECT_EQ(RuleMessage(screens[1]), "");
    std::vector<std::string> records;  // the lines of the records, in order
    const std::string out = File(run.file);
    for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
      if (out.compare(at, 1, "n") == 0 || out.compare(at, 2, "\"n") == 0)
        records.push_back(out.substr(at, end - at));
    ASSERT_EQ(records.size(), 200u);
    EXPECT_NE(records.front().find("word0 word1"), std::string::npos) << records.front();
    EXPECT_EQ(records.back().find("word"), std::string::npos) << records.back();
  }
}

TEST_F(ExportE2E, EscStopsALongRunAndResumeWritesTheRest) {
  std::string definition =
      "[fields]\nName text\n\n[layout 1]\nfield 1,1 Name width=8\n\n"
      "[records]\nName\n";
  for (int i = 1; i <= 250; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", i);
    definition += std::string(name) + "\n";
  }
  Make(definition);
  Run(ToExportScreen(0) + Settings(1, "whole") + "<F2><Enter>");
  const ProcessResult r =
      Run(ToExportScreen(0) + Settings(1, "stopped") + "<F2><Enter><Esc>" + "<screen><Enter>" +
          Repeat("<Del>", 20) + "rest<Enter>" + "<F2><Right><Enter><screen>");
  const std::string stopped = File("stopped.asc"), rest = File("rest.asc");
  // Esc is read before record 100: 99 records are written, the 100th is the first resumed.
  EXPECT_EQ(stopped.substr(stopped.size() - 8), "\"R099\"\r\n");
  EXPECT_EQ(rest.substr(0, 8), "\"R100\"\r\n");
  EXPECT_EQ(stopped + rest, File("whole.asc"));
  const auto screens = SplitScreens(r.out);
  ASSERT_GE(screens.size(), 2u);  // and the screen written when the keys ran out
  EXPECT_EQ(RuleMessage(screens[0]),
            Cp437("To change a setting, position the cursor, then press ◄──┘."));
  EXPECT_EQ(screens[0][14], "               _ Export type:        ASCII");
  EXPECT_EQ(screens[0][15], "               ■ Destination file:   stopped.asc");
  EXPECT_EQ(CellsAt(screens[1], 2, 0, 4), "R250");  // back on Browse, on the last record
}

TEST_F(ExportE2E, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
  Make(kDefinition);
  dir.WriteFile("old.asc", "keep");
  const ProcessResult r =
      Run(ToExportScreen(0) + Settings(1, "old") + "<F2><Enter><screen><Esc><screen>");
  EXPECT_EQ(File("old.asc"), "keep");
  EXPECT_NE(r.err.find("beeps: 2"), std::string::npos) << r.err;
  const auto screens = SplitScreens(r.out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(screens[0][24].find("The file already exists. To replace it, press"),
            std::string::npos)
      << screens[0][24];
  // Refused, the question goes and the Export screen's own message is back.
  EXPECT_EQ(screens[1][24], "");
  EXPECT_EQ(RuleMessage(screens[1]),
            Cp437("To change a setting, position the cursor, then press ◄──┘."));

  Run(ToExportScreen(0) + "<F2><Enter><Enter>");
  EXPECT_EQ(File("old.asc"), "\"Ann Smith\"\r\n\"Bob Jones\"\r\n\"Cy Smithers\"\r\n");
}

TEST_F(ExportE2E, APathThatIsNotThereIsTold) {
  Make(kDefinition);
  const auto screens =
      SplitScreens(Run(ToExportScreen(0) + Settings(1, "nodir/x") + "<F2><Enter><screen>").out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(RuleMessage(screens.back()),
            "This path could not be found.  First change the Destination, then try again.");
}

}  // namespace
}  // namespace cv::test
