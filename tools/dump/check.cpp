/*
 * Loads a database file, runs its checks and turns the outcome into lines of text and an exit
 * status. Structure is checked first, and data only when the structure has no problems.
 */
#include <cstdio>

#include "database/data_check.h"
#include "modes.h"
#include "store/store_check.h"

namespace cv::tools {

std::vector<std::string> FileProblems(const PageImage& image, bool& structural) {
  std::vector<std::string> problems = CheckStoreImage(image);
  // Set before the list is replaced, so data problems leave it false.
  structural = !problems.empty();
  // The data level needs a sound structure to stand on.
  if (!structural) problems = CheckDatabaseImage(image);
  return problems;
}

int RunCheck(const std::string& path) {
  PageImage image;
  if (!ReadStoreFile(path, image)) return 2;
  bool structural = false;
  const std::vector<std::string> problems = FileProblems(image, structural);
  for (const std::string& p : problems)
    std::printf("%s: %s%s\n", path.c_str(), structural ? "" : "data: ", p.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace cv::tools
