// The readers of the batch tools' text formats (data_text_writers.h) for import: csv (RFC
// 4180, UTF-8, a header row) and jsonl (one JSON object a line, UTF-8). Values are turned
// into CP437 and built into parts as the other readers build them (import_value.h); a line
// end inside a value is a paragraph end (17).
//
// The columns are matched to the target fields by name (without regard to the case of
// a-z): csv by its header row, jsonl by each object's keys; a target field no column names
// gets no value. Every record comes out with one value a target field, in target order.
//
// A line that does not read (a quote out of place, a quoted value not closed, a row of
// another width than the header, a JSON line that is no flat object of strings, numbers
// and nulls, a key no target field has, a character CP437 lacks) is a bad line: it is
// skipped and noted with its line number, or, when `stopOnError`, the input ends there.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/import_input.h"
#include "output/import_reader.h"

namespace cv {

struct BadLine {
  uint64_t line = 0;  // 1-based, the line the record begins on
  std::string why;
};

class DataTextReader : public ImportReader {
 public:
  const std::vector<BadLine>& badLines() const { return bad_; }

 protected:
  DataTextReader(ImportBytes& bytes, std::vector<std::string> targets, bool stopOnError)
      : bytes_(bytes), targets_(std::move(targets)), stopOnError_(stopOnError) {}
  // The index of the target field named `name` (CP437), or -1.
  int TargetNamed(const std::string& name) const;
  // Notes a bad line; false when the input ends with it.
  bool Bad(uint64_t line, std::string why);

  ImportBytes& bytes_;
  std::vector<std::string> targets_;
  bool stopOnError_;
  bool stopped_ = false;
  std::vector<BadLine> bad_;
};

// Null with `error` when the header row is missing or names a column that no target field
// has, or one twice. `targets`: the target fields' names (CP437), in target order.
std::unique_ptr<DataTextReader> MakeCsvImportReader(ImportBytes& bytes,
                                                    std::vector<std::string> targets,
                                                    bool stopOnError, std::string& error);
std::unique_ptr<DataTextReader> MakeJsonLinesImportReader(ImportBytes& bytes,
                                                          std::vector<std::string> targets,
                                                          bool stopOnError);

}  // namespace cv
