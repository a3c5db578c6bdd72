/*
 * Helpers that swap one character in appended text and hold a count within 16 bits.
 */
#include "output/export_writer.h"

namespace cv {

void AppendReplacing(std::string& out, std::string_view value, char from, char to) {
  // Bytes already in `out` are left alone.
  const size_t start = out.size();
  out.append(value);
  for (size_t i = start; i < out.size(); ++i)
    if (out[i] == from) out[i] = to;
}

uint16_t ShortRecordCount(uint32_t count) {
  return static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

}  // namespace cv
