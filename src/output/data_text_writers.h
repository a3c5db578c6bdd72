// The text formats of the batch tools, for programs of today: UTF-8 (each CP437 byte of a
// value as the character it shows), one column per exported field named by the field's
// whole name.
//
//  csv    RFC 4180: a header row of the column names, then one row per record; a value
//         holding a comma, a double quote, CR or LF is written in double quotes with each
//         double quote doubled; rows end with CR LF.
//  jsonl  one JSON object per record on a line of its own (LF), the column names as keys;
//         an empty value is null, a number field's value a JSON number (when it reads as
//         one), every other value a string.
//
// A number field is written as its export number text (rounded to the item's decimals, as
// the other exports write it), or as stored with `raw`; jsonl writes numbers, dates and
// times as their items show them unless `raw`.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/export_writer.h"

namespace cv {

struct DataTextOptions {
  bool raw = false;    // values as stored, numbers not rounded
  bool shown = false;  // numbers, dates and times as their items show them (jsonl)
};

// The column names of the table, in UTF-8: the whole field names (ExportTable::names, else
// ExportField::name), a name met before given "_2", "_3", ... so that each is unique.
std::vector<std::string> ColumnNames(const ExportTable& table);

// True when field `i` of the table is a number field as defined (ExportTable::types, else
// the exported type).
bool IsNumberColumn(const ExportTable& table, size_t i);

// Appends the text of the value of field `i` of the table in the batch formats, in UTF-8:
// with `shown` (and not `raw`), a number, date or time as its item shows it (display
// options, blanks at the ends dropped), text values as stored.
void AppendColumnText(std::string& out, const ExportTable& table, size_t i,
                      const FieldText& value, const DataTextOptions& options);

std::unique_ptr<ExportWriter> MakeCsvWriter(const ExportTable& table,
                                            const DataTextOptions& options);
std::unique_ptr<ExportWriter> MakeJsonLinesWriter(const ExportTable& table,
                                                  const DataTextOptions& options);

// Appends `text` as a JSON string (quotes included).
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace cv
