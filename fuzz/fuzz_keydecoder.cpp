// Terminal bytes of any kind, decoded key by key as the terminal reads them: every Key or
// Skip consumes at least one byte and no more than there are, NeedMore never comes when
// the bytes are at their end, and so a buffer is always used up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/keydecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  cv::KeyDecoderOptions options;
  options.eraseIsDel = (data[0] & 1) != 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!bytes.empty()) {
    // First as if more bytes could follow, then at the end of what came.
    cv::DecodedKey k = cv::DecodeKey(bytes, false, options);
    if (k.kind == cv::DecodedKey::Kind::NeedMore) {
      if (k.used != 0) std::abort();
      k = cv::DecodeKey(bytes, true, options);
      if (k.kind == cv::DecodedKey::Kind::NeedMore) std::abort();
    }
    if (k.used == 0 || k.used > bytes.size()) std::abort();
    bytes.remove_prefix(k.used);
  }
  return 0;
}
