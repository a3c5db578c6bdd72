// A large CSV file of records is read in chunks on threads; what comes out is what reading
// its rows one by one gives: the same records and, for a file with a problem, the same
// messages.
#include "definition/csv_records.h"

#include <gtest/gtest.h>

#include <map>

#include "definition/definition.h"
#include "definition/definition_lexer.h"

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

// The rows after the header one by one, as the definition's reader takes them.
RecordList RowByRow(const std::string& csv, const CsvRowDecoder& decoder) {
  RecordList out;
  CsvReader reader(csv, csv.find('\n') + 1, 2, {});
  std::vector<std::string> cells;
  RecordDecl record;
  uint64_t last = 0;
  while (reader.NextRow(cells))
    if (decoder.Decode(cells, reader.rowLine(), last, record, [](int, const std::string&) {})) {
      last = record.ordinal;
      out.push_back(record);
    }
  return out;
}

// Small texts cut into chunks of a few bytes, so that the cuts fall where each case needs.
TEST(CsvRecords, ChunksJoinOnlyWhereEachStoppedAtTheNext) {
  const Definition fields = ReadRecords("Name\nx\n", true).def;
  const CsvColumns withId{{std::nullopt, 0, 1}, 0};
  const CsvColumns plain{{0, 1}, std::nullopt};
  // A quoted name whose lines read as good rows to a chunk that starts inside it.
  std::string longQuote = "\"";
  for (int i = 0; i < 40; ++i) longQuote += "row,1\n";
  longQuote += "tail\"";
  const struct {
    const char* name;
    const CsvColumns& columns;
    std::string csv;
    bool joined;
  } cases[] = {
      {"rows cut anywhere", plain, "Name,Balance\nann,1\nbob,2\ncid,3\ndee,4\neve,5\nfay,6\n",
       true},
      {"CR LF line ends, no line end at the end", withId,
       "@record,Name,Balance\r\n3,ann,1\r\n5,bob,2\r\n9,cid,3\r\n12,dee,4\r\n13,eve,5", true},
      {"a quoted value over the cuts", plain,
       "Name,Balance\nann,1\n" + longQuote + ",2\nbob,3\n", false},
      {"a value that is no number", plain, "Name,Balance\nann,1\nbob,2\ncid,x\ndee,4\neve,5\n",
       false},
      {"a row short of a cell", plain, "Name,Balance\nann,1\nbob,2\ncid\ndee,4\neve,5\nfay,6\n",
       false},
      {"record numbers that go back in a later chunk", withId,
       "@record,Name,Balance\n1,ann,1\n2,bob,2\n3,cid,3\n4,dee,4\n2,eve,5\n3,fay,6\n", false},
      {"an unclosed quote", plain, "Name,Balance\nann,1\nbob,2\ncid,3\ndee,4\n\"eve,5\nfay,6\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvRowDecoder decoder(fields.fields, c.columns);
    RecordList out;
    out.push_back({1, {}});  // a record read before: the chunks' records go after it
    uint64_t last = c.columns.idColumn ? 0 : 1;
    const uint64_t before = last;
    const bool joined = ReadCsvRecordsInChunks(c.csv, c.csv.find('\n') + 1, decoder, last, out,
                                               /*chunkBytes=*/8);
    EXPECT_EQ(joined, c.joined);
    if (!joined) {
      EXPECT_EQ(out.size(), 1u);  // nothing changed
      EXPECT_EQ(last, before);
      continue;
    }
    const RecordList rows = RowByRow(c.csv, decoder);
    ASSERT_EQ(out.size(), rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
      const RecordDecl a = out[r + 1], b = rows[r];
      EXPECT_EQ(a.ordinal, c.columns.idColumn ? b.ordinal : b.ordinal + 1) << r;
      ASSERT_EQ(a.values.size(), b.values.size()) << r;
      for (size_t v = 0; v < a.values.size(); ++v)
        EXPECT_EQ(a.values[v].value, b.values[v].value);
    }
    EXPECT_EQ(last, out.ordinal(out.size() - 1));
  }
}

}  // namespace
}  // namespace cv
