// The bytes of every file format over the small fixture, the dBASE headers and their
// limits, the field names of each format and Merge's line continuation.
#include <gtest/gtest.h>

#include <string>

#include "output/dbase_writers.h"
#include "output/export_fixture.h"
#include "output/export_formats.h"
#include "output/export_writer.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Built by count, because a string made from a literal would end at its first zero byte.
std::string Zeros(size_t n) { return std::string(n, '\0'); }
std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST(ExportWriters, TextFormatsWriteTheFixtureByteForByte) {
  const ExportFixture x = SmallExport();
  struct Case {
    ExportType type;
    std::string bytes;
  };
  // Each format protects its own separators. Merge ends every field with a backslash, so the one
  // in a\b becomes a slash, and the second record shows seven in a row for its text and six empty
  // fields. DIF writes a number as "0,value" and V, but an empty number as an empty string.
  const Case cases[] = {
      {ExportType::Ascii,
       "\"Ann 'Bo'\",\"a\\b\",1234.50,\"7\",\"1/2/85\",\"one two three\",\"9:30am\"\r\n"
       "\"tab\there\",\"\",,\"\",\"\",\"\",\"\"\r\n"},
      {ExportType::Tessarine,
       "Ann \"Bo\"\ta\\b\t1234.50\t7\t1/2/85\tone two three\t9:30am\r"
       "tab\x10here\t\t\t\t\t\t\r"},
      {ExportType::Merge,
       "Ann \"Bo\"\\a/b\\1234.50\\7\\1/2/85\\one two three\\9:30am\\\r\n"
       "tab\there\\\\\\\\\\\\\\\r\n"},
      {ExportType::Dif,
       "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0,7\r\n\"\"\r\nTUPLES\r\n0,2\r\n\"\"\r\n"
       "DATA\r\n0,0\r\n\"\"\r\n"
       "-1,0\r\nBOT\r\n1,0\r\n\"Ann 'Bo'\"\r\n1,0\r\n\"a\\b\"\r\n0,1234.50\r\nV\r\n"
       "1,0\r\n\"7\"\r\n1,0\r\n\"1/2/85\"\r\n1,0\r\n\"one two three\"\r\n1,0\r\n\"9:30am\"\r\n"
       "-1,0\r\nBOT\r\n1,0\r\n\"tab\there\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n"
       "1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n1,0\r\n\"\"\r\n"
       "-1,0\r\nEOD\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(InfoOf(c.type).menuWord);
    // Compared as hex so that control characters and line ends can be told apart in a failure
    // message.
    EXPECT_EQ(Hex(WriteAll(c.type, x)), Hex(c.bytes));
  }
}

// 32 bytes: 11 for the name, 1 for the type, 4 zeros, length and decimals, 14 zeros. The name must
// not exceed 11 characters, or the unsigned subtraction wraps round.
std::string DBase3Descriptor(const std::string& name, char type, int length, int decimals) {
  return name + Zeros(11 - name.size()) + type + Zeros(4) + Bytes({length, decimals}) +
         Zeros(14);
}

TEST(ExportWriters, DBase3WritesTheFixtureByteForByte) {
  // The date 2027-01-03 is stored as 127, 1, 3, the year counted from 1900. The header length 2, 1
  // is 2 + 256 = 258, low byte first. The record length 76 is one leading blank plus 12 + 6 + 8 +
  // 3 + 8 + 30 + 8.
  const std::string header =
      Bytes({3, 127, 1, 3}) + Bytes({2, 0, 0, 0}) + Bytes({2, 1}) + Bytes({76, 0}) + Zeros(20) +
      DBase3Descriptor("LAST_NAME", 'C', 12, 0) + DBase3Descriptor("MUELLER", 'C', 6, 0) +
      DBase3Descriptor("AMOUNT", 'N', 8, 2) + DBase3Descriptor("CODE", 'C', 3, 0) +
      DBase3Descriptor("SINCE", 'D', 8, 0) + DBase3Descriptor("NOTES", 'C', 30, 0) +
      DBase3Descriptor("AT", 'C', 8, 0) + "\r0";
  // Text is padded on the right, numbers on the left: 1234.50 has seven characters in a field of 8
  // and so follows one blank. The three parts of Notes make 13 characters, and 17 blanks fill the
  // field to 30.
  const std::string first =
      " Ann \"Bo\"    a\\b    1234.507  19850102one two three" + Blanks(17) + "9:30am  ";
  const std::string second = " tab\there" + Blanks(4 + 6 + 8 + 3 + 8 + 30 + 8);
  ASSERT_EQ(first.size(), 76u);
  ASSERT_EQ(second.size(), 76u);
  EXPECT_EQ(Hex(WriteAll(ExportType::DBase3, SmallExport())),
            Hex(header + first + second + "\x1A"));
}

// 16 bytes here, half of a dBASE III descriptor, with the decimals in the last one.
std::string DBase2Descriptor(const std::string& name, char type, int length, int decimals) {
  return name + Zeros(11 - name.size()) + type + Bytes({length, 0, 0, decimals});
}

TEST(ExportWriters, DBase2WritesTheFixtureByteForByte) {
  // The count takes two bytes and comes before the date, which runs month, day, year. The record
  // is 78 long, two more than in dBASE III, because Since stays text of its full length 10.
  std::string header =
      Bytes({2, 2, 0, 1, 3, 127, 78, 0}) + DBase2Descriptor("Last:name", 'C', 12, 0) +
      DBase2Descriptor("M:ller", 'C', 6, 0) + DBase2Descriptor("Amount", 'N', 8, 2) +
      DBase2Descriptor("Code", 'C', 3, 0) + DBase2Descriptor("Since", 'C', 10, 0) +
      DBase2Descriptor("Notes", 'C', 30, 0) + DBase2Descriptor("At", 'C', 8, 0) + "\r";
  // The header has a fixed length however few fields there are, so zeros follow the CR up to it.
  header += Zeros(kDBase2HeaderLength - header.size());
  const std::string first =
      " Ann \"Bo\"    a\\b    1234.507  1/2/85    one two three" + Blanks(17) + "9:30am  ";
  const std::string second = " tab\there" + Blanks(4 + 6 + 8 + 3 + 10 + 30 + 8);
  ASSERT_EQ(first.size(), 78u);
  EXPECT_EQ(Hex(WriteAll(ExportType::DBase2, SmallExport())),
            Hex(header + first + second + "\x1A"));
}

TEST(ExportWriters, DBase2DescribesTheFirst32FieldsAndWritesThemAll) {
  ExportFixture x;
  std::vector<FieldText> record;
  for (int i = 1; i <= 40; ++i) {
    x.table.fields.push_back(Field(FieldType::Text, i, 1, "F" + std::to_string(i)));
    // Field i holds the letter i % 26 places after A, so the first is B, the 26th A and the 40th
    // O. Neighbouring fields differ, and a shifted record would show.
    record.push_back(Value(std::string(1, static_cast<char>('A' + i % 26))));
  }
  x.records = {record};
  const std::string out = WriteAll(ExportType::DBase2, x);
  ASSERT_EQ(out.size(), kDBase2HeaderLength + 41 + 1);
  EXPECT_EQ(out.substr(6, 2), Bytes({41, 0}));  // the record length counts all 40
  // Descriptors start at offset 8 and take 16 bytes each, so the 32nd lies at 504 and the CR after
  // it at 520.
  EXPECT_EQ(out.substr(8 + 16 * 31, 11), "F32" + Zeros(8));
  EXPECT_EQ(out[520], '\r');
  EXPECT_EQ(out.substr(kDBase2HeaderLength, 3), " BC");
  // Offset 0 is the leading blank, so offset 38 holds field 38. M, N and O are fields 38 to 40,
  // which have no descriptor but are written all the same, and the end mark follows.
  EXPECT_EQ(out.substr(kDBase2HeaderLength + 38, 4), "MNO\x1A");
}

TEST(ExportWriters, OlderFormatsStopTheRecordCountAt65535) {
  struct Case {
    uint32_t records;
    std::string dbase2;  // bytes 1-2
    std::string dbase3;  // bytes 4-7
    std::string tuples;  // the DIF line
  };
  // 70000 is 0x11170, which dBASE III stores as 70 11 01 00. It does not fit the two bytes of
  // dBASE II, which stay at FF FF, and DIF stops at the same limit.
  const Case cases[] = {
      {0, Bytes({0, 0}), Bytes({0, 0, 0, 0}), "0,0"},
      {65535, Bytes({0xFF, 0xFF}), Bytes({0xFF, 0xFF, 0, 0}), "0,65535"},
      {70000, Bytes({0xFF, 0xFF}), Bytes({0x70, 0x11, 0x01, 0}), "0,65535"},
  };
  ExportFixture x = SmallExport();
  // Without records the headers can take their count only from table.recordCount.
  x.records.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    x.table.recordCount = c.records;
    EXPECT_EQ(Hex(WriteAll(ExportType::DBase2, x).substr(1, 2)), Hex(c.dbase2));
    EXPECT_EQ(Hex(WriteAll(ExportType::DBase3, x).substr(4, 4)), Hex(c.dbase3));
    EXPECT_NE(WriteAll(ExportType::Dif, x).find("TUPLES\r\n" + c.tuples + "\r\n"),
              std::string::npos);
    // the count written again at the end of a run
    auto patchOf = [&](ExportType type) {
      return MakeExportWriter(type, x.table)->RecordCountPatch(c.records);
    };
    const HeaderPatch two = patchOf(ExportType::DBase2);
    EXPECT_EQ(two.offset, 1u);
    EXPECT_EQ(Hex(two.bytes), Hex(c.dbase2));
    const HeaderPatch three = patchOf(ExportType::DBase3);
    EXPECT_EQ(three.offset, 4u);
    EXPECT_EQ(Hex(three.bytes), Hex(c.dbase3));
    // An empty patch means that the DIF count stays as the header gave it.
    EXPECT_TRUE(patchOf(ExportType::Dif).bytes.empty());
  }
}

TEST(ExportWriters, DBaseFieldNamesAreCutAndMappedPerFormat) {
  struct Case {
    std::string name;
    std::string dbase2;
    std::string dbase3;
  };
  // dBASE II keeps the case and puts one colon for each character it cannot take. dBASE III writes
  // capitals, spells umlauts and sharp s with two letters and uses underscores for the rest. Both
  // cut to 10 characters. The literal with \xE1 is split because the e after it would be read as
  // another hex digit.
  const Case cases[] = {
      {"Last name", "Last:name", "LAST_NAME"},
      {"M\x81ller", "M:ller", "MUELLER"},
      {"Stra\xE1"
       "e",
       "Stra:e", "STRASSE"},
      {"Very long name", "Very:long:", "VERY_LONG_"},
      {"\x8E"
       "rger-2",
       ":rger:2", "AERGER_2"},
      {"???", ":::", "___"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DBase2FieldName(c.name), c.dbase2 + Zeros(11 - c.dbase2.size()));
    EXPECT_EQ(DBase3FieldName(c.name), c.dbase3 + Zeros(11 - c.dbase3.size()));
  }
}

TEST(ExportWriters, DBase3DatesAreDigitsOrBlanks) {
  struct Case {
    std::string stored;
    std::string written;
  };
  // A year of one or two digits counts from 1900, so 3/4/5 is 4 March 1905. Text that is no date
  // gives the same eight blanks as an empty one.
  const Case cases[] = {
      {"1/2/85", "19850102"}, {"12/31/1999", "19991231"}, {"3/4/5", "19050304"},
      {"", "        "},       {"not a date", "        "},
  };
  ExportFixture x;
  x.table.fields = {Field(FieldType::CalcDate, 1, 12, "When")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    x.records = {{Value(c.stored)}};
    const std::string out = WriteAll(ExportType::DBase3, x);
    // One field makes a header of 32 + 32 + 2 bytes. The date takes 8 bytes although the field is
    // declared 12 long.
    EXPECT_EQ(out.substr(32 + 32 + 2, 1 + 8 + 1), " " + c.written + "\x1A");
  }
}

TEST(ExportWriters, DBaseRecordsCutValuesToTheirLength) {
  ExportFixture x;
  x.table.fields = {Field(FieldType::Text, 1, 4, "T"), Field(FieldType::Number, 2, 4, "N", 0)};
  x.records = {{Parts({"abc", "def"}), Value("12.6")}};
  const std::string out = WriteAll(ExportType::DBase3, x);
  // The parts are joined to "abcdef" and then cut to 4, while 12.6 is rounded to no decimals and
  // set to the right: "  13".
  EXPECT_EQ(out.substr(32 + 64 + 2), " abcd  13\x1A");
}

// One record of text fields holding `values`, in Merge.
std::string MergeOf(const std::vector<FieldText>& values) {
  // Merge writes no header, so the result is the record alone. The declared length of 255 does not
  // cut values: one case passes 300 characters.
  ExportFixture x;
  for (size_t i = 0; i < values.size(); ++i)
    x.table.fields.push_back(Field(FieldType::Text, static_cast<int>(i + 1), 255, "F"));
  x.records = {values};
  return WriteAll(ExportType::Merge, x);
}

std::string Repeat(size_t n, char c) { return std::string(n, c); }

TEST(ExportWriters, MergeContinuesALongRecordAfterAnAmpersand) {
  struct Case {
    const char* what;
    std::vector<FieldText> values;
    std::string bytes;
  };
  const std::string a = Repeat(200, 'a');
  // A line counts what it already holds plus the next value without its closing backslash: 200 + 1
  // + 50 = 251 still fits, 252 does not. In the fourth case 201 + 40 = 241 leaves no room for the
  // second part, so the ampersand stands inside the value, with no backslash before it. A value
  // that is too long for any line gets no break.
  const Case cases[] = {
      {"201 + 50 fits in 251",
       {Value(a), Value(Repeat(50, 'b'))},
       a + "\\" + Repeat(50, 'b') + "\\\r\n"},
      {"201 + 51 does not",
       {Value(a), Value(Repeat(51, 'b'))},
       a + "\\&\r\n" + Repeat(51, 'b') + "\\\r\n"},
      {"the new line counts again",
       {Value(a), Value(Repeat(52, 'b')), Value(Repeat(52, 'c'))},
       a + "\\&\r\n" + Repeat(52, 'b') + "\\" + Repeat(52, 'c') + "\\\r\n"},
      {"a part of a long text starts a line",
       {Value(a), Parts({Repeat(40, 'x'), Repeat(40, 'y')})},
       a + "\\" + Repeat(40, 'x') + "&\r\n" + Repeat(40, 'y') + "\\\r\n"},
      {"a value over 251 stays on its line",
       {Value(Repeat(10, 'a')), Value(Repeat(300, 'd'))},
       Repeat(10, 'a') + "\\" + Repeat(300, 'd') + "\\\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MergeOf(c.values), c.bytes);
  }
}

}  // namespace
}  // namespace cv::test
