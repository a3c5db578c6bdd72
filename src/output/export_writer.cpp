#include "output/export_writer.h"

#include "output/dbase_writers.h"
#include "output/dif_writer.h"
#include "output/separated_text_writers.h"

namespace cv {

void AppendReplacing(std::string& out, std::string_view value, char from, char to) {
  const size_t start = out.size();
  out.append(value);
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] == from) out[i] = to;
}

uint16_t ShortRecordCount(uint32_t count) {
  return static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

std::unique_ptr<ExportWriter> MakeExportWriter(ExportType type, const ExportTable& table) {
  switch (type) {
    case ExportType::Ascii:
      return MakeAsciiWriter(table);
    case ExportType::Tessarine:
      return MakeTessarineWriter(table);
    case ExportType::Merge:
      return MakeMergeWriter(table);
    case ExportType::Dif:
      return MakeDifWriter(table);
    case ExportType::DBase2:
      return MakeDBase2Writer(table);
    case ExportType::DBase3:
      return MakeDBase3Writer(table);
    case ExportType::Corvanta:
      break;
  }
  return nullptr;
}

}  // namespace cv
