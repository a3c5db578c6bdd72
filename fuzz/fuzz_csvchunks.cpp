// The rows of a CSV of any bytes, read in chunks of a few bytes on threads, against reading
// them one by one: when the chunks are joined, the records are those of the one-by-one
// reading (values and numbers); when they are not, nothing has changed.
// The first byte chooses the columns (low bit: an @record column first) and the size of
// the chunks (the rest, 1 to 128 bytes); the rest of the input is the rows after the header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "definition/csv_records.h"
#include "definition/definition_lexer.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::vector<cv::FieldDecl> fields = [] {
    std::vector<cv::FieldDecl> f(3);
    f[0].name = "Name";
    f[1].name = "Balance";
    f[1].type = cv::FieldType::Number;
    f[2].name = "Since";
    f[2].type = cv::FieldType::Date;
    return f;
  }();
  const bool withId = data[0] & 1;
  const size_t chunkBytes = 1 + (data[0] >> 1);
  cv::CsvColumns columns;
  if (withId)
    columns = {{std::nullopt, 0, 1, 2}, 0};
  else
    columns = {{0, 1, 2}, std::nullopt};
  const std::string csv =
      std::string(withId ? "@record,Name,Balance,Since\n" : "Name,Balance,Since\n") +
      std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t start = csv.find('\n') + 1;
  const cv::CsvRowDecoder decoder(fields, columns);

  cv::RecordList chunked;
  uint64_t last = 0;
  const bool joined =
      cv::ReadCsvRecordsInChunks(csv, start, decoder, last, chunked, chunkBytes);
  if (!joined) {
    if (!chunked.empty() || last != 0) Fail("chunks not joined, but records were kept");
    return 0;
  }
  // One by one, as the definition's reader takes them; the chunks joined only if every
  // row was taken.
  cv::CsvReader reader(csv, start, 2, {});
  std::vector<std::string> cells;
  cv::RecordDecl record;
  uint64_t rowLast = 0;
  size_t n = 0;
  bool problem = false;
  while (reader.NextRow(cells)) {
    if (!decoder.Decode(cells, reader.rowLine(), rowLast, record,
                        [&problem](int, const std::string&) { problem = true; }))
      continue;
    rowLast = record.ordinal;
    if (n >= chunked.size()) Fail("the chunks have fewer records");
    const cv::RecordDecl got = chunked[n++];
    if (got.ordinal != record.ordinal || got.values.size() != record.values.size())
      Fail("a record differs");
    for (size_t v = 0; v < got.values.size(); ++v)
      if (got.values[v].field != record.values[v].field ||
          got.values[v].value != record.values[v].value)
        Fail("a value differs");
  }
  if (problem || !reader.error().empty()) Fail("the chunks joined over a problem");
  if (n != chunked.size()) Fail("the chunks have more records");
  if (last != rowLast) Fail("the last record number differs");
  return 0;
}
