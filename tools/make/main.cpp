// corvanta-make: builds database files. Each way of building is a mode in its own file.
#include <cstdio>
#include <string_view>

#include "modes.h"

namespace {

constexpr const char* kUsage = "usage: corvanta-make --from-dump DUMP OUT.db\n";

}  // namespace

int main(int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--from-dump") return cv::tools::RunFromDump(argc - 2, argv + 2);
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}
