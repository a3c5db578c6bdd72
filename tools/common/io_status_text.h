// Why a tool could not open a file, in the words of its messages.
#pragma once
#include "platform/filesystem.h"

namespace cv::tools {

inline const char* WhyNotOpened(IoStatus s) {
  return s == IoStatus::NotFound || s == IoStatus::PathNotFound ? "no such file"
         : s == IoStatus::ReadOnly                                ? "permission denied"
         : s == IoStatus::Invalid                                 ? "not a regular file"
                                                                  : "cannot open the file";
}

}  // namespace cv::tools
