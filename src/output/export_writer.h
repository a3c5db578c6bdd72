// The record writers of the file formats (every export type but the own database format):
// each turns the header, one record's values and the trailer into the bytes of its
// format, appended to a string. They hold no file; the export run writes what they give.
// The writer of each type is made by MakeExportWriter (output/export_formats.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/record_values.h"
#include "output/export_fields.h"
#include "output/export_settings.h"
#include "platform/clock.h"

namespace cv {

// What a header says besides the fields.
struct ExportTable {
  std::vector<ExportField> fields;
  // The fields' whole names (ExportField::name is cut for dBASE), one per field, for the
  // formats of the batch tools; empty for the Export screen's formats.
  std::vector<std::string> names;
  // The fields' types as defined (ExportField::type is Text for a number shown unrounded).
  std::vector<FieldType> types;
  // The layout items of the fields, one per field, for the formats that show values as the
  // items do; empty for the Export screen's formats.
  std::vector<LayoutItem> items;
  uint32_t recordCount = 0;  // RecordCount for all records, FoundCount for the found set
  CalendarDate today;
};

// Bytes of a header to write again at `offset` once the number of records is known.
struct HeaderPatch {
  uint64_t offset = 0;
  std::string bytes;  // empty: nothing to patch
};

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  virtual void Header(std::string& out) { (void)out; }
  // `values` holds one value per field, in field order.
  virtual void Record(const std::vector<FieldText>& values, std::string& out) = 0;
  virtual void Trailer(std::string& out) { (void)out; }
  // The header bytes that state the number of records, for `records` records.
  virtual HeaderPatch RecordCountPatch(uint32_t records) const {
    (void)records;
    return {};
  }
};

// Appends `value` with every `from` written as `to`.
void AppendReplacing(std::string& out, std::string_view value, char from, char to);

// The number written in the headers of the older formats (dBASE II, DIF): at most 65535.
uint16_t ShortRecordCount(uint32_t count);

}  // namespace cv
