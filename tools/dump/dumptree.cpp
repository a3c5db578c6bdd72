/*
 * Writes the key tree of a page image to stdout through a DumpWriter.
 */
#include <cstdio>
#include <iostream>

#include "modes.h"

namespace cv::tools {

int RunDump(const std::string& path) {
  PageImage image;
  if (!ReadStoreFile(path, image)) return 2;
  DumpWriter writer(std::cout);
  std::string error;
  const bool ok = DumpStoreTree(image, writer, error);
  std::cout.flush();
  if (!ok) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  // The flush above brings out late write errors, such as a full disk, which give 2.
  if (!std::cout) {
    std::fprintf(stderr, "corvanta-dump: cannot write the dump\n");
    return 2;
  }
  return 0;
}

}  // namespace cv::tools
