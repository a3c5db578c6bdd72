// The fields an export writes, taken from the output layout's items, and the text of a
// number field.
//
// Every field item on its first line whose type is 1, 2, 3, 4, 6, 7, 8, 10 or 11 becomes
// one ExportField, in item order (by line, then column); text items, summary fields (5)
// and summary calculations (9) are not exported. A multi-line item is one field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/record_values.h"
#include "store/store.h"
#include "values/field_type.h"

namespace cv {

constexpr size_t kMaxExportNameLength = 11;
inline constexpr std::string_view kMissingFieldName = "???";

struct ExportField {
  // The item's field type; a number field (2, 4, 7) whose item has no decimal setting
  // (low four bits of its DisplayFormat 15, as in the default format 255) is type 1 and
  // exported as text.
  FieldType type = FieldType::Text;
  FieldKey field;
  uint8_t length = 0;    // item width x height, at most 255
  uint8_t decimals = 0;  // number fields: the low four bits of the DisplayFormat (0..14)
  std::string name;      // the first 11 characters of the field's name, or "???"
  std::string linkPath;  // the item's link path; empty for a field of the open file

  bool isNumber() const {
    return type == FieldType::Number || type == FieldType::CalcUntyped ||
           type == FieldType::CalcNumber;
  }
  bool isDate() const { return IsDateResult(type); }
  bool isLookup() const { return !linkPath.empty(); }
  bool operator==(const ExportField&) const = default;
};

// What export needs of linked files. The links plug in here; without them (a null
// ExportLookups) a lookup field is named "???" and its values are empty.
class ExportLookups {
 public:
  virtual ~ExportLookups() = default;
  // The name of `field` in the lookup file that `linkPath` leads to; false when the file
  // or the field's definition cannot be found.
  virtual bool FieldName(std::string_view linkPath, std::string_view field,
                         std::string& name) = 0;
  // A new record of the open file is exported: lookups made for the last one are dropped.
  virtual void StartRecord(std::string_view record) = 0;
  // The value of `field` in the lookup record that `linkPath` finds for the current
  // record; false (and `value` empty) when there is no such record or no value.
  virtual bool Value(std::string_view linkPath, std::string_view field, FieldText& value) = 0;
};

// True for the items that are exported.
bool IsExportedItem(const LayoutItem& item);

// The fields of the items of `layout`, in item order.
std::vector<ExportField> BuildExportFields(Store& store, int db, const LayoutModel& layout,
                                           ExportLookups* lookups);

// The text of a number field's value: rounded to its decimals, cut to its length, no
// commas, no currency symbol, no trailing blanks; empty for an empty value.
std::string ExportNumberText(const ExportField& field, std::string_view value);

// The values of one record of the open file for the fields, in field order: lookup fields
// through `lookups`, the others from the record.
class ExportValueReader {
 public:
  ExportValueReader(Store& store, int db, const std::vector<ExportField>& fields,
                    ExportLookups* lookups);
  void Read(std::string_view record);
  // The same with the values of OwnFields() read elsewhere (a RecordScan).
  void Read(std::string_view record, const std::vector<FieldText>& own);
  // The field keys of the open file the values are read from, one per field (a lookup
  // field stands as an empty key, which no record holds).
  static std::vector<std::string> OwnFields(const std::vector<ExportField>& fields);
  const std::vector<FieldText>& values() const { return values_; }

 private:
  const std::vector<ExportField>& fields_;
  ExportLookups* lookups_;
  RecordValueReader record_;
  std::vector<FieldText> values_;
};

}  // namespace cv
