/*
 * Turns the command line into ExportOptions in one pass, then checks what only the whole line can
 * show: a dangling --or, a missing file or format, and sqlite without an output file. Parsing
 * stops at the first error. The caller passes `error` in empty, because the final result is read
 * from it.
 */
#include "options.h"

#include <set>
#include <string_view>

#include "../common/formats.h"
#include "../common/layout_number.h"
#include "platform/cp437.h"

namespace cv::tools {

namespace {

bool ToCp437(std::string_view utf8, std::string& out, std::string& error) {
  const auto text = Utf8ToCp437(utf8);
  if (!text) {
    error = "\"" + std::string(utf8) + "\" holds a character the file's code page lacks";
    return false;
  }
  out = *text;
  return true;
}

}  // namespace

bool ParseExportOptions(int argc, char** argv, ExportOptions& out, std::string& error) {
  // True when the next --find must open a new request: at the start and after --or. So --find A=1
  // --find B=2 --or --find C=3 gives two requests, the first with two criteria.
  bool newRequest = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Help ends the parse at once, so neither a file nor a format is required with it.
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return true;
    }
    const bool takesValue = arg == "--format" || arg == "--layout" || arg == "--find" ||
                            arg == "--sort" || arg == "-o";
    // Checked once here, so that each branch below can step to argv[++i] without passing the end.
    if (takesValue && i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    if (arg == "--format") {
      if (!ParseFormat(argv[++i], {"csv", "jsonl", "sqlite"}, out.format, error)) return false;
    } else if (arg == "--layout") {
      if (!ParseLayoutNumber(argv[++i], out.layout, error)) return false;
    } else if (arg == "--find") {
      const std::string_view v = argv[++i];
      // The first '=' splits, so the pattern may hold more of them: A==5 is field A with pattern
      // "=5". An empty pattern is accepted, an empty field name is not.
      const size_t eq = v.find('=');
      if (eq == std::string_view::npos || eq == 0) {
        error = "--find takes FIELD=PATTERN, not \"" + std::string(v) + "\"";
        return false;
      }
      FindCriterion c;
      if (!ToCp437(v.substr(0, eq), c.field, error) ||
          !ToCp437(v.substr(eq + 1), c.pattern, error))
        return false;
      if (newRequest) out.requests.emplace_back();
      newRequest = false;
      out.requests.back().push_back(std::move(c));
    } else if (arg == "--or") {
      // Still true here means no --find came since the start or the last --or.
      if (newRequest) {
        error = "--or stands between two --find requests";
        return false;
      }
      newRequest = true;
    } else if (arg == "--sort") {
      std::string_view v = argv[++i];
      SortRequest s;
      if (v.ends_with(":desc")) {
        s.direction = SortDirection::Descending;
        v.remove_suffix(5);
      } else if (v.ends_with(":asc")) {
        v.remove_suffix(4);
      }
      // A bare ":desc" leaves an empty name, for which no conversion has set an error yet.
      if (v.empty() || !ToCp437(v, s.field, error)) {
        if (error.empty()) error = "--sort takes FIELD[:desc]";
        return false;
      }
      out.sorts.push_back(std::move(s));
    } else if (arg == "--raw") {
      out.raw = true;
    } else if (arg == "-o") {
      out.out = argv[++i];
      if (out.out.empty()) {
        error = "-o takes a file name or \"-\"";
        return false;
      }
    } else if (arg.starts_with("-") && arg != "-") {
      error = "unknown option " + std::string(arg);
      return false;
    } else if (out.file.empty()) {
      out.file = arg;
    } else {
      error = "one database file only";
      return false;
    }
  }
  // With no requests the flag is merely untouched; with some, it means the line ended on --or.
  if (newRequest && !out.requests.empty()) {
    error = "--or must be followed by a --find";
    return false;
  }
  if (out.file.empty())
    error = "no database file given";
  else if (out.format.empty())
    error = "no --format given";
  else if ((out.format == "sqlite") && out.out == "-")
    error = "--format sqlite needs -o OUT";
  return error.empty();
}

}  // namespace cv::tools
