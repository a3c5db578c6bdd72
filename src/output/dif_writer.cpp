/*
 * Turns a table into DIF text by appending to the caller's buffer: the header once, then the
 * records, then the end mark. The field list and the record count are taken when the writer is
 * made, so the count written is not a tally of Record calls.
 */
#include "output/dif_writer.h"

#include <string>

namespace cv {

namespace {

class DifWriter final : public ExportWriter {
 public:
  explicit DifWriter(const ExportTable& table)
      : fields_(table.fields), records_(ShortRecordCount(table.recordCount)) {}

  void Header(std::string& out) override {
    Lines(out,
          {"TABLE", "0,1", "\"\"", "VECTORS", "0," + std::to_string(fields_.size()), "\"\"",
           "TUPLES", "0," + std::to_string(records_), "\"\"", "DATA", "0,0", "\"\""});
  }

  void Record(const std::vector<FieldText>& values, std::string& out) override {
    if (fields_.empty()) return;
    Lines(out, {"-1,0", "BOT"});
    for (size_t i = 0; i < fields_.size(); ++i) {
      const std::string number =
          fields_[i].isNumber() ? ExportNumberText(fields_[i], values[i].text) : "";
      // A number field without number text falls through to the string form, since an empty
      // numeric cell would read as 0.
      if (!number.empty()) {
        Lines(out, {"0," + number, "V"});
        continue;
      }
      out += "1,0\r\n\"";
      // With inner double quotes replaced, the closing one is the last on the line.
      AppendReplacing(out, values[i].text, '"', '\'');
      out += "\"\r\n";
    }
  }

  void Trailer(std::string& out) override { Lines(out, {"-1,0", "EOD"}); }

 private:
  static void Lines(std::string& out, std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) {
      out += line;
      out += "\r\n";
    }
  }

  std::vector<ExportField> fields_;
  uint16_t records_;
};

}  // namespace

std::unique_ptr<ExportWriter> MakeDifWriter(const ExportTable& table) {
  return std::make_unique<DifWriter>(table);
}

}  // namespace cv
