// A small export table that holds every case the writers treat apart: a name with a blank
// and one with an umlaut, a quote, a backslash, a TAB, a number with decimals and an empty
// one, a number item exported as text, a date and an empty date, a text of three lines
// kept as parts, a time.
#pragma once
#include <string>
#include <vector>

#include "database/record_values.h"
#include "output/export_fields.h"
#include "output/export_formats.h"

namespace cv::test {

inline ExportField Field(FieldType type, int id, uint8_t length, std::string name,
                         uint8_t decimals = 0) {
  ExportField f;
  f.type = type;
  f.field = std::string{'\x01', static_cast<char>(id)};
  f.length = length;
  f.decimals = decimals;
  f.name = std::move(name);
  return f;
}

inline FieldText Value(std::string text) { return FieldText{std::move(text), {}}; }

inline FieldText Parts(const std::vector<std::string>& parts) {
  FieldText v;
  for (const std::string& p : parts) {
    v.partStarts.push_back(v.text.size());
    v.text += p;
  }
  return v;
}

struct ExportFixture {
  ExportTable table;
  std::vector<std::vector<FieldText>> records;
};

// Fields: Last name (text 12), M\x81ller (text 6), Amount (number 8, 2 decimals), Code
// (a number item without decimals: text 3), Since (date 10), Notes (text 10 x 3), At (time 8).
inline ExportFixture SmallExport() {
  ExportFixture x;
  x.table.fields = {
      Field(FieldType::Text, 1, 12, "Last name"),  Field(FieldType::Text, 2, 6, "M\x81ller"),
      Field(FieldType::Number, 3, 8, "Amount", 2), Field(FieldType::Text, 4, 3, "Code"),
      Field(FieldType::Date, 5, 10, "Since"),      Field(FieldType::Text, 6, 30, "Notes"),
      Field(FieldType::Time, 7, 8, "At"),
  };
  x.table.recordCount = 2;
  x.table.today = CalendarDate{2027, 1, 3};
  x.records = {
      {Value("Ann \"Bo\""), Value("a\\b"), Value("1234.5"), Value("7"), Value("1/2/85"),
       Parts({"one ", "two ", "three"}), Value("9:30am")},
      {Value("tab\there"), Value(""), Value(""), Value(""), Value(""), Value(""), Value("")},
  };
  return x;
}

// Every byte the writer of `type` gives for the fixture: header, records, trailer.
inline std::string WriteAll(ExportType type, const ExportFixture& x) {
  auto writer = MakeExportWriter(type, x.table);
  std::string out;
  writer->Header(out);
  for (const auto& record : x.records) writer->Record(record, out);
  writer->Trailer(out);
  return out;
}

}  // namespace cv::test
