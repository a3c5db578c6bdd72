#include "ui/help_window.h"

#include <algorithm>

#include "store/help_file.h"
#include "ui/error_reports.h"
#include "ui/help_topics.h"

namespace cv {

namespace {

constexpr int kTop = 2;
constexpr int kBottom = 22;
constexpr int kLeft = 20;
constexpr int kRight = 79;
constexpr uint8_t kHelpAttr = 7;
constexpr uint8_t kBrightAttr = 15;

// Opens the help file in the current directory or the first of `directories` that holds
// it. A name not found there (or not usable as a name) goes on to the next; any other
// failure (a cancelled critical error) ends the search.
bool OpenHelpFile(BlockIo& io, const std::vector<std::string>& directories, BlockFile& file) {
  const std::string name(kHelpFileName);
  if (io.OpenBlockFile(file, name, false)) return true;
  for (const std::string& dir : directories) {
    if (file.status != BlockNotFound && file.status != BlockInvalidName) return false;
    if (dir.empty()) continue;
    const std::string path = dir.back() == '/' ? dir + name : dir + "/" + name;
    if (io.OpenBlockFile(file, path, false)) return true;
  }
  return false;
}

// Rows 2 to 22: the 60 characters of each of the topic's lines; a line that cannot be read
// stays empty. The end of the last row (32 cells from column 44) is bright.
void ShowTopic(Screen& s, BlockIo& io, BlockFile& file, int topic) {
  file.textPos = HelpTopicOffset(topic);
  for (int row = kTop; row <= kBottom; ++row) {
    s.PutText(kHelpAttr, row, kLeft, std::string(kRight - kLeft + 1, ' '));
    std::string line(kHelpLineBytes, '\0');
    if (io.ReadTextChunk(file, line))
      s.PutText(kHelpAttr, row, kLeft, std::string_view(line).substr(0, kHelpLineChars));
  }
  s.PutAttr(kBrightAttr, kBottom, 44, 32);
}

void ShowNotFound(Screen& s) {
  for (int row = kTop + 1; row < kBottom; ++row)
    s.PutText(kHelpAttr, row, kLeft, std::string(kRight - kLeft + 1, ' '));
  s.PutText(kHelpAttr, 10, kLeft + 1, kHelpNotFoundLine1);
  s.PutText(kHelpAttr, 12, kLeft + 1, kHelpNotFoundLine2);
}

void WaitToLeave(Dialog& d) {
  for (;;) {
    const KeyCode k = d.GetKey();
    if (k == key::Esc || k == key::Enter || k == key::GreyPlus) return;
  }
}

}  // namespace

std::vector<std::string> HelpDirectories(std::string_view programDir, std::string_view path) {
  std::vector<std::string> dirs;
  if (!programDir.empty()) dirs.emplace_back(programDir);
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(':', start), path.size());
    if (end > start) dirs.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

void ShowHelp(Dialog& d, BlockIo& io, const std::vector<std::string>& directories) {
  const int topic = d.helpTopic;
  if (topic <= 0 || topic > kMaxHelpTopic) return;
  Screen& s = d.screen;
  ScreenRect window, message;
  s.SaveRect(window, kTop, kLeft, kBottom, kRight);
  s.SaveRect(message, 23, 0, 23, Screen::kCols - 1);
  CriticalFlags& flags = io.flags();
  const bool failBefore = flags.failCriticalErrors;
  auto putBack = [&] {
    flags.failCriticalErrors = failBefore;
    d.helpTopic = topic;
    s.RestoreRect(window);
    s.RestoreRect(message);
  };
  try {
    RunWithRecoveryPoint([&] {
      flags.failCriticalErrors = true;
      BlockFile file;
      if (OpenHelpFile(io, directories, file)) {
        ShowTopic(s, io, file, topic);
        io.CloseBlockFile(file);
      } else {
        ShowNotFound(s);
      }
      flags.failCriticalErrors = failBefore;
      d.helpTopic = help::None;
      WaitToLeave(d);
    });
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
}

}  // namespace cv
