#include "output/data_text_writers.h"

#include <cstdio>
#include <set>

#include "platform/cp437.h"

namespace cv {

namespace {

// A JSON number: -?digits[.digits]; anything else is written as a string.
bool IsJsonNumber(std::string_view t) {
  size_t i = t.starts_with('-') ? 1 : 0;
  const size_t intStart = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && t[intStart] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    const size_t fracStart = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == fracStart) return false;
  }
  return i == t.size();
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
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

class CsvWriter final : public ExportWriter {
 public:
  CsvWriter(const ExportTable& table, const DataTextOptions& options)
      : fields_(table.fields), names_(ColumnNames(table)), options_(options) {}
  void Header(std::string& out) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, names_[i]);
    }
    out += "\r\n";
  }
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) out += ',';
      AppendCsvField(out, ColumnText(fields_[i], values[i], options_));
    }
    out += "\r\n";
  }

 private:
  std::vector<ExportField> fields_;
  std::vector<std::string> names_;
  DataTextOptions options_;
};

class JsonLinesWriter final : public ExportWriter {
 public:
  JsonLinesWriter(const ExportTable& table, const DataTextOptions& options)
      : fields_(table.fields), options_(options) {
    for (size_t i = 0; i < fields_.size(); ++i) numbers_.push_back(IsNumberColumn(table, i));
    for (const std::string& name : ColumnNames(table)) {
      std::string key;
      AppendJsonString(key, name);
      keys_.push_back(key + ':');
    }
  }
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    out += '{';
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) out += ',';
      out += keys_[i];
      const std::string text = ColumnText(fields_[i], values[i], options_);
      if (text.empty()) out += "null";
      else if (numbers_[i] && IsJsonNumber(text)) out += text;
      else AppendJsonString(out, text);
    }
    out += "}\n";
  }

 private:
  std::vector<ExportField> fields_;
  std::vector<std::string> keys_;
  std::vector<bool> numbers_;
  DataTextOptions options_;
};

}  // namespace

std::vector<std::string> ColumnNames(const ExportTable& table) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    const std::string base =
        Cp437ToUtf8(i < table.names.size() ? table.names[i] : table.fields[i].name);
    std::string name = base;
    for (int n = 2; taken.contains(name); ++n) name = base + "_" + std::to_string(n);
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

bool IsNumberColumn(const ExportTable& table, size_t i) {
  return i < table.types.size() ? IsNumberResult(table.types[i]) : table.fields[i].isNumber();
}

std::string ColumnText(const ExportField& field, const FieldText& value,
                       const DataTextOptions& options) {
  if (field.isNumber() && !options.raw) return ExportNumberText(field, value.text);
  return Cp437ToUtf8(value.text);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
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
