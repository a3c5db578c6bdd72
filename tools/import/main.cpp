// corvanta-import: adds the records of a file (or standard input) to a database file, as
// the Import screen does: the same readers, checks and counts; also csv and jsonl.
#include <cstdio>
#include <string>

#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
  cv::tools::ImportOptions options;
  std::string error;
  if (!cv::tools::ParseImportOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "corvanta-import: %s\n%s", error.c_str(), cv::tools::kImportUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(cv::tools::kImportUsage, stdout);
    return 0;
  }
  return cv::tools::RunImport(options);
}
