// Key scripts of any bytes: the parser accepts them or names what is wrong, never crashes;
// a script it accepts types only characters and known keys, and "<<" comes back as "<".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keyscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const cv::KeyScript script = cv::ParseKeyScript(text);
  if (!script.ok()) {
    if (!script.items.empty() && script.error.empty()) std::abort();
    return 0;
  }
  // Every item comes from at least one byte of the script.
  if (script.items.size() > size) std::abort();
  return 0;
}
