// The rows of a [records] CSV turned into records: each row's cells checked against the
// fields its header names, and a large CSV file read in chunks, one thread a chunk.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition/definition_model.h"

namespace cv {

// What the header row gave: the field of each column (nothing for @record).
struct CsvColumns {
  std::vector<std::optional<uint32_t>> fields;
  std::optional<size_t> idColumn;
};

using CsvProblem = std::function<void(int line, const std::string& what)>;

class CsvRowDecoder {
 public:
  CsvRowDecoder(const std::vector<FieldDecl>& fields, const CsvColumns& columns)
      : fields_(fields), columns_(columns) {}
  // One row: its values in code page 437, checked against their fields' types, in field
  // order; its ordinal the @record number, which must lie above `lastRecord`, or else
  // lastRecord + 1. False when the row is not taken: each problem told on the way.
  bool Decode(const std::vector<std::string>& cells, int line, uint64_t lastRecord,
              RecordDecl& record, const CsvProblem& problem) const;
  const CsvColumns& columns() const { return columns_; }

 private:
  const std::vector<FieldDecl>& fields_;
  const CsvColumns& columns_;
};

// Reads the rows of csv[start...] after the header, as the one-by-one reading does, in
// chunks of about `chunkBytes` on threads (at most eight). Done only when the rows make at
// least two chunks and every row is taken without a problem: otherwise false, with nothing
// changed, and the caller reads the rows one by one to tell the problems in order.
// `lastRecord` is that of the record before and becomes that of the last.
constexpr size_t kCsvChunkBytes = size_t(1) << 20;
bool ReadCsvRecordsInChunks(std::string_view csv, size_t start, const CsvRowDecoder& decoder,
                            uint64_t& lastRecord, RecordList& out,
                            size_t chunkBytes = kCsvChunkBytes);

}  // namespace cv
