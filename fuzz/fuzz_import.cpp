// Any bytes read as a file to import of one format (IMPORT_TYPE, an ExportType code; one
// target a reader): the first byte is the field limit, the rest the file. The reader must
// end, keep to the limit, and give parts of at most 240 characters, none of them empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "database/record_index.h"
#include "output/import_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t limit = data[0];
  cv::StringInput input(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  cv::ImportBytes bytes(input);
  auto reader = cv::MakeImportReader(static_cast<cv::ExportType>(IMPORT_TYPE), bytes, limit);
  if (!reader) return 0;
  cv::ImportRecord record;
  size_t records = 0;
  while (reader->Next(record)) {
    if (++records > size) std::abort();  // every record takes at least one byte
    if (record.fields.size() > limit) std::abort();
    for (const cv::ImportValue& v : record.fields) {
      if (v.parts.size() > 1 && !v.grouped) std::abort();
      for (const std::string& p : v.parts)
        if (p.empty() || p.size() > cv::kImportPartLength) std::abort();
    }
  }
  return 0;
}
