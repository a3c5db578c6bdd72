#include <cstdio>

#include "store/store_check.h"
#include "modes.h"

namespace cv::tools {

int RunCheck(const std::string& path) {
  PageImage image;
  if (!ReadStoreFile(path, image)) return 2;
  const std::vector<std::string> problems = CheckStoreImage(image);
  for (const std::string& p : problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace cv::tools
