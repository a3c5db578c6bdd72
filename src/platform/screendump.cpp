/*
 * Turns the cells of a Screen into plain text, one dump for the characters and one for the
 * attributes, each built row by row from a function that also serves for a single row.
 */
#include "platform/screendump.h"

#include "platform/cp437.h"

namespace cv {
namespace {
constexpr std::string_view kFormFeedLine = "\f\n";
}  // namespace

std::string DumpRowText(const Screen& screen, int row) {
  std::string out = Cp437ToUtf8(screen.RowText(row));
  // Trimming after the conversion is sound, because no byte of a multi-byte UTF-8 character equals
  // a space.
  const size_t last = out.find_last_not_of(' ');
  out.erase(last == std::string::npos ? 0 : last + 1);
  return out;
}

std::string DumpRowAttrs(const Screen& screen, int row) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Screen::kCols * 2);
  for (int c = 0; c < Screen::kCols; ++c) {
    const uint8_t a = screen.At(row, c).attr;
    // High half first: attribute 0x3E gives "3E".
    out += kHex[a >> 4];
    out += kHex[a & 0x0F];
  }
  return out;
}

std::string DumpScreenText(const Screen& screen) {
  std::string out;
  for (int r = 0; r < Screen::kRows; ++r) {
    out += DumpRowText(screen, r);
    out += '\n';
  }
  out += kFormFeedLine;
  return out;
}

std::string DumpScreenAttrs(const Screen& screen) {
  std::string out;
  for (int r = 0; r < Screen::kRows; ++r) {
    out += DumpRowAttrs(screen, r);
    out += '\n';
  }
  out += kFormFeedLine;
  return out;
}

}  // namespace cv
