// corvanta-export: writes the records of a database file, chosen and sorted as the Find
// and Sort screens would, in one of the Export screen's formats or as csv, jsonl or an
// SQLite database. The file itself is not changed.
#include <cstdio>
#include <string>

#include "options.h"
#include "run.h"

int main(int argc, char** argv) {
  cv::tools::ExportOptions options;
  std::string error;
  if (!cv::tools::ParseExportOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "corvanta-export: %s\n%s", error.c_str(), cv::tools::kExportUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(cv::tools::kExportUsage, stdout);
    return 0;
  }
  return cv::tools::RunExport(options);
}
