// Files written by the programs people use, read by the import readers: dBASE III by
// Python's dbf, comma-separated text by Python's csv and gnumeric's ssconvert, DIF by
// ssconvert.
#include <gtest/gtest.h>

#include <string>

#include "output/import_fixture.h"
#include "support/e2e_process.h"
#include "support/peers.h"

namespace cv::test {
namespace {

// Runs the script in a new directory and reads back the file it wrote there.
std::string PeerFile(const std::string& script, const std::string& name) {
  TempDir dir;
  const ProcessResult r = RunPython(script, {name}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::string bytes;
  EXPECT_TRUE(dir.ReadFile(name, bytes));
  return bytes;
}

TEST(ImportPeers, DBase3WrittenByDbf) {
  if (!PythonHasModule("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  const std::string script = R"(import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'name C(10); amount N(8,2); born D; ok L', dbf_type='db3',
              codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Smith', 12.5, datetime.date(1985, 1, 2), True))
t.append(('Gone', 1, None, None))
t.append(("O'Brien", None, None, False))
dbf.delete(t[1])
t.close()
)";
  EXPECT_EQ(ReadAll(ExportType::DBase3, PeerFile(script, "t.dbf")),
            "Smith;12.50;01/02/1985;T\n"
            "O'Brien;;;F\n");
}

TEST(ImportPeers, AsciiWrittenByCsv) {
  const std::string script = R"(import sys, csv
with open(sys.argv[1], 'w', newline='', encoding='cp437') as f:
    w = csv.writer(f)
    w.writerow(['Smith', 42, 'a, b', '  lead'])
    w.writerow(['say "hi"', '', 1.5])
    w.writerow(['M\u00fcller'])
)";
  // Doubled quotes are no escape: the text after the second quote is passed over.
  EXPECT_EQ(ReadAll(ExportType::Ascii, PeerFile(script, "t.csv")),
            "Smith;42;a, b;lead\n"
            "say;;1.5\n"
            "M\x81ller\n");
}

TEST(ImportPeers, DifWrittenBySsconvert) {
  if (!SsconvertPresent()) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  TempDir dir;
  dir.WriteFile("t.html",
                "<html><body><table><tr><td>Smith</td><td>42</td><td>1500</td></tr>"
                "<tr><td>O \"B\"</td><td>-0.25</td><td></td></tr></table></body></html>");
  const ProcessResult r =
      RunProcess(kSsconvert, {"--export-type=Gnumeric_dif:dif", "t.html", "t.dif"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("t.dif", bytes));
  EXPECT_EQ(ReadAll(ExportType::Dif, bytes), "Smith;42;1500\nO \"B\";-0.25;\n");
}

TEST(ImportPeers, AsciiWrittenBySsconvert) {
  if (!SsconvertPresent()) GTEST_SKIP() << "gnumeric (ssconvert) is not installed";
  TempDir dir;
  dir.WriteFile("t.html",
                "<html><body><table><tr><td>Smith</td><td>42</td><td>a, b</td></tr>"
                "<tr><td>O \"B\"</td><td>-0.25</td><td></td></tr></table></body></html>");
  const ProcessResult r = RunProcess(
      kSsconvert, {"--export-type=Gnumeric_stf:stf_csv", "t.html", "t.csv"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("t.csv", bytes));
  // A doubled quote is no escape: the text after the second quote is passed over.
  EXPECT_EQ(ReadAll(ExportType::Ascii, bytes), "Smith;42;a, b\nO;-0.25\n");
}

}  // namespace
}  // namespace cv::test
