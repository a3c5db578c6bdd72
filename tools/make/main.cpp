// corvanta-make: builds database files. Each way of building is a mode in its own file.
#include <cstdio>
#include <string_view>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "modes.h"

namespace {

constexpr const char* kUsage =
    "usage: corvanta-make DEFINITION OUT.db         build from a definition\n"
    "       corvanta-make --from-dump DUMP OUT.db   build the key tree of a dump\n"
    "exit: 0 done, 1 failed (the reason on stderr), 2 bad usage\n";

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Buffers of 128 KiB and more (the records' blocks, the indexes' arrays, the CSV text)
  // are mapped on their own and given back when freed. By default glibc raises this
  // threshold after the first such buffer is freed, and later ones then stay in the heap
  // of the thread that made them: about 8 MiB more at the peak of a 100,000-record build.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--from-dump") return cv::tools::RunFromDump(argc - 2, argv + 2);
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 3 && !first.starts_with("-")) return cv::tools::RunDefinition(2, argv + 1);
  std::fputs(kUsage, stderr);
  return 2;
}
