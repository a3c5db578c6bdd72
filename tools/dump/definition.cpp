#include <cstdio>
#include <iostream>

#include "definition/definition_printer.h"
#include "modes.h"

namespace cv::tools {

int RunDefinition(const std::string& path) {
  PageImage image;
  if (!ReadStoreFile(path, image)) return 2;
  std::vector<std::string> notes;
  std::string error;
  // The program looks for a lookup file beside the file that links to it.
  const size_t slash = path.rfind('/');
  const std::string dir =
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  auto lookupFiles = [&dir](const std::string& name, std::string& bytes, std::string& why) {
    if (ReadFileBytes(dir + name, bytes)) return true;
    why = "cannot read " + dir + name;
    return false;
  };
  const bool ok = PrintDefinition(image, std::cout, notes, error, lookupFiles);
  std::cout.flush();
  for (const std::string& n : notes)
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), n.c_str());
  if (!ok) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  if (!std::cout) {
    std::fprintf(stderr, "corvanta-dump: cannot write the definition\n");
    return 2;
  }
  // What could be read is printed all the same (it may save work), but a damaged file is
  // not a success: the definition does not build the file it came from.
  bool structural = false;
  const size_t problems = FileProblems(image, structural).size();
  if (problems > 0) {
    std::fprintf(stderr,
                 "corvanta-dump: %s: the file is damaged (--check finds %zu problem%s)\n",
                 path.c_str(), problems, problems == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

}  // namespace cv::tools
