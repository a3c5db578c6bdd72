// Any bytes read as a csv or jsonl file to import (DATA_FORMAT 0 csv, 1 jsonl; one target a
// reader), into three target fields, bad lines skipped or (first byte odd) ending the input.
// The reader must end, give one value a target field, parts of at most 240 characters,
// none of them empty, and name bad lines that lie within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "database/record_index.h"
#include "output/data_text_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool stop = data[0] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  cv::StringInput input(text);
  cv::ImportBytes bytes(input);
  std::string error;
  const std::vector<std::string> targets = {"Name", "Amount", "Notes"};
  auto reader = DATA_FORMAT == 0 ? cv::MakeCsvImportReader(bytes, targets, stop, error)
                                 : cv::MakeJsonLinesImportReader(bytes, targets, stop);
  if (!reader) {
    if (error.empty()) std::abort();
    return 0;
  }
  cv::ImportRecord record;
  size_t records = 0;
  while (reader->Next(record)) {
    if (++records > size) std::abort();  // every record takes at least one byte
    if (record.fields.size() != targets.size()) std::abort();
    for (const cv::ImportValue& v : record.fields) {
      if (v.parts.size() > 1 && !v.grouped) std::abort();
      for (const std::string& p : v.parts)
        if (p.empty() || p.size() > cv::kImportPartLength) std::abort();
    }
  }
  // Lines end with LF, CR LF or (csv) CR alone.
  uint64_t lines = 1;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' ||
        (DATA_FORMAT == 0 && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++lines;
  for (const cv::BadLine& bad : reader->badLines())
    if (bad.line == 0 || bad.line > lines || bad.why.empty()) std::abort();
  if (stop && reader->badLines().size() > 1) std::abort();
  return 0;
}
