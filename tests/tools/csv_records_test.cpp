// A large CSV file of records is read in chunks on threads; what comes out is what reading
// its rows one by one gives: the same records and, for a file with a problem, the same
// messages.
#include "definition/csv_records.h"

#include <gtest/gtest.h>

#include <map>

#include "definition/definition.h"

namespace cv {
namespace {

const char kFields[] = "[fields]\nName text\nBalance number\nSince date\nNotes text\n";

struct Read {
  bool ok = false;
  Definition def;
  std::vector<std::string> messages;
};

// The rows as the file people.csv, or as the body of [records] (always read row by row).
Read ReadRecords(const std::string& csv, bool inlineBody) {
  Read r;
  const std::string text =
      std::string(kFields) +
      (inlineBody ? "[records]\n" + csv : "[records file=\"people.csv\"]\n");
  auto file = [&csv](const std::string&, std::string& out, std::string&) {
    out = csv;
    return true;
  };
  DefinitionProblems problems;
  r.ok = ParseDefinition(text, "shop.def", file, r.def, problems);
  r.messages = problems.Messages();
  return r;
}

// About 2.4 MB of rows; `row` gives the text of row i (without its line end).
std::string Rows(const std::function<std::string(int)>& row, const char* lineEnd = "\n") {
  std::string csv = std::string("@record,Name,Balance,Since,Notes") + lineEnd;
  for (int i = 0; i < 24000; ++i) csv += row(i) + lineEnd;
  return csv;
}

std::string Note(int i) { return std::string(60 + i % 30, static_cast<char>('a' + i % 26)); }

TEST(CsvRecords, ChunksGiveTheRecordsOfReadingRowByRow) {
  const struct {
    const char* name;
    std::string csv;
    bool chunked;  // the chunks join: nothing is read again row by row
  } cases[] = {
      {"rows with CR LF, record numbers with gaps",
       Rows(
           [](int i) {
             return std::to_string(3 * i + 5) + ",Name " + std::to_string(i) + "," +
                    std::to_string(i) + ".25,3/04/90," + Note(i);
           },
           "\r\n"),
       true},
      {"a quoted value over two lines in every row, and blank lines", Rows([](int i) {
         return std::to_string(i + 1) + ",\"Name, " + std::to_string(i) + "\",,,\"" + Note(i) +
                "\n" + Note(i + 1) + "\"" + (i % 7 == 0 ? "\n" : "");
       }),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read chunks = ReadRecords(c.csv, false);
    const Read rows = ReadRecords(c.csv, true);
    ASSERT_TRUE(chunks.ok) << chunks.messages[0];
    ASSERT_TRUE(rows.ok) << rows.messages[0];
    ASSERT_EQ(chunks.def.records.size(), 24000u);
    ASSERT_EQ(rows.def.records.size(), 24000u);
    for (size_t r = 0; r < rows.def.records.size(); ++r) {
      const RecordDecl a = chunks.def.records[r], b = rows.def.records[r];
      ASSERT_EQ(a.ordinal, b.ordinal) << r;
      ASSERT_EQ(a.values.size(), b.values.size()) << r;
      for (size_t v = 0; v < a.values.size(); ++v) {
        ASSERT_EQ(a.values[v].field, b.values[v].field) << r;
        ASSERT_EQ(a.values[v].value, b.values[v].value) << r;
      }
    }
    if (c.chunked) {
      // The same rows straight through the chunk reader, after the header.
      CsvColumns columns{{std::nullopt, 0, 1, 2, 3}, 0};
      const CsvRowDecoder decoder(chunks.def.fields, columns);
      uint64_t last = 0;
      RecordList out;
      const size_t header = c.csv.find('\n') + 1;
      EXPECT_TRUE(ReadCsvRecordsInChunks(c.csv, header, decoder, last, out));
      EXPECT_EQ(out.size(), 24000u);
      EXPECT_EQ(last, rows.def.records.back().ordinal);
    }
  }
}

TEST(CsvRecords, AProblemInALargeFileIsToldAsRowByRow) {
  auto row = [](int i) {
    return std::to_string(i + 1) + ",N," + std::to_string(i) + ",1/02/03," + Note(i);
  };
  const struct {
    const char* name;
    std::string csv;
    std::string message;
  } cases[] = {
      {"a bad date in the last row",
       Rows([&](int i) { return i == 23999 ? "24000,N,1,13/45/99,x" : row(i); }),
       "people.csv:24001: the value \"13/45/99\" of the date field \"Since\""},
      {"a record number that goes back, half way",
       Rows([&](int i) { return i == 12000 ? "5,N,1,,x" : row(i); }),
       "people.csv:12002: @record is a number larger than 12000 (the record above), not \"5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadRecords(c.csv, false);
    EXPECT_FALSE(read.ok);
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].substr(0, c.message.size()), c.message) << read.messages[0];
  }
}

}  // namespace
}  // namespace cv
