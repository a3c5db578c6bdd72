// The command line of corvanta-import.
#pragma once
#include <string>

namespace cv::tools {

constexpr const char* kImportUsage =
    "usage: corvanta-import FILE.db --format FORMAT [--layout N] [--stop-on-error] IN|-\n"
    "  FORMAT  ascii tessarine merge dif dbase2 dbase3 corvanta (the Import screen's formats)\n"
    "          csv jsonl (UTF-8; columns matched to the layout's fields by name)\n"
    "  --layout N       the layout whose fields take the values (default: the file's layout)\n"
    "  --stop-on-error  end at the first bad csv or jsonl line (default: skip and count them)\n"
    "  IN               the file to read; \"-\": standard input\n"
    "exit: 0 done, 1 failed or bad lines skipped (the reason on stderr), 2 bad usage\n";

struct ImportOptions {
  std::string file;
  std::string format;
  int layout = 0;  // 0: the layout the file opens with
  bool stopOnError = false;
  std::string in;
  bool help = false;
};

// False with `error` for a bad command line.
bool ParseImportOptions(int argc, char** argv, ImportOptions& out, std::string& error);

}  // namespace cv::tools
