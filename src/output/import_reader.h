// The readers of the file formats an import takes (every import type but the own database
// format). A reader is made on the bytes of an open file; a format with a header (dBASE II,
// dBASE III/IV, DIF) checks it first and no reader is made when it is not one. The reader
// of each type is made by MakeImportReader (output/import_formats.h).
//
// Next() gives the following record of the file: its values in source order, of which
// only the first `fieldLimit` are kept (the others are read and dropped). Every call reads
// on through the input, so that reading any bytes ends; a broken file ends as its input
// does, and the records before the damage come out whole.
#pragma once
#include <cstddef>
#include <memory>

#include "output/export_settings.h"
#include "output/import_input.h"
#include "output/import_value.h"

namespace cv {

class ImportReader {
 public:
  virtual ~ImportReader() = default;
  // The next record into `record` (its fields replaced); false at the end of the input.
  virtual bool Next(ImportRecord& record) = 0;
};

// The fields of one record as the readers collect them: a value only for the first
// `limit` fields.
class RecordCollector {
 public:
  RecordCollector(ImportRecord& record, size_t limit) : record_(record), limit_(limit) {
    record_.fields.clear();
  }
  // A new field begins: false when it is beyond the limit (its characters are dropped).
  bool BeginField() { return ++index_ <= limit_; }
  void Append(char c) {
    if (index_ <= limit_) value_.Append(c);
  }
  void EndPart() {
    if (index_ <= limit_) value_.EndPart();
  }
  void EndField() {
    if (index_ <= limit_) record_.fields.push_back(value_.Finish());
  }

 private:
  ImportRecord& record_;
  size_t limit_;
  size_t index_ = 0;
  ImportValueBuilder value_;
};

}  // namespace cv
