// corvanta-export: the browse set chosen by --find and --sort, written in the formats of
// today and read back by their real readers (Python's csv and json, the sqlite3 program);
// the file itself never changes; bad arguments and bad files end with one line and a
// non-zero status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/posixfs.h"
#include "store/journal.h"
#include "support/e2e_process.h"
#include "support/peers.h"
#include "support/tmux_pane.h"

namespace cv::test {
namespace {

using ::testing::HasSubstr;

// Layout 1 holds the fields without display options (numbers exported as typed), layout 2
// rounds Amount to two digits. One name holds a comma and a quote, one a CP437 letter, one
// note is empty.
const char kDefinition[] = R"([fields]
Name      text
Amount    number
Since     date
Notes     text
Total     summary total=Amount

[layout 1]
field 1,1 Name   width=20
field 2,1 Amount width=10
field 3,1 Since  width=10
field 4,1 Notes  width=30

[layout 2]
field 1,1 Name   width=20
field 1,22 Amount width=10 digits=2

[layout 3]
text 1,1 "No fields here"

[layout 4]
field 1,1 Amount width=12 currency digits=2 justify=right

[records]
Name,Amount,Since,Notes
"Smith, ""Jo""",12.5,3/04/90,red apple
Müller,-3,12/25/88,green apple pie
Brown,100.125,1/02/91,
Adams,7,5/05/95,red car
)";

// Each test gets its own app.db made from kDefinition in a fresh directory. The bytes are kept
// before the test and compared after it, so any run that changes app.db fails its test, including
// the runs that are meant to be refused.
class ExportTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProcessResult made = MakeDatabase(dir, kDefinition);
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_TRUE(dir.ReadFile("app.db", original));
  }
  void TearDown() override {
    std::string now;
    ASSERT_TRUE(dir.ReadFile("app.db", now));
    // Compared as a plain bool, so that a failure does not print two binary files.
    EXPECT_TRUE(now == original) << "the exported file changed";
  }
  // Puts app.db in front of the caller's options and runs in the test's directory, so relative
  // names after -o land there. Runs on another file have to call RunProcess themselves.
  ProcessResult Export(std::vector<std::string> args) {
    args.insert(args.begin(), "app.db");
    return RunProcess(BuiltProgram("corvanta-export"), args, dir.path());
  }
  // The Name column of a csv export with `args`, read by Python's csv module.
  std::string Names(std::vector<std::string> args) {
    // The output options go in after the caller's, so `args` should hold only what chooses and
    // orders the records. Each call overwrites names.csv.
    args.insert(args.end(), {"--format", "csv", "-o", "names.csv"});
    const ProcessResult r = Export(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // DictReader takes the first row as the header, so it is not among the names. They are joined
    // with "|" because one of them holds a comma. print adds a line end, so an export without
    // records gives "\n" and not an empty string.
    const ProcessResult py = RunPython(
        "import csv,sys\n"
        "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
        "print('|'.join(r['Name'] for r in rows))\n",
        {"names.csv"}, dir.path());
    EXPECT_EQ(py.status, 0) << py.err;
    return py.out;
  }

  TempDir dir;
  // The bytes of app.db as SetUp found them, the reference for TearDown.
  std::string original;
};

TEST_F(ExportTool, CsvIsReadByPythonsCsvModule) {
  ASSERT_EQ(Export({"--format", "csv", "-o", "out.csv"}).status, 0);
  const ProcessResult py = RunPython(
      "import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')): print(row)\n",
      {"out.csv"}, dir.path());
  ASSERT_EQ(py.status, 0) << py.err;
  // Without --layout or --raw the numbers come as typed: 100.125 keeps its three decimals. The
  // empty note of Brown is an empty string, and the summary field Total is no column.
  EXPECT_EQ(py.out,
            "['Name', 'Amount', 'Since', 'Notes']\n"
            "['Smith, \"Jo\"', '12.5', '3/04/90', 'red apple']\n"
            "['Müller', '-3', '12/25/88', 'green apple pie']\n"
            "['Brown', '100.125', '1/02/91', '']\n"
            "['Adams', '7', '5/05/95', 'red car']\n");
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("out.csv", bytes));
  // Python's reader drops the line ends and undoes the quoting, so only the raw bytes show that
  // lines end with CR LF and that a quote inside a value is doubled.
  EXPECT_TRUE(bytes.starts_with("Name,Amount,Since,Notes\r\n\"Smith, \"\"Jo\"\"\",12.5,"));
}

TEST_F(ExportTool, JsonLinesAreReadByPythonsJsonModule) {
  // No -o here: the lines come on standard output and are saved only to hand them to Python.
  const ProcessResult r = Export({"--format", "jsonl", "--layout", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  dir.WriteFile("out.jsonl", r.out);
  const ProcessResult py = RunPython(
      "import json,sys\n"
      "for line in open(sys.argv[1], encoding='utf-8'): print(json.loads(line))\n",
      {"out.jsonl"}, dir.path());
  ASSERT_EQ(py.status, 0) << py.err;
  // Layout 2 shows Amount with two digits: a JSON number, a negative one in parentheses
  // (a string) as the item shows it.
  EXPECT_EQ(py.out,
            "{'Name': 'Smith, \"Jo\"', 'Amount': 12.5}\n"
            "{'Name': 'Müller', 'Amount': '(3.00)'}\n"
            "{'Name': 'Brown', 'Amount': 100.13}\n"
            "{'Name': 'Adams', 'Amount': 7.0}\n");
  // With --raw the two digits of layout 2 no longer apply and the stored 100.125 comes out whole.
  const ProcessResult raw = Export({"--format", "jsonl", "--layout", "2", "--raw"});
  EXPECT_THAT(raw.out, HasSubstr("\"Amount\":100.125"));
  // As the item shows it: the currency symbol makes it a string; raw, the stored number.
  const struct {
    std::vector<std::string> extra;
    std::string line;
  } shown[] = {{{}, "{\"Amount\":\"$12.50\"}\n"}, {{"--raw"}, "{\"Amount\":12.5}\n"}};
  for (const auto& c : shown) {
    // Layout 4 has the one field Amount and the find leaves the one record of Smith, so the whole
    // output is a single line and can be compared exactly. The find matches "smith" with "Smith":
    // case does not count.
    std::vector<std::string> args = {"--format", "jsonl",  "--layout",
                                     "4",        "--find", "Name=smith"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(Export(args).out, c.line);
  }
}

TEST_F(ExportTool, SqliteIsReadBySqlite3WithItsIndexesAndFullTextTable) {
  if (!std::filesystem::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "needs sqlite3";
  const ProcessResult r = Export({"--format", "sqlite", "-o", "out.sqlite"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The sqlite3 program runs each argument after the file name as a statement of its own, so the
  // answers come out in the order of the queries, one line for each.
  const ProcessResult q = RunProcess(
      "/usr/bin/sqlite3",
      {"out.sqlite", "SELECT count(*), sum(Amount) FROM app",
       "SELECT group_concat(t, ' ') FROM (SELECT typeof(Amount) t FROM app ORDER BY rowid)",
       "SELECT count(*) FROM app WHERE Notes IS NULL",
       "SELECT group_concat(name, ' ') FROM sqlite_master WHERE type = 'index'",
       "SELECT group_concat(Name, '|') FROM app WHERE rowid IN "
       "(SELECT rowid FROM app_fts WHERE app_fts MATCH 'appl*')"},
      dir.path());
  ASSERT_EQ(q.status, 0) << q.err;
  // The sum is 12.5 - 3 + 100.125 + 7 = 116.625. Whole numbers are stored as integers and the
  // others as reals, the empty note of Brown becomes NULL, and each column has an index named
  // after table and column. The word prefix "appl" is in the notes of the first two records only.
  EXPECT_EQ(q.out,
            "4|116.625\n"
            "real integer real integer\n"
            "1\n"
            "app_Name app_Amount app_Since app_Notes\n"
            "Smith, \"Jo\"|Müller\n");
  // Find gives the same records for the word.
  EXPECT_EQ(Names({"--find", "Notes=appl"}), "Smith, \"Jo\"|Müller\n");
}

TEST_F(ExportTool, FindAndSortChooseAndOrderTheRecords) {
  // Finds in a row must all hold: red notes give Smith and Adams, and Amount above 10 then leaves
  // Smith with 12.5. --or starts an alternative, and the result keeps the order of the file: Brown
  // comes before Adams though the find for Adams is given first. Amount sorts as a number (-3, 7,
  // 12.5, 100.125); as text 100.125 would come before 12.5 and 7. A field name is found in any
  // case, as "amount:desc" shows.
  const struct {
    std::vector<std::string> args;
    // What Names returns, with its closing line end; "\n" alone means that no record was found.
    std::string names;
  } cases[] = {
      {{}, "Smith, \"Jo\"|Müller|Brown|Adams\n"},
      {{"--find", "Notes=red"}, "Smith, \"Jo\"|Adams\n"},
      {{"--find", "Notes=red", "--find", "Amount=>10"}, "Smith, \"Jo\"\n"},
      {{"--find", "Notes=car", "--or", "--find", "Name=br"}, "Brown|Adams\n"},
      {{"--sort", "Amount"}, "Müller|Adams|Smith, \"Jo\"|Brown\n"},
      {{"--sort", "amount:desc"}, "Brown|Smith, \"Jo\"|Adams|Müller\n"},
      {{"--find", "Notes=apple", "--sort", "Name"}, "Müller|Smith, \"Jo\"\n"},
      {{"--find", "Name=Zed"}, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Names(c.args), c.names);
  }
}

TEST_F(ExportTool, TheExportScreensFormatsToAFileAndToStandardOutputAreTheSame) {
  for (const char* format :
       {"ascii", "tessarine", "merge", "dif", "dbase2", "dbase3", "corvanta"}) {
    SCOPED_TRACE(format);
    // out.x is written anew for each format and read back before the next round.
    const ProcessResult toFile = Export({"--format", format, "-o", "out.x"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    // The two finds joined by --or must together give every record in the order of the file, or
    // the bytes would differ from the export without a find. The argument splits at its first "=":
    // in "Name=<>=" the field is Name and the pattern is "<>=".
    const ProcessResult toStdout =
        Export({"--format", format, "--find", "Name=", "--or", "--find", "Name=<>="});
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    std::string bytes;
    ASSERT_TRUE(dir.ReadFile("out.x", bytes));
    // The corvanta format writes a database file. Its two runs are held to the same size only, and
    // the written file must pass the check of a database as well.
    if (std::string(format) != "corvanta") {
      EXPECT_TRUE(bytes == toStdout.out);
    } else {
      EXPECT_EQ(bytes.size(), toStdout.out.size());
      EXPECT_TRUE(ChecksClean(dir.path(), "out.x"));  // the summary field Total has no index
    }
  }
  const ProcessResult ascii = Export({"--format", "ascii", "--find", "Name=adams"});
  // The ascii format quotes every value, the number too, and ends the record with CR LF; it writes
  // no header line.
  EXPECT_EQ(ascii.out, "\"Adams\",\"7\",\"5/05/95\",\"red car\"\r\n");
}

TEST_F(ExportTool, BadArgumentsAndBadFilesEndWithOneLine) {
  // 2048 is a multiple of the 512-byte page, so the file has to be refused for what it holds and
  // not for an odd size.
  dir.WriteFile("junk.db", std::string(2048, 'x'));
  const struct {
    std::vector<std::string> args;
    // 2 for arguments that are wrong by themselves, such as an unknown option; 1 for those that
    // fail only against the file or the disk, such as a field that app.db lacks or a directory
    // that does not exist.
    int status;
    std::string message;
  } cases[] = {
      {{"--format", "xls"}, 2, "unknown format \"xls\""},
      {{}, 2, "no --format given"},
      {{"--format", "csv", "--find", "Amount"}, 2, "--find takes FIELD=PATTERN"},
      {{"--format", "csv", "--find", "Name=a", "--or"}, 2, "--or must be followed by a --find"},
      {{"--format", "sqlite"}, 2, "--format sqlite needs -o OUT"},
      {{"--format", "csv", "--layout", "x"}, 2, "--layout takes a layout number"},
      {{"--format", "csv", "--bogus"}, 2, "unknown option --bogus"},
      {{"--format", "csv", "--find", "Nmae=a"}, 1, "app.db: no field named \"Nmae\""},
      {{"--format", "csv", "--sort", "Colour"}, 1, "app.db: no field named \"Colour\""},
      {{"--format", "csv", "--sort", "Total"}, 1, "summary field"},
      {{"--format", "csv", "--layout", "7"}, 1, "app.db: no layout 7"},
      {{"--format", "sqlite", "--layout", "3", "-o", "x.sqlite"},
       1,
       "layout 3 has no field to export"},
      {{"--format", "csv", "-o", "nodir/out.csv"}, 1, "nodir/out.csv: cannot be written"},
      {{"--format", "sqlite", "-o", "nodir/out.sqlite"}, 1, "nodir/out.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ProcessResult r = Export(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_TRUE(r.err.starts_with("corvanta-export: ")) << r.err;
  }
  // These name a file other than app.db, so they cannot go through Export, which would put app.db
  // first.
  const struct {
    std::string file;
    std::string message;
  } files[] = {
      {"missing.db", "missing.db: no such file"},
      {"junk.db", "junk.db: not a database file"},
  };
  for (const auto& f : files) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta-export"), {f.file, "--format", "csv"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(f.message));
  }
  // Help is no failure: it comes on standard output with status 0, even though a file name stands
  // before it.
  const ProcessResult help = Export({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("exit: 0 done, 1 failed"));
}

TEST_F(ExportTool, AFileInUseOrWithAnUnfinishedChangeIsNotExported) {
  {
    // This process holds the lock while the export runs as another one. The block closes the
    // handle at its end; a lock still held would have the later exports refused for the wrong
    // reason.
    PosixFileSystem fs(dir.path());
    std::unique_ptr<FileHandle> held;
    ASSERT_EQ(fs.Open("app.db", OpenMode::ReadWrite, held), IoStatus::Ok);
    ASSERT_EQ(held->TryLock(LockMode::Exclusive), IoStatus::Ok);
    const ProcessResult r = Export({"--format", "csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("app.db: in use by another program"));
  }
  // A journal that the next open rolls back; a voided one, kept for the next change, is no
  // unfinished change.
  const std::array<uint8_t, kJournalHeaderSize> hot =
      EncodeJournalHeader(JournalHeader{7, 512, 0});
  // The header alone is enough, with no entries behind it: the export refuses the file instead of
  // rolling it back, and TearDown sees that app.db kept its bytes.
  dir.WriteFile("app.db-journal", std::string(hot.begin(), hot.end()));
  const ProcessResult r = Export({"--format", "csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("its journal lies beside it"));
  // The same length in zeros must let the export through, so what counts is the content of the
  // header and not that a journal is there.
  dir.WriteFile("app.db-journal", std::string(kJournalHeaderSize, '\0'));
  EXPECT_EQ(Export({"--format", "csv"}).status, 0);
}

TEST_F(ExportTool, ALookupSortFieldWhoseKeyASortEntryCannotHoldIsRefused) {
  // A sort entry holds a field key of at most 4 bytes: the lookup file's field Far has 5.
  ASSERT_EQ(MakeDatabase(dir,
                         "[fields]\nBranch text\n[raw]\n(3)()\n(3)(0) = 04 E0 20 00 00\n"
                         "(3)(5)()\n(3)(5)(E0 20 00 00)()\n(3)(5)(E0 20 00 00)(1) = \"Far\"\n"
                         "(3)(5)(E0 20 00 00)(2) = 01\n",
                         "far")
                .status,
            0);
  ASSERT_EQ(MakeDatabase(dir,
                         "[fields]\nName text\n\n[links]\nlink far.db on=Name=Branch\n\n"
                         "[layout 1]\nfield 1,1 Name width=6\n\n[records]\nName\nAnn\n",
                         "linked")
                .status,
            0);
  // A lookup field is named by its file and its field: Far.Far is the field Far of far.db.
  // Standard error is compared whole, so nothing else may be printed.
  const ProcessResult r =
      RunProcess(BuiltProgram("corvanta-export"),
                 {"linked.db", "--format", "csv", "--sort", "Far.Far"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "corvanta-export: linked.db: field \"Far.Far\" cannot be a sort field: a sort "
            "field needs a field key of at most 4 bytes\n");
}

TEST_F(ExportTool, TheProgressBarGoesToATerminalAndNowhereElse) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  // The process id keeps the panes of test runs going on at the same time apart.
  TmuxPane pane("cvexport-" + std::to_string(::getpid()));
  // The pane gives the export a terminal to draw on. The sleep keeps the pane open after the
  // export ends, so that its screen can still be read.
  pane.Tmux("new-session -d -x 80 -y 25 -s t \"cd " + dir.path() + " && " +
            BuiltProgram("corvanta-export") +
            " app.db --format csv -o shown.csv; echo ended:$?; sleep 30\"");
  // The full bar is 40 marks wide, and 4/4 counts the records of app.db.
  EXPECT_TRUE(pane.Shows("exporting [" + std::string(40, '#') + "] 4/4")) << pane.Screen();
  // The echo comes after the export, so once this text shows, shown.csv is complete and can be
  // compared below.
  EXPECT_TRUE(pane.Shows("ended:0")) << pane.Screen();
  // Redirected, standard error stays empty; the file is the same either way.
  const ProcessResult quiet = Export({"--format", "csv", "-o", "quiet.csv"});
  EXPECT_EQ(quiet.err, "");
  std::string shown, written;
  ASSERT_TRUE(dir.ReadFile("shown.csv", shown));
  ASSERT_TRUE(dir.ReadFile("quiet.csv", written));
  EXPECT_TRUE(shown == written);
}

// Two hundred records of a key (`prefix` and 0 to 199) and thirty words fill some hundred
// pages.
std::string WordyRecords(const std::string& prefix) {
  std::string records;
  for (int i = 0; i < 200; ++i) {
    records += prefix + std::to_string(i) + ",";
    // Record 0 has word0 to word29, record 1 word7 to word36, and the numbers wrap at 97. Thirty
    // in a row never repeat within a record, while neighbouring records share 23 of them.
    for (int w = 0; w < 30; ++w) records += " word" + std::to_string((i * 7 + w) % 97);
    records += "\n";
  }
  return records;
}

// The middle page of the file `name` in `dir` overwritten; its bytes then.
std::string DamageMiddlePage(const TempDir& dir, const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(dir.ReadFile(name, bytes));
  // The divisions round down, so the offset lies on a page boundary: 51,200 bytes are 100 pages,
  // half is 50, and the damage starts at byte 25,600.
  const size_t middle = bytes.size() / 512 / 2 * 512;
  // As many bytes go in as come out, so the file keeps its size and only the content of one page
  // is wrong.
  bytes.replace(middle, 512, std::string(512, '\xA5'));
  dir.WriteFile(name, bytes);
  return bytes;
}

TEST_F(ExportTool, ADamagedFileEndsWithTheStoresReportAndLeavesNoOut) {
  // The middle page of the records, a page of records, is overwritten. Export finds or
  // reads the records first, then meets it.
  const std::string definition =
      "[fields]\nName text\nNotes text\n\n[layout 1]\nfield 1,1 Name width=10\n"
      "field 2,1 Notes width=60\n\n[records]\nName,Notes\n" +
      WordyRecords("a");
  ASSERT_EQ(MakeDatabase(dir, definition, "big").status, 0);
  const std::string bytes = DamageMiddlePage(dir, "big.db");
  // Every name starts with "a", so the finds choose all 200 records. The first two runs go through
  // a find and the third reads the records without one.
  const std::vector<std::string> runs[] = {
      {"--format", "csv", "--find", "Name=a"},
      {"--format", "sqlite", "--find", "Name=a"},
      {"--format", "jsonl"},
  };
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(::testing::PrintToString(run));
    std::vector<std::string> args = {"big.db", "-o", "out.x"};
    args.insert(args.end(), run.begin(), run.end());
    const ProcessResult r = RunProcess(BuiltProgram("corvanta-export"), args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("corvanta-export: big.db: the file is damaged: "));
    // The failure comes after the output was named, and still no partly written out.x may stay
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.x"));
  }
  std::string after;
  ASSERT_TRUE(dir.ReadFile("big.db", after));
  // TearDown watches app.db only, so big.db is compared here with its bytes as damaged.
  EXPECT_TRUE(after == bytes);
}

// A lookup file found damaged while its values fill the lookup fields, or while a sort by
// one of them reads them, ends the run as a damaged FILE.db does, and the message names it.
TEST_F(ExportTool, ALookupFileFoundDamagedIsTheFileNamed) {
  ASSERT_EQ(
      MakeDatabase(
          dir, "[fields]\nCode text\nNotes text\n\n[records]\nCode,Notes\n" + WordyRecords("c"),
          "look")
          .status,
      0);
  std::string definition =
      "[fields]\nName text\nCode text\n\n[links]\nlink look.db on=Code=Code\n\n"
      "[layout 1]\nfield 1,1 Name width=6\nfield 1,10 \"look.Notes\" width=60\n\n"
      "[records]\nName,Code\n";
  // Record i carries the code of record i in look.db, so filling look.Notes needs every record
  // there and has to meet the damaged page.
  for (int i = 0; i < 200; ++i)
    definition += "n" + std::to_string(i) + ",c" + std::to_string(i) + "\n";
  ASSERT_EQ(MakeDatabase(dir, definition, "linked").status, 0);
  std::string base;
  ASSERT_TRUE(dir.ReadFile("linked.db", base));
  // Damaged only now, so that linked.db was made while look.db was still whole.
  const std::string lookup = DamageMiddlePage(dir, "look.db");
  // Layout 1 shows look.Notes, so the first two runs read look.db to fill a column; the third
  // needs its values for the sort as well.
  const std::vector<std::string> runs[] = {
      {"--format", "csv"},
      {"--format", "sqlite"},
      {"--format", "jsonl", "--sort", "look.Notes"},
  };
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(::testing::PrintToString(run));
    std::vector<std::string> args = {"linked.db", "-o", "out.x"};
    args.insert(args.end(), run.begin(), run.end());
    const ProcessResult r = RunProcess(BuiltProgram("corvanta-export"), args, dir.path());
    EXPECT_EQ(r.status, 1);
    // The lookup file is named with its full path, unlike a file given as an argument, which is
    // named as it was typed.
    EXPECT_EQ(r.err, "corvanta-export: " + dir.path() +
                         "/look.db: the file is damaged: a page cannot be read\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.x"));
  }
  std::string after;
  ASSERT_TRUE(dir.ReadFile("linked.db", after));
  EXPECT_TRUE(after == base);
  ASSERT_TRUE(dir.ReadFile("look.db", after));
  EXPECT_TRUE(after == lookup);
}

}  // namespace
}  // namespace cv::test
