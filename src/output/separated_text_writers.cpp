/*
 * Turns the values of one record into one line of text, appended to the caller's buffer, in three
 * dialects that differ in separator, quoting and line end. Each writer copies the table's field
 * list when a factory function builds it. Record then walks that list and takes the value at the
 * same index, so the values must come in table order, one for each field.
 */
#include "output/separated_text_writers.h"

#include <string_view>

namespace cv {

namespace {

constexpr char kTessarineTab = 16;
constexpr size_t kMergeLineRoom = 251;

class AsciiWriter final : public ExportWriter {
 public:
  explicit AsciiWriter(const ExportTable& table) : fields_(table.fields) {}
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) out += ',';
      if (fields_[i].isNumber()) {
        out += ExportNumberText(fields_[i], values[i].text);
      } else {
        out += '"';
        // The swap keeps the delimiter out of the value: 5" disk is written as "5' disk".
        AppendReplacing(out, values[i].text, '"', '\'');
        out += '"';
      }
    }
    out += "\r\n";
  }

 private:
  std::vector<ExportField> fields_;
};

class TessarineWriter final : public ExportWriter {
 public:
  explicit TessarineWriter(const ExportTable& table) : fields_(table.fields) {}
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) out += '\t';
      if (fields_[i].isNumber())
        out += ExportNumberText(fields_[i], values[i].text);
      else
        AppendReplacing(out, values[i].text, '\t', kTessarineTab);
    }
    out += '\r';
  }

 private:
  std::vector<ExportField> fields_;
};

class MergeWriter final : public ExportWriter {
 public:
  explicit MergeWriter(const ExportTable& table) : fields_(table.fields) {}
  void Record(const std::vector<FieldText>& values, std::string& out) override {
    // The buffer may already hold earlier records, so the line length is measured from this point.
    lineStart_ = out.size();
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (i > 0) out += '\\';
      if (fields_[i].isNumber()) {
        AddPiece(ExportNumberText(fields_[i], values[i].text), out);
      } else {
        for (size_t p = 0; p < values[i].partCount(); ++p) AddPiece(values[i].part(p), out);
      }
    }
    out += "\\\r\n";
  }

 private:
  void AddPiece(std::string_view piece, std::string& out) {
    const size_t line = out.size() - lineStart_;
    // The size test comes first so that the subtraction cannot wrap below zero. For a piece of 20
    // bytes the line breaks once it holds more than 231, separators included.
    if (piece.size() <= kMergeLineRoom && line > kMergeLineRoom - piece.size()) {
      out += "&\r\n";
      lineStart_ = out.size();
    }
    AppendReplacing(out, piece, '\\', '/');
  }

  std::vector<ExportField> fields_;
  size_t lineStart_ = 0;
};

}  // namespace

std::unique_ptr<ExportWriter> MakeAsciiWriter(const ExportTable& table) {
  return std::make_unique<AsciiWriter>(table);
}
std::unique_ptr<ExportWriter> MakeTessarineWriter(const ExportTable& table) {
  return std::make_unique<TessarineWriter>(table);
}
std::unique_ptr<ExportWriter> MakeMergeWriter(const ExportTable& table) {
  return std::make_unique<MergeWriter>(table);
}

}  // namespace cv
