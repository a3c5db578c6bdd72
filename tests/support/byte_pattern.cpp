/*
 * Builds the bytes in one pass from left to right, where the character at i decides whether a
 * blank, a quoted run or a hex pair comes next.
 */
#include "support/byte_pattern.h"

#include <gtest/gtest.h>

namespace cv::test {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Bytes(std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == ' ') {
      ++i;
    } else if (pattern[i] == '\'') {
      const size_t end = pattern.find('\'', i + 1);
      if (end == std::string_view::npos) {
        ADD_FAILURE() << "unclosed quote in the byte pattern \"" << pattern << "\"";
        return out;
      }
      // Text between quotes is copied as it stands, blanks included.
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      const int high = HexDigit(pattern[i]);
      // A digit with nothing after it gets -1 here and is reported like a character that is not
      // hex.
      const int low = i + 1 < pattern.size() ? HexDigit(pattern[i + 1]) : -1;
      if (high < 0 || low < 0) {
        ADD_FAILURE() << "not a hex pair at " << i << " of the byte pattern \"" << pattern
                      << "\"";
        return out;
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

}  // namespace cv::test
