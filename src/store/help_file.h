// CVRUN.HLP, the help file F1 reads: fixed-size topic records and nothing else (no header,
// no index). Topic t (1 to 255) starts at byte (t - 1) x 1302; a record is 21 lines of 62
// bytes, each 60 characters of CP437 text (blank-padded) and the line end CR LF. Topic 0
// means "no help".
//
// HelpTopicRecord builds one record from the lines of a topic's text, and refuses a text
// that does not fit; the help compiler (tools/help) writes a file of such records, the help
// window (src/ui/help_window.h) reads them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

inline constexpr std::string_view kHelpFileName = "CVRUN.HLP";
constexpr int kHelpLines = 21;
constexpr int kHelpLineChars = 60;
constexpr int kHelpLineBytes = 62;
constexpr int kHelpRecordBytes = kHelpLines * kHelpLineBytes;  // 1302
constexpr int kMaxHelpTopic = 255;

// The byte offset of topic `topic` (1 to 255).
constexpr uint64_t HelpTopicOffset(int topic) {
  return static_cast<uint64_t>(topic - 1) * kHelpRecordBytes;
}

// The record of a topic whose text has these lines (CP437, without line ends): empty with
// `error` set when there are more than 21 lines or a line is longer than 60 characters.
std::string HelpTopicRecord(const std::vector<std::string>& lines, std::string& error);

// A whole help file: `records[t - 1]` is topic t's record, an empty one a record of blanks.
std::string HelpFileBytes(const std::vector<std::string>& records);

}  // namespace cv
