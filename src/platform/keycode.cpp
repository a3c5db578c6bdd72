#include "platform/keycode.h"

#include <string_view>

namespace cv::key {
namespace {
// Letters by scan code 0x10..0x32 on a US keyboard; '.' where no letter sits.
constexpr std::string_view kScanLetters = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
}  // namespace

KeyCode Alt(char letter) {
  const char up = static_cast<char>(letter & ~0x20);
  for (size_t i = 0; i < kScanLetters.size(); ++i)
    if (kScanLetters[i] == up) return static_cast<KeyCode>(0x0110 + i);
  return 0;
}

char AltLetter(KeyCode code) {
  if (code < 0x0110 || code > 0x0132) return 0;
  const char c = kScanLetters[code - 0x0110];
  return c == '.' ? 0 : c;
}

}  // namespace cv::key
