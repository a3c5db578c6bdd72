// What we write, read back by the programs people read it with: dBASE III by Python's
// dbfread and dbf, DIF, ASCII and Tessarine by gnumeric's ssconvert, ASCII and Tessarine by
// Python's csv.
#include <gtest/gtest.h>

#include <string>

#include "output/export_fixture.h"
#include "support/e2e_process.h"
#include "support/peers.h"

namespace cv::test {
namespace {

// Writes the fixture in `type` to `name` in `dir`.
void WriteFixture(const TempDir& dir, ExportType type, const std::string& name) {
  dir.WriteFile(name, WriteAll(type, SmallExport()));
}

// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. After a
// failed script the caller's comparison still runs, on whatever was printed before the failure,
// and the script's stderr stands in the message.
std::string Output(const ProcessResult& r) {
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The records of the fixture as both dBASE readers give them: text without its padding,
// numbers and dates as values, empty numbers and dates as None.
constexpr char kDBase3Records[] =
    "['Ann \"Bo\"', 'a\\\\b', 1234.5, '7', datetime.date(1985, 1, 2), 'one two three', "
    "'9:30am']\n"
    "['tab\\there', '', None, '', None, '', '']\n";

// Both dBASE III tests read the same bytes, so a difference between their expectations is the
// reader's doing. Since is 10 long in the fixture but comes back as D 8, because the file holds a
// date as eight digits and not as the text 1/2/85.
TEST(ExportPeers, DbfreadReadsDBase3) {
  if (!PythonHasModule("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  TempDir dir;
  WriteFixture(dir, ExportType::DBase3, "t.dbf");
  const std::string script = R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict')
for f in t.fields: print(f.name, f.type, f.length, f.decimal_count)
for r in t: print(list(r.values()))
)";
  EXPECT_EQ(Output(RunPython(script, {"t.dbf"}, dir.path())),
            "LAST_NAME C 12 0\n"
            "MUELLER C 6 0\n"
            "AMOUNT N 8 2\n"
            "CODE C 3 0\n"
            "SINCE D 8 0\n"
            "NOTES C 30 0\n"
            "AT C 8 0\n" +
                std::string(kDBase3Records));
}

TEST(ExportPeers, DbfReadsDBase3) {
  if (!PythonHasModule("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  TempDir dir;
  WriteFixture(dir, ExportType::DBase3, "t.dbf");
  // This reader hands text back with its padding, so the script strips it before printing and both
  // tests can share kDBase3Records. It also gives the field type as a number, hence chr(), and the
  // names in lower case although the header holds them in upper case.
  const std::string script = R"(import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp437')
t.open(dbf.READ_ONLY)
for n in t.field_names:
    i = t.field_info(n)
    print(n, chr(i.field_type), i.length, i.decimal)
for r in t: print([v.rstrip() if isinstance(v, str) else v for v in r])
t.close()
)";
  EXPECT_EQ(Output(RunPython(script, {"t.dbf"}, dir.path())),
            "last_name C 12 0\n"
            "mueller C 6 0\n"
            "amount N 8 2\n"
            "code C 3 0\n"
            "since D 8 0\n"
            "notes C 30 0\n"
            "at C 8 0\n" +
                std::string(kDBase3Records));
}

// The csv module belongs to Python's standard library, so asking for it only asks whether python3
// is there.
TEST(ExportPeers, PythonCsvReadsAsciiAndTessarine) {
  if (!PythonHasModule("csv")) GTEST_SKIP() << "python3 is not installed";
  TempDir dir;
  WriteFixture(dir, ExportType::Ascii, "t.asc");
  WriteFixture(dir, ExportType::Tessarine, "t.txt");
  // newline='' leaves the line ends to the csv reader, which has to cope with CR LF in ASCII and a
  // lone CR in Tessarine. QUOTE_NONE is needed for Tessarine because its quotes are plain text:
  // the first value holds two of them and none encloses a field.
  const std::string script = R"(import sys, csv
with open(sys.argv[1], newline='', encoding='cp437') as f:
    for row in csv.reader(f): print(row)
with open(sys.argv[2], newline='', encoding='cp437') as f:
    for row in csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE): print(row)
)";
  // ASCII encloses text in quotes, so a quote inside becomes an apostrophe and a TAB can stay. In
  // Tessarine it is the other way round: the quotes stay, and the TAB, being the separator, is
  // written as \x10.
  EXPECT_EQ(Output(RunPython(script, {"t.asc", "t.txt"}, dir.path())),
            "[\"Ann 'Bo'\", 'a\\\\b', '1234.50', '7', '1/2/85', 'one two three', '9:30am']\n"
            "['tab\\there', '', '', '', '', '', '']\n"
            "['Ann \"Bo\"', 'a\\\\b', '1234.50', '7', '1/2/85', 'one two three', '9:30am']\n"
            "['tab\\x10here', '', '', '', '', '', '']\n");
}

TEST(ExportPeers, SsconvertReadsDifAsciiAndTessarine) {
  if (!SsconvertPresent()) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  // ssconvert takes "1/2/85" and "9:30am" for a date and a time, and writes them its way.
  const std::string quoted =
      "\"Ann 'Bo'\",a\\b,1234.5,7,1985/01/02,\"one two three\",09:30:00\n";
  struct Case {
    ExportType type;
    std::string file;
    std::string importType;
    std::string csv;
  };
  // The number is written as 1234.50 but comes back as 1234.5, since it is read as a value. Only
  // the Tessarine row keeps real quotes, which the CSV output then doubles.
  const Case cases[] = {
      {ExportType::Dif, "t.dif", "Gnumeric_dif:dif", quoted + "\"tab\there\",,,,,,\n"},
      {ExportType::Ascii, "t.asc", "Gnumeric_stf:stf_csvtab", quoted + "\"tab\there\",,,,,,\n"},
      {ExportType::Tessarine, "t.txt", "Gnumeric_stf:stf_csvtab",
       "\"Ann \"\"Bo\"\"\",a\\b,1234.5,7,1985/01/02,\"one two three\",09:30:00\n"
       "tab\x10here,,,,,,\n"},
  };
  // A new directory for each case keeps a t.csv of the case before from being taken for this one's
  // result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    WriteFixture(dir, c.type, c.file);
    const ProcessResult r = RunProcess(kSsconvert,
                                       {"--import-type=" + c.importType,
                                        "--export-type=Gnumeric_stf:stf_csv", c.file, "t.csv"},
                                       dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string csv;
    ASSERT_TRUE(dir.ReadFile("t.csv", csv));
    EXPECT_EQ(csv, c.csv);
  }
}

}  // namespace
}  // namespace cv::test
