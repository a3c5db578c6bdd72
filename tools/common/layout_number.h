// The --layout argument of the tools: a layout number 1..255.
#pragma once
#include <charconv>
#include <string>
#include <string_view>

namespace cv::tools {

inline bool ParseLayoutNumber(std::string_view text, int& out, std::string& error) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 255)
    return true;
  error = "--layout takes a layout number from 1 to 255, not \"" + std::string(text) + "\"";
  return false;
}

}  // namespace cv::tools
