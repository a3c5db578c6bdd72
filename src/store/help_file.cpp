/*
 * Pads topic text to fixed-size records and joins them in order, so that a topic's place in the
 * file follows from its number alone.
 */
#include "store/help_file.h"

namespace cv {

std::string HelpTopicRecord(const std::vector<std::string>& lines, std::string& error) {
  error.clear();
  if (lines.size() > static_cast<size_t>(kHelpLines)) {
    error =
        std::to_string(lines.size()) + " lines; a topic holds " + std::to_string(kHelpLines);
    return {};
  }
  std::string record;
  record.reserve(kHelpRecordBytes);
  for (int i = 0; i < kHelpLines; ++i) {
    std::string line = i < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(i)] : "";
    if (line.size() > static_cast<size_t>(kHelpLineChars)) {
      error = "line " + std::to_string(i + 1) + " has " + std::to_string(line.size()) +
              " characters; a line holds " + std::to_string(kHelpLineChars);
      return {};
    }
    // Longer lines were refused above, so this only pads: 12 characters get 48 blanks, and CR LF
    // makes 62 bytes.
    line.resize(kHelpLineChars, ' ');
    record += line;
    record += "\r\n";
  }
  return record;
}

std::string HelpFileBytes(const std::vector<std::string>& records) {
  std::string blank;
  std::string ignored;
  std::string bytes;
  for (const std::string& r : records) {
    // Built at most once, at the first empty record, since a record made without error is never
    // empty.
    if (r.empty() && blank.empty()) blank = HelpTopicRecord({}, ignored);
    bytes += r.empty() ? blank : r;
  }
  return bytes;
}

}  // namespace cv
