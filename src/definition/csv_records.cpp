#include "definition/csv_records.h"

#include <algorithm>
#include <charconv>
#include <future>
#include <thread>

#include "definition/definition.h"
#include "definition/definition_lexer.h"

namespace cv {

namespace {

constexpr uint64_t kMostRecordNumber = 100000000;

bool ParseRecordNumber(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool CsvRowDecoder::Decode(const std::vector<std::string>& cells, int line, uint64_t lastRecord,
                           RecordDecl& record, const CsvProblem& problem) const {
  if (cells.size() != columns_.fields.size()) {
    problem(line, "the row has " + std::to_string(cells.size()) +
                      " value(s); the header names " + std::to_string(columns_.fields.size()));
    return false;
  }
  record.ordinal = lastRecord + 1;
  record.values.clear();
  bool good = true;
  std::string value, error;
  for (size_t c = 0; c < cells.size(); ++c) {
    if (columns_.idColumn && c == *columns_.idColumn) {
      uint64_t n = 0;
      if (!ParseRecordNumber(cells[c], n) || n <= lastRecord || n > kMostRecordNumber) {
        problem(line, "@record is a number larger than " + std::to_string(lastRecord) +
                          " (the record above), not \"" + cells[c] + "\"");
        good = false;
      }
      record.ordinal = n;
      continue;
    }
    if (cells[c].empty()) continue;
    const uint32_t f = *columns_.fields[c];
    const FieldDecl& field = fields_[f];
    if (!CellToCp437(cells[c], value, error)) {
      problem(line, "the value of " + Quoted(field.name) + ": " + error);
      good = false;
      continue;
    }
    const std::string why = ValueProblem(field.type, value);
    if (!why.empty()) {
      const std::string shown = value.size() > 40 ? value.substr(0, 37) + "..." : value;
      problem(line, "the value " + Quoted(shown) + " of the " +
                        std::string(FieldTypeWord(field.type)) + " field " +
                        Quoted(field.name) + " " + why);
      good = false;
      continue;
    }
    record.values.push_back(RecordValue{f, value});
  }
  if (!good) return false;
  std::sort(record.values.begin(), record.values.end(),
            [](const RecordValue& a, const RecordValue& b) { return a.field < b.field; });
  return true;
}

namespace {

// One chunk's rows: those whose reading starts before `end`. `stop` is where the reading
// ended; `clean` that every row was taken and no record number was refused.
struct Chunk {
  RecordList records;
  size_t stop = 0;
  bool clean = true;
};

// Its problems are not told (the rows are then read again one by one), so the line
// numbers are not counted from the start of the text.
Chunk ReadChunk(std::string_view csv, size_t start, size_t end, const CsvRowDecoder& decoder) {
  Chunk chunk;
  CsvReader reader(csv, start, 1, {});
  std::vector<std::string> cells;
  RecordDecl record;
  const auto problem = [&chunk](int, const std::string&) { chunk.clean = false; };
  // Record numbers are checked against the row before here, and against the chunk
  // before when the chunks are joined.
  uint64_t last = 0;
  while (chunk.clean && reader.offset() < end && reader.NextRow(cells)) {
    if (!decoder.Decode(cells, reader.rowLine(), last, record, problem)) break;
    if (decoder.columns().idColumn) last = record.ordinal;
    chunk.records.push_back(record);
  }
  if (!reader.error().empty()) chunk.clean = false;
  chunk.stop = reader.offset();
  return chunk;
}

}  // namespace

bool ReadCsvRecordsInChunks(std::string_view csv, size_t start, const CsvRowDecoder& decoder,
                            uint64_t& lastRecord, RecordList& out, size_t chunkBytes) {
  const size_t threads = std::min<size_t>(8, std::thread::hardware_concurrency());
  chunkBytes = std::max<size_t>(1, chunkBytes);
  if (threads < 2 || start >= csv.size() || csv.size() - start < 2 * chunkBytes) return false;
  const size_t pieces = std::min(threads, (csv.size() - start) / chunkBytes);
  // Each chunk starts after a line feed: where a row begins unless a quoted value spans
  // it, which the join finds (the chunk before does not stop there).
  std::vector<size_t> starts = {start};
  for (size_t i = 1; i < pieces; ++i) {
    const size_t lf = csv.find('\n', start + (csv.size() - start) * i / pieces);
    if (lf == std::string_view::npos) break;
    if (lf + 1 > starts.back()) starts.push_back(lf + 1);
  }
  std::vector<std::future<Chunk>> chunks;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : csv.size();
    chunks.push_back(
        std::async(std::launch::async, ReadChunk, csv, starts[i], end, std::cref(decoder)));
  }
  std::vector<Chunk> read;
  bool joined = true;
  for (size_t i = 0; i < chunks.size(); ++i) {
    read.push_back(chunks[i].get());
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : csv.size();
    joined = joined && read.back().clean && read.back().stop == end;
  }
  if (!joined) return false;
  uint64_t last = lastRecord;
  for (const Chunk& chunk : read) {
    for (size_t r = 0; r < chunk.records.size(); ++r) {
      const uint64_t ordinal = decoder.columns().idColumn ? chunk.records.ordinal(r) : last + 1;
      if (ordinal <= last) return false;
      last = ordinal;
    }
  }
  last = lastRecord;
  for (Chunk& chunk : read) {
    for (size_t r = 0; r < chunk.records.size(); ++r) {
      if (!decoder.columns().idColumn) chunk.records.SetOrdinal(r, last + 1);
      last = chunk.records.ordinal(r);
    }
    out.Append(std::move(chunk.records));
  }
  lastRecord = last;
  return true;
}

}  // namespace cv
