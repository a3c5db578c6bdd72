// The command line of corvanta-export.
#pragma once
#include <string>
#include <vector>

#include "database/batch_selection.h"

namespace cv::tools {

constexpr const char* kExportUsage =
    "usage: corvanta-export FILE.db --format FORMAT [--layout N] [--find FIELD=PATTERN]...\n"
    "                       [--or] [--sort FIELD[:desc]]... [--raw] [-o OUT|-]\n"
    "  FORMAT  ascii tessarine merge dif dbase2 dbase3 corvanta (the Export screen's formats)\n"
    "          csv jsonl sqlite (UTF-8; sqlite needs -o OUT)\n"
    "  --layout N       the output layout by number (default: the file's output layout)\n"
    "  --find F=P       a criterion as on the Find screen; --or starts another request\n"
    "  --sort F[:desc]  a sort field, in order; ascending unless :desc\n"
    "  --raw            csv, jsonl, sqlite: values as stored (else numbers rounded as the\n"
    "                   layout's items round them; jsonl: shown as the items show them)\n"
    "  -o OUT           the file to write; \"-\" or none: standard output\n"
    "exit: 0 done, 1 failed (the reason on stderr), 2 bad usage\n";

struct ExportOptions {
  std::string file;
  std::string format;
  int layout = 0;  // 0: the file's output layout
  FindRequestList requests;
  std::vector<SortRequest> sorts;
  bool raw = false;
  std::string out = "-";
  bool help = false;
};

// False with `error` for a bad command line. Field names and patterns are turned from
// UTF-8 into CP437.
bool ParseExportOptions(int argc, char** argv, ExportOptions& out, std::string& error);

}  // namespace cv::tools
