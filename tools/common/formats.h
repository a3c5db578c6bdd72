// The formats of the batch tools' --format: the Export and Import screens' seven by their
// names, and checking a --format value.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "output/export_settings.h"

namespace cv::tools {

inline const std::map<std::string_view, ExportType>& ScreenFormats() {
  static const std::map<std::string_view, ExportType> formats = {
      {"corvanta", ExportType::Corvanta},  {"ascii", ExportType::Ascii},
      {"dbase2", ExportType::DBase2},      {"dif", ExportType::Dif},
      {"merge", ExportType::Merge},        {"dbase3", ExportType::DBase3},
      {"tessarine", ExportType::Tessarine}};
  return formats;
}

// `value` as the format when it is one of the screen's seven or of `more`.
inline bool ParseFormat(std::string_view value, const std::set<std::string_view>& more,
                        std::string& out, std::string& error) {
  out = value;
  if (ScreenFormats().contains(value) || more.contains(value)) return true;
  error = "unknown format \"" + out + "\"";
  return false;
}

}  // namespace cv::tools
