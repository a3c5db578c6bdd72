// The records a reader gives for some bytes, as text to compare: one line a record, its
// fields separated by ";", a parts group in braces with its parts separated by "|".
#pragma once
#include <string>

#include "output/import_formats.h"

namespace cv::test {

inline std::string ShowValue(const ImportValue& v) {
  std::string out;
  for (size_t i = 0; i < v.parts.size(); ++i) out += (i ? "|" : "") + v.parts[i];
  return v.grouped ? "{" + out + "}" : out;
}

// "no reader" when the header check fails.
inline std::string ReadAll(ExportType type, const std::string& bytes, size_t limit = 100) {
  StringInput input(bytes);
  ImportBytes source(input);
  auto reader = MakeImportReader(type, source, limit);
  if (!reader) return "no reader";
  std::string out;
  ImportRecord record;
  for (int guard = 0; reader->Next(record) && guard < 100000; ++guard) {
    for (size_t i = 0; i < record.fields.size(); ++i)
      out += (i ? ";" : "") + ShowValue(record.fields[i]);
    out += "\n";
  }
  return out;
}

}  // namespace cv::test
