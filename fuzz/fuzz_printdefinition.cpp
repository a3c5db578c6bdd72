// corvanta-dump --definition on pages of any bytes: the printer reads what it can, says
// what it cannot, and never crashes or hangs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "definition/definition_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size % 512 != 0 || size > 64 * 512) return 0;
  cv::PageImage image;
  image.bytes.assign(data, data + size);
  std::ostringstream out;
  std::vector<std::string> notes;
  std::string error;
  cv::PrintDefinition(image, out, notes, error);
  return 0;
}
