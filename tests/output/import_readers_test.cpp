// The readers of the file formats: the cases each format treats apart, as tables of input
// bytes and the records read; the writers' fixture read back by every reader; the header
// checks; damaged files ending where their damage starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/dbase_readers.h"
#include "output/dif_reader.h"
#include "output/export_fixture.h"
#include "output/import_fixture.h"
#include "output/import_reader.h"

namespace cv::test {
namespace {

// One row of a table: the bytes a reader of the type gets, and the text ReadAll must give for
// them, which is "no reader" when the header is refused. The limit goes to the reader as the
// number of fields kept of a record.
struct Case {
  ExportType type;
  std::string bytes;
  std::string records;
  size_t limit = 100;
};

void Check(const Case& c) {
  SCOPED_TRACE(std::string(InfoOf(c.type).menuWord) + ": " + c.bytes);
  EXPECT_EQ(ReadAll(c.type, c.bytes, c.limit), c.records);
}

TEST(ImportReaders, TextFormatsSplitRecordsAndFields) {
  // Ten bytes more than a part holds. With three blanks after it the value comes back trimmed as
  // parts of 240 and 10 bytes, while the 240 bytes of x250.substr(10) stay a plain value without
  // braces.
  const std::string x250(250, 'x');
  // A \x1a byte ends the input, so "c,d" after it gives no record. With a limit of 2 the fields c
  // and d are dropped, but the reader still goes on to the next line and gives e. In Merge a
  // backslash ends a field, so one before the line end leaves an empty last field, and an & there
  // joins the next text line: "ab&" and "cd" give "abcd".
  const Case cases[] = {
      {ExportType::Ascii, "\"Smith\",'O''Brien', 42\r\n", "Smith;O;42\n"},
      {ExportType::Ascii, "\r\n\t  a,,b  ,\r\n\r\nc", "a;;b\nc\n"},
      {ExportType::Ascii, "\"a,b\" x,\"line\r\nbreak\"", "a,b;line\r\nbreak\n"},
      {ExportType::Ascii, "\"one\x11two\"", "{one\x11|two}\n"},
      {ExportType::Ascii, "\"open", "open\n"},
      {ExportType::Ascii,
       "a,b\x1a"
       "c,d\r\n",
       "a;b\n"},
      {ExportType::Ascii, "a,b,c,d\r\ne", "a;b\ne\n", 2},
      {ExportType::Ascii, x250 + "   ",
       "{" + x250.substr(0, 240) + "|" + x250.substr(240) + "}\n"},
      {ExportType::Ascii, x250.substr(10), x250.substr(10) + "\n"},
      {ExportType::Merge, "a\\b\\\r\n", "a;b;\n"},
      {ExportType::Merge, "ab&\r\n\ncd\\e\\\r\n", "abcd;e;\n"},
      {ExportType::Merge, "a&b\\&\x1a", "a&b;\n"},
      {ExportType::Merge, " x \\y\r\n\r\nz", " x;y\nz\n"},
      {ExportType::Merge, "p\x11q\\", "{p\x11|q};\n"},
      {ExportType::Tessarine,
       "a\tb\x0b"
       "c\r  d\t\r",
       "a;{b\x11|c}\nd;\n"},
      {ExportType::Tessarine, "\r\n \r", ""},
  };
  for (const Case& c : cases) Check(c);
}

// The writers' fixture as each reader gives it back.
TEST(ImportReaders, ReadTheWritersFixture) {
  const ExportFixture x = SmallExport();
  const std::string texts = "Ann \"Bo\";a\\b;1234.50;7;1/2/85;one two three;9:30am\n";
  const std::string quoted = "Ann 'Bo';a\\b;1234.50;7;1/2/85;one two three;9:30am\n";
  // The differences come from bytes a format needs for itself. Ascii and Dif give double quotes
  // back as single ones, Merge gives the backslash back as "/" and an empty field after the last
  // separator, and Tessarine gives a tab inside a value back as \x10.
  const Case cases[] = {
      {ExportType::Ascii, WriteAll(ExportType::Ascii, x), quoted + "tab\there;;;;;;\n"},
      {ExportType::Tessarine, WriteAll(ExportType::Tessarine, x),
       texts + "tab\x10here;;;;;;\n"},
      {ExportType::Merge, WriteAll(ExportType::Merge, x),
       "Ann \"Bo\";a/b;1234.50;7;1/2/85;"
       "one two three;9:30am;\n"
       "tab\there;;;;;;;\n"},
      {ExportType::Dif, WriteAll(ExportType::Dif, x), quoted + "tab\there;;;;;;\n"},
      {ExportType::DBase3, WriteAll(ExportType::DBase3, x),
       "Ann \"Bo\";a\\b;1234.50;7;01/02/1985;one two three;9:30am\ntab\there;;;;;;\n"},
      {ExportType::DBase2, WriteAll(ExportType::DBase2, x), texts + "tab\there;;;;;;\n"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ImportReaders, DBaseRecordMarksAndTheEndOfTheFile) {
  const std::string table = WriteAll(ExportType::DBase3, SmallExport());
  // The offset of the first record: a header of 32 bytes, seven field descriptors of 32 bytes and
  // two more bytes, 258 in all. The byte there is the record's deletion mark.
  const size_t first = 32 * 7 + 34;
  std::string deleted = table;
  deleted[first] = '*';
  deleted[4] = 0;  // the header's record count is not what is read
  // A copy of the first record, 77 bytes long, goes behind the table while the header stays as it
  // was, and the reader must still give it as a third record.
  const std::string again = table + table.substr(first, 77) + "\x1A";
  // The file ends 30 bytes into the second record, and a record that is not whole is not given.
  const std::string cut = table.substr(0, first + 77 + 30);
  const std::string second = "tab\there;;;;;;\n";
  const std::string one = "Ann \"Bo\";a\\b;1234.50;7;01/02/1985;one two three;9:30am\n";
  const Case cases[] = {
      {ExportType::DBase3, deleted, second},
      {ExportType::DBase3, again, one + second + one},
      {ExportType::DBase3, cut, one},
      {ExportType::DBase3, table, "Ann \"Bo\";a\\b\n" + std::string("tab\there;\n"), 2},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ImportReaders, DBaseDates) {
  // Eight digits are year, month and day, and come back as month/day/year. Eight characters that
  // start with a blank give an empty text, and the shorter "1985" is returned as it is.
  const struct {
    std::string stored, text;
  } cases[] = {
      {"19850102", "01/02/1985"}, {"        ", ""}, {" 9850102", ""}, {"1985", "1985"}};
  for (const auto& c : cases) EXPECT_EQ(DBaseDateText(c.stored), c.text) << c.stored;
}

TEST(ImportReaders, HeadersThatAreNotOfTheirType) {
  const std::string db3 = WriteAll(ExportType::DBase3, SmallExport());
  const std::string db2 = WriteAll(ExportType::DBase2, SmallExport());
  // Takes the bytes by value, so db3 and db2 stay intact for the rows that follow.
  auto with = [](std::string bytes, size_t at, char c) {
    bytes[at] = c;
    return bytes;
  };
  // Byte 0 is the version, 3 for dBASE III and 2 for dBASE II. The field descriptors start at 32
  // and at 8, with the name first and the type letter at offset 11. The cut at 520 is one byte
  // short of the 521-byte dBASE II header.
  const Case cases[] = {
      {ExportType::DBase3, with(db3, 0, 2), "no reader"},
      {ExportType::DBase3, with(db3, 32 + 11, 'X'), "no reader"},
      {ExportType::DBase3, with(db3, 32 + 3, '!'), "no reader"},
      {ExportType::DBase3, db3.substr(0, 40), "no reader"},
      {ExportType::DBase3, "", "no reader"},
      {ExportType::DBase2, with(db2, 0, 3), "no reader"},
      {ExportType::DBase2, with(db2, 8 + 11, 'D'), "no reader"},
      {ExportType::DBase2, db2.substr(0, 520), "no reader"},
      {ExportType::Dif, "TABLE\r\n0,2\r\n\"\"\r\n", "no reader"},
      {ExportType::Dif, "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,1\r\n\"\"\r\n", "no reader"},
      {ExportType::Dif, "table\r\n0,1\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n", "no reader"},
  };
  for (const Case& c : cases) Check(c);
}

std::string Dif(const std::string& tuples, const std::string& data) {
  return "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,2\r\n\"\"\r\nTUPLES\r\n0," + tuples +
         "\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n" + data;
}

TEST(ImportReaders, DifItems) {
  // A tuple count of 0 gives no record though a tuple follows. An item of type 2, or of type -1
  // with a word other than BOT or EOD, becomes an empty field. Nothing is read after EOD, and a
  // file cut inside a string still gives the record begun.
  const Case cases[] = {
      {ExportType::Dif,
       Dif("1", "-1,0\r\nBOT\r\n0,1.5E3\r\nV\r\n0,1E300\r\nV\r\n-1,0\r\nEOD\r\n"),
       "1500.;??????????\n"},
      {ExportType::Dif, Dif("0", "-1,0\r\nBOT\r\n0,1\r\nV\r\n-1,0\r\nEOD\r\n"), ""},
      {ExportType::Dif,
       Dif("2",
           "-1,0\r\nBOT\r\n1,0\r\n  \"a \"b\" c\" \r\n2,0\r\nx\r\n-1,0\r\nTOP\r\n"
           "-1,0\r\nBOT\r\n 0 , 42 \n\"\"\n-1,0\r\nEOD\r\n-1,0\r\nBOT\r\n1,0\r\nlost\r\n"),
       "a \"b\" c;;\n42\n"},
      {ExportType::Dif, Dif("1", "-1,0\r\nBOT\r\n1,0\r\n\"cut"), "cut\n"},
      {ExportType::Dif, Dif("1", "-1,0\r\nEOD\r\n"), ""},
      {ExportType::Dif, Dif("1", ""), ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ImportReaders, DifExponents) {
  const struct {
    std::string text, plain;
  } cases[] = {
      {"1.5E3", "1500."}, {"1E2", "100."},         {"2.50E-1", ".25"},
      {"5E-3", ".005"},   {"-.5E-1", "-.05"},      {"1.5E+3", "1500."},
      {"3E", "3."},       {"1E300", "??????????"}, {"1E-251", "??????????"},
      {"7.25E0", "7.25"}, {"12.5E1", "125."},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandExponent(c.text), c.plain) << c.text;
  // The largest exponent here that is still written out: a 1, 250 zeros and the point make 252
  // characters.
  EXPECT_EQ(ExpandExponent("1E250").size(), 252u);
}

}  // namespace
}  // namespace cv::test
