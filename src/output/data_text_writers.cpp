/*
 * Turns export records into CSV rows or JSON lines. Both writers work out their column names once,
 * in the constructor, then walk the table's fields in order for each record, so names and values
 * stay in step. AppendColumnText first makes the UTF-8 text of a cell; the quoting or escaping of
 * the format is applied to that result. Record indexes `values` without a check, so the caller
 * must pass at least one value per field.
 */
#include "output/data_text_writers.h"

#include <cstdio>
#include <set>

#include "output/import_value.h"
#include "platform/cp437.h"
#include "values/value_format.h"

namespace cv {

namespace {

// A JSON number: -?digits[.digits]; anything else is written as a string.
bool IsJsonNumber(std::string_view t) {
  size_t i = t.starts_with('-') ? 1 : 0;
  const size_t intStart = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t intDigits = i - intStart;
  // A leading zero may only stand alone: "0" and "-0.5" pass, while "007" and ".5" fail and are
  // written as strings, since JSON's grammar bars them as numbers.
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    const size_t fracStart = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == fracStart) return false;
  }
  // Anything left over refuses the text, so "1,234" and "1e5" become strings.
  return i == t.size();
}

// Scans the whole text first, then copies it bare or quoted: a"b comes out as "a""b", and an empty
// text adds nothing between its commas.
void AppendCsvField(std::string& out, std::string_view text) {
  bool quoted = false;
  for (char c : text) quoted = quoted || c == ',' || c == '"' || c == '\r' || c == '\n';
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// CP437 to UTF-8, runs of printable ASCII (which both share) appended whole.
void AppendUtf8Text(std::string& out, std::string_view cp437) {
  // Where the ASCII not yet copied begins. With two letters, a byte 0x82 and one letter, the loop
  // copies the two letters at i = 2, adds the converted character and sets run to 3; the append
  // after the loop copies the last letter.
  size_t run = 0;
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    if (c >= 0x20 && c < 0x7F) continue;
    out.append(cp437, run, i - run);
    AppendUtf8(out, Cp437ToUnicode(c));
    run = i + 1;
  }
  out.append(cp437, run, cp437.size() - run);
}

class CsvWriter final : public ExportWriter {
 public:
  CsvWriter(const ExportTable& table, const DataTextOptions& options)
      : table_(table), names_(ColumnNames(table)), options_(options) {}
  void Header(std::string& out) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, names_[i]);
    }
    out += "\r\n";
  }
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    for (size_t i = 0; i < table_.fields.size(); ++i) {
      if (i > 0) out += ',';
      cell_.clear();
      AppendColumnText(cell_, table_, i, values[i], options_);
      AppendCsvField(out, cell_);
    }
    out += "\r\n";
  }

 private:
  ExportTable table_;
  std::vector<std::string> names_;
  DataTextOptions options_;
  std::string cell_;
};

class JsonLinesWriter final : public ExportWriter {
 public:
  JsonLinesWriter(const ExportTable& table, const DataTextOptions& options)
      : table_(table), options_(options) {
    // Set here, so a caller's own `shown` has no effect on this format.
    options_.shown = !options_.raw;
    for (size_t i = 0; i < table.fields.size(); ++i)
      numbers_.push_back(IsNumberColumn(table, i));
    for (const std::string& name : ColumnNames(table)) {
      std::string key;
      AppendJsonString(key, name);
      keys_.push_back(key + ':');
    }
  }
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    out += '{';
    for (size_t i = 0; i < table_.fields.size(); ++i) {
      if (i > 0) out += ',';
      out += keys_[i];
      text_.clear();
      AppendColumnText(text_, table_, i, values[i], options_);
      // The empty test comes first, so an empty field of either kind is null, not "". A number
      // shown with a thousands comma fails IsJsonNumber and falls through to a string.
      if (text_.empty())
        out += "null";
      else if (numbers_[i] && IsJsonNumber(text_))
        out += text_;
      else
        AppendJsonString(out, text_);
    }
    out += "}\n";
  }

 private:
  ExportTable table_;
  std::vector<std::string> keys_;
  std::vector<bool> numbers_;
  DataTextOptions options_;
  std::string text_;
};

}  // namespace

std::vector<std::string> ColumnNames(const ExportTable& table) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    const std::string base =
        Cp437ToUtf8(i < table.names.size() ? table.names[i] : table.fields[i].name);
    std::string name = base;
    // Tries suffixes until one is free, also against names that came with a suffix: A, A_2, A
    // gives A, A_2, A_3.
    for (int n = 2; taken.contains(name); ++n) name = base + "_" + std::to_string(n);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

bool IsNumberColumn(const ExportTable& table, size_t i) {
  return i < table.types.size() ? IsNumberResult(table.types[i]) : table.fields[i].isNumber();
}

void AppendColumnText(std::string& out, const ExportTable& table, size_t i,
                      const FieldText& value, const DataTextOptions& options) {
  const ExportField& field = table.fields[i];
  // The defined type decides whether and how the value is shown; the rounding branch below goes by
  // the exported field instead. `types` and `items` may be shorter than `fields`, hence the index
  // checks.
  const FieldType type = i < table.types.size() ? table.types[i] : field.type;
  if (options.shown && !options.raw && i < table.items.size() && !IsTextResult(type) &&
      !value.text.empty()) {
    const LayoutItem& item = table.items[i];
    const std::string shown =
        FormatValue(value.text, type, item.width, item.format, item.flags);
    AppendUtf8Text(out, TrimTrailingBlanks(TrimLeadingBlanks(shown)));
  } else if (field.isNumber() && !options.raw) {
    out += ExportNumberText(field, value.text);
  } else {
    AppendUtf8Text(out, value.text);
  }
}

// Expects UTF-8: bytes from 0x80 up are copied as they are, and only quotes, backslashes and
// control characters are escaped.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Unsigned, so that the bytes of a multi-byte character do not compare as below 0x20 where char
  // is signed.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

std::unique_ptr<ExportWriter> MakeCsvWriter(const ExportTable& table,
                                            const DataTextOptions& options) {
  return std::make_unique<CsvWriter>(table, options);
}
std::unique_ptr<ExportWriter> MakeJsonLinesWriter(const ExportTable& table,
                                                  const DataTextOptions& options) {
  return std::make_unique<JsonLinesWriter>(table, options);
}

}  // namespace cv
