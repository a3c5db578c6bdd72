/*
 * Decides which layout items are exported and supplies their values. BuildExportFields turns the
 * items into a field list, and ExportValueReader then fills one value per field for each record,
 * by matching index. Fields of the open file come from the record, lookup fields through
 * ExportLookups, which may be null.
 */
#include "output/export_fields.h"

#include <algorithm>

#include "values/value_format.h"

namespace cv {

namespace {

constexpr uint8_t kNoDecimalSetting = 15;

bool IsExportedType(FieldType t) {
  switch (t) {
    case FieldType::Text:
    case FieldType::Number:
    case FieldType::Date:
    case FieldType::CalcUntyped:
    case FieldType::CalcText:
    case FieldType::CalcNumber:
    case FieldType::CalcDate:
    case FieldType::Time:
    case FieldType::CalcTime:
      return true;
    default:
      return false;
  }
}

std::string NameOf(Store& store, int db, const LayoutItem& item, ExportLookups* lookups) {
  std::string name;
  bool found = false;
  if (item.isLookup()) {
    found = lookups && lookups->FieldName(item.linkPath, item.field, name);
  } else {
    FieldDefinition def;
    found = ReadFieldDefinition(store, db, item.field, def);
    name = def.name;
  }
  if (!found) return std::string(kMissingFieldName);
  if (name.size() > kMaxExportNameLength) name.resize(kMaxExportNameLength);
  return name;
}

}  // namespace

// A multi-line item is taken at its first line, which keeps it from being exported once per line.
bool IsExportedItem(const LayoutItem& item) {
  return item.isField() && item.lineIndex == 1 && IsExportedType(item.type);
}

std::vector<ExportField> BuildExportFields(Store& store, int db, const LayoutModel& layout,
                                           ExportLookups* lookups) {
  std::vector<ExportField> fields;
  for (const LayoutItem& item : layout.items) {
    if (!IsExportedItem(item)) continue;
    ExportField f;
    f.type = item.type;
    f.field = item.field;
    f.linkPath = item.linkPath;
    // The cap comes before the narrowing: an item 64 wide and 4 high would otherwise wrap from 256
    // to 0.
    f.length = static_cast<uint8_t>(std::min<int>(255, item.width * item.height));
    f.name = NameOf(store, db, item, lookups);
    if (f.isNumber()) {
      const uint8_t low = item.format & 0x0F;
      // Format 255 has low bits 15 and turns the field into text, so isNumber() is false for it
      // from here on; low bits 2 give two decimals.
      if (low == kNoDecimalSetting)
        f.type = FieldType::Text;
      else
        f.decimals = low;
    }
    fields.push_back(std::move(f));
  }
  return fields;
}

std::string ExportNumberText(const ExportField& field, std::string_view value) {
  std::string text = PlainNumberText(value, field.length, field.decimals);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The field list is held by reference and values_ is sized from it once, so the caller's vector
// must outlive the reader and keep its length.
ExportValueReader::ExportValueReader(Store& store, int db,
                                     const std::vector<ExportField>& fields,
                                     ExportLookups* lookups)
    : fields_(fields),
      lookups_(lookups),
      record_(store, db, OwnFields(fields)),
      values_(fields.size()) {}

std::vector<std::string> ExportValueReader::OwnFields(const std::vector<ExportField>& fields) {
  std::vector<std::string> keys;
  // The empty key holds the place of a lookup field, so that own[i] in Read still belongs to
  // fields_[i].
  for (const ExportField& f : fields) keys.push_back(f.isLookup() ? std::string() : f.field);
  return keys;
}

void ExportValueReader::Read(std::string_view record) {
  record_.Read(record);
  Read(record, record_.values());
}

void ExportValueReader::Read(std::string_view record, const std::vector<FieldText>& own) {
  // Must come before the Value calls, which look things up for the record given here.
  if (lookups_) lookups_->StartRecord(record);
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (!fields_[i].isLookup()) {
      values_[i] = own[i];
      continue;
    }
    values_[i].clear();
    if (lookups_ && !lookups_->Value(fields_[i].linkPath, fields_[i].field, values_[i]))
      values_[i].clear();
  }
}

}  // namespace cv
