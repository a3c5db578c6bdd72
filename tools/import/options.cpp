/*
 * Reads the argument words in one pass, options and names in any order, then checks what no single
 * word shows: two names, a format, and no standard input for a database file. `error` is also the
 * verdict after the loop, so it must be empty on entry.
 */
#include "options.h"

#include <set>
#include <string_view>
#include <vector>

#include "../common/formats.h"
#include "../common/layout_number.h"

namespace cv::tools {

namespace {}  // namespace

bool ParseImportOptions(int argc, char** argv, ImportOptions& out, std::string& error) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return true;
    }
    // Tested once for both options, so that the `++i` below cannot step past the last word: "A.db
    // in.csv --format" ends here.
    if ((arg == "--format" || arg == "--layout") && i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    if (arg == "--format") {
      if (!ParseFormat(argv[++i], {"csv", "jsonl"}, out.format, error)) return false;
    } else if (arg == "--layout") {
      if (!ParseLayoutNumber(argv[++i], out.layout, error)) return false;
    } else if (arg == "--stop-on-error") {
      out.stopOnError = true;
    } else if (arg.starts_with("-") && arg != "-") {
      // A lone "-" does not come here: it counts as a name.
      error = "unknown option " + std::string(arg);
      return false;
    } else {
      names.emplace_back(arg);
    }
  }
  if (names.size() != 2)
    error = "give the database file and the file to import";
  else if (out.format.empty())
    error = "no --format given";
  else if (out.format == "corvanta" && names[1] == "-")
    error = "--format corvanta reads a database file, not standard input";
  if (!error.empty()) return false;
  out.file = names[0];
  out.in = names[1];
  return true;
}

}  // namespace cv::tools
