#include <cstdio>

#include "modes.h"
#include "platform/posixfs.h"

namespace cv::tools {

bool ReadStoreFile(const std::string& path, PageImage& image) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> file;
  const IoStatus s = fs.Open(path, OpenMode::ReadOnly, file);
  if (s != IoStatus::Ok) {
    const char* why = s == IoStatus::NotFound || s == IoStatus::PathNotFound ? "no such file"
                      : s == IoStatus::ReadOnly                                ? "permission denied"
                      : s == IoStatus::Invalid                                 ? "not a regular file"
                                                                               : "cannot open the file";
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), why);
    return false;
  }
  std::string error;
  if (!LoadPageImage(*file, image, error)) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace cv::tools
