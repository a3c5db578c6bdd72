// corvanta-import: csv and jsonl (and the Import screen's formats) added to a database file
// on the disk with the screen's checks and counts; an export read back into an empty copy
// gives the same key tree; bad lines are skipped and counted, or end the run with
// --stop-on-error, the records before them kept; bad arguments end with one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/posixfs.h"
#include "support/e2e_process.h"

namespace cv::test {
namespace {

using ::testing::HasSubstr;

// Amount has a range rule, so that an import counts invalid records as the screen does.
const char kFields[] = R"([fields]
Name      text
Amount    number smallest=0 largest=1000
Since     date
Notes     text

[layout 1]
field 1,1 Name   width=20
field 2,1 Amount width=10
field 3,1 Since  width=10
field 4,1 Notes  width=30
)";

const char kRecords[] = R"(
[records]
Name,Amount,Since,Notes
"Smith, ""Jo""",12.5,3/04/90,red apple
Müller,-3,12/25/88,green apple pie
Brown,100.125,1/02/91,
)";

class ImportTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessResult made = MakeDatabase(dir, std::string(kFields) + kRecords, "full");
    ASSERT_EQ(made.status, 0) << made.err;
    made = MakeDatabase(dir, kFields, "empty");
    ASSERT_EQ(made.status, 0) << made.err;
  }
  ProcessResult Import(const std::vector<std::string>& args) {
    return RunProcess(BuiltProgram("corvanta-import"), args, dir.path());
  }
  std::string Dump(const std::string& name) {
    const ProcessResult r = RunProcess(BuiltProgram("corvanta-dump"), {name}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }
  // The names of the records of `name`, in record order.
  std::string Names(const std::string& name) {
    const ProcessResult r =
        RunProcess(BuiltProgram("corvanta-export"), {name, "--format", "jsonl"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string names;
    for (size_t at = r.out.find("\"Name\":\""); at != std::string::npos;
         at = r.out.find("\"Name\":\"", at + 1)) {
      const size_t start = at + 8;
      names += r.out.substr(start, r.out.find('"', start) - start) + "|";
    }
    return names;
  }

  TempDir dir;
};

TEST_F(ImportTool, AnExportReadBackIntoAnEmptyCopyGivesTheSameKeyTree) {
  // The Import screen's formats change values on the way (ASCII quotes, dBASE dates); the
  // formats of today carry them unchanged.
  for (const char* format : {"csv", "jsonl"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(MakeDatabase(dir, kFields, "empty").status, 0);
    // jsonl shows values as the items do unless --raw ("-3" as "(3)").
    const ProcessResult out =
        RunProcess(BuiltProgram("corvanta-export"),
                   {"full.db", "--format", format, "--raw", "-o", "out"}, dir.path());
    ASSERT_EQ(out.status, 0) << out.err;
    const ProcessResult in = Import({"empty.db", "--format", format, "out"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "3 records imported, 1 invalid\n");
    // The one difference is the invalid mark (20) of the record whose Amount breaks the
    // range: corvanta-make stores records without checking them.
    const std::string full = Dump("full.db"), copy = Dump("empty.db");
    const std::string marks =
        "(20)()\n(20)() = \"\"\n(20)(2)()\n(20)(2)() = \"\"\n(20)(2)(2) = 04\n";
    ASSERT_TRUE(copy.ends_with(marks))
        << copy.substr(copy.size() > 200 ? copy.size() - 200 : 0);
    EXPECT_TRUE(full == copy.substr(0, copy.size() - marks.size()));
    EXPECT_TRUE(ChecksClean(dir.path(), "empty.db"));
  }
}

TEST_F(ImportTool, BadLinesAreSkippedAndCountedOrEndTheRun) {
  const struct {
    const char* format;
    std::string input;
    bool stop;
    std::string names;    // the records in the file afterwards
    std::string message;  // on stderr
  } cases[] = {
      {"csv", "Name,Notes\r\nA,x\r\nB,\"open\r\nC,y\r\n", false, "A|",
       "line 3: a quoted value is not closed; 1 bad line skipped"},
      {"csv", "Name,Notes\nA,x\nB\"q,y\nC,z\nD,w,extra\n", false, "A|C|",
       "line 3: a quote inside a value that does not begin with one; 2 bad lines skipped"},
      {"csv", "Name,Notes\nA,x\nB\"q,y\nC,z\n", true, "A|",
       "line 3: a quote inside a value that does not begin with one; the records before it"},
      {"csv", "Name,Notes\n\"A\"x,y\nB,\"two\nlines\"\nC,\"a\"\"b\"\n", false, "B|C|",
       "line 2: text after a closing quote; 1 bad line skipped"},
      {"jsonl",
       "{\"Name\":\"A\",\"Amount\":5}\n{\"Name\":\"B\",\"Colour\":\"red\"}\n{\"Name\":null}\n"
       "not json\n{\"Name\":\"C\",\"Amount\":true}\n{\"Name\":\"\\u00fc\"}\n",
       false, "A|ü|",
       "line 2: no field \"Colour\" among the layout's fields; 3 bad lines skipped"},
      {"jsonl", "{\"Name\":\"A\"}\n{\"Name\":\"B\"\n{\"Name\":\"C\"}\n", true, "A|",
       "line 2: no \",\" or \"}\" after a value; the records before it are imported"},
      {"jsonl", "{\"Name\":\"\\u20ac\"}\n", false, "",
       "line 1: the value of \"Name\" holds a character CP437 lacks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ASSERT_EQ(MakeDatabase(dir, kFields, "empty").status, 0);
    dir.WriteFile("in", c.input);
    std::vector<std::string> args = {"empty.db", "--format", c.format, "in"};
    if (c.stop) args.push_back("--stop-on-error");
    const ProcessResult r = Import(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("corvanta-import: in: " + c.message));
    EXPECT_EQ(Names("empty.db"), c.names);
    EXPECT_TRUE(ChecksClean(dir.path(), "empty.db"));
  }
}

TEST_F(ImportTool, BadArgumentsAndBadFilesEndWithOneLine) {
  dir.WriteFile("junk.db", std::string(2048, 'x'));
  dir.WriteFile("wrong.csv", "Name,Colour\nA,red\n");
  dir.WriteFile("a.dbf", "not a dbase file");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"empty.db", "in.csv"}, 2, "no --format given"},
      {{"empty.db", "--format", "xls", "in"}, 2, "unknown format \"xls\""},
      {{"empty.db", "--format", "csv"}, 2, "give the database file and the file to import"},
      {{"empty.db", "--format", "corvanta", "-"}, 2, "not standard input"},
      {{"empty.db", "--format", "csv", "--layout", "0", "in"},
       2,
       "--layout takes a layout number"},
      {{"empty.db", "--format", "csv", "--layout", "9", "wrong.csv"},
       1,
       "empty.db: no layout 9"},
      {{"empty.db", "--format", "csv", "wrong.csv"},
       1,
       "wrong.csv: line 1: no field \"Colour\" among the layout's fields"},
      {{"empty.db", "--format", "csv", "missing.csv"}, 1, "missing.csv: cannot be read"},
      {{"empty.db", "--format", "dbase3", "a.dbf"}, 1, "a.dbf: not a valid dbase3 file"},
      {{"missing.db", "--format", "csv", "wrong.csv"}, 1, "missing.db: no such file"},
      {{"junk.db", "--format", "csv", "wrong.csv"}, 1, "junk.db: not a database file"},
  };
  const std::string before = Dump("empty.db");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ProcessResult r = Import(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_TRUE(r.err.starts_with("corvanta-import: ")) << r.err;
  }
  EXPECT_EQ(Dump("empty.db"), before);
  EXPECT_EQ(Import({"--help"}).status, 0);
}

TEST_F(ImportTool, AFileInUseOrDamagedIsLeftAsItWas) {
  // A file of some pages whose pages after the first two (the store's header) are
  // overwritten.
  std::string records = "\n[records]\nName,Notes\n";
  for (int i = 0; i < 100; ++i)
    records += "N" + std::to_string(i) + ",note number " + std::to_string(i) + "\n";
  ASSERT_EQ(MakeDatabase(dir, kFields + records, "damaged").status, 0);
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("damaged.db", bytes));
  ASSERT_GT(bytes.size(), 1024u);
  bytes.replace(1024, bytes.size() - 1024, std::string(bytes.size() - 1024, '\xA5'));
  dir.WriteFile("damaged.db", bytes);
  dir.WriteFile("in.csv", "Name,Notes\nZed,new\n");
  PosixFileSystem fs(dir.path());
  std::unique_ptr<FileHandle> held;
  ASSERT_EQ(fs.Open("full.db", OpenMode::ReadWrite, held), IoStatus::Ok);
  ASSERT_EQ(held->TryLock(LockMode::Exclusive), IoStatus::Ok);
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"full.db", "corvanta-import: full.db: in use by another program"},
      {"damaged.db", "corvanta-import: damaged.db: the file is damaged: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string before, after;
    ASSERT_TRUE(dir.ReadFile(c.file, before));
    const ProcessResult r = Import({c.file, "--format", "csv", "in.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message));
    ASSERT_TRUE(dir.ReadFile(c.file, after));
    EXPECT_TRUE(after == before);
  }
}

}  // namespace
}  // namespace cv::test
