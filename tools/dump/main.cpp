// corvanta-dump: prints the key tree of a database file, or checks its structure.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "modes.h"

namespace {

constexpr const char* kUsage =
    "usage: corvanta-dump FILE.db          print the key tree, one key per line\n"
    "       corvanta-dump --check FILE.db  list every structural problem (exit 1 if any)\n"
    "       corvanta-dump --definition FILE.db  print the file as a definition\n"
    "exit: 0 done, 1 the file is damaged (the problems on stderr or, with --check, stdout),\n"
    "      2 bad usage or the file cannot be read\n";

}  // namespace

int main(int argc, char** argv) {
  // From here std::cout has its own buffer, apart from stdout's, so a mode that writes through
  // std::cout must flush it before output order matters.
  std::ios::sync_with_stdio(false);
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An unknown option given alone must not be taken for a file name, so anything with a leading
  // dash falls through to the usage text and status 2. After --check or --definition the name is
  // passed on as it stands, dash or not.
  if (argc == 2 && !first.starts_with("-")) return cv::tools::RunDump(argv[1]);
  if (argc == 3 && first == "--check") return cv::tools::RunCheck(argv[2]);
  if (argc == 3 && first == "--definition") return cv::tools::RunDefinition(argv[2]);
  std::fputs(kUsage, stderr);
  return 2;
}
