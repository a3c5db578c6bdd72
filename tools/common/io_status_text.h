// Why a tool could not open a file, in the words of its messages.
#pragma once
#include "platform/filesystem.h"
#include "store/file_error.h"

namespace cv::tools {

inline const char* WhyNotOpened(IoStatus s) {
  return s == IoStatus::NotFound || s == IoStatus::PathNotFound ? "no such file"
         : s == IoStatus::ReadOnly                              ? "permission denied"
         : s == IoStatus::Invalid                               ? "not a regular file"
                                                                : "cannot open the file";
}

// Why a database file did not open.
inline const char* WhyNotOpened(FileError e) {
  switch (e) {
    case FileError::NotFound:
    case FileError::PathNotFound:
      return "no such file";
    case FileError::NotDatabase:
      return "not a database file";
    case FileError::OtherStoreVersion:
    case FileError::OldDatabase:
      return "a database of another version: open it with corvanta first";
    case FileError::InUse:
      return "in use by another program";
    case FileError::CannotChange:
      return "cannot be changed (read only)";
    default:
      return "cannot be opened";
  }
}

}  // namespace cv::tools
