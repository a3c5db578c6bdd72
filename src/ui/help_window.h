// F1 help: ShowHelp shows the dialogue's current help topic (ui/help_topics.h) from the help
// file CVRUN.HLP (store/help_file.h) in the window over rows 2 to 22, columns 20 to 79, and
// waits for Esc, Enter or the grey "+" (the code of F10). Nothing happens for topic 0.
//
// The help file is looked for in the current directory, then in each directory of
// `directories` (HelpDirectories: the program's own directory, then those of PATH); the
// current directory never changes. A file found nowhere shows the two-line message instead.
// While the help is shown the topic is 0, so F1 there does nothing. The window, row 23 and
// the topic are put back afterwards, also when a report escapes from a failed read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/block_file.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kHelpNotFoundLine1 =
    "The help file CVRUN.HLP was not found on the current";
inline constexpr std::string_view kHelpNotFoundLine2 =
    "drive and directory or on the Path.  To cancel, press Esc.";

// Where the help file is looked for after the current directory: `programDir` (when not
// empty), then each element of `path` (the PATH variable: directories separated by ":";
// empty elements are left out, the current directory having been tried first).
std::vector<std::string> HelpDirectories(std::string_view programDir, std::string_view path);

void ShowHelp(Dialog& d, BlockIo& io, const std::vector<std::string>& directories);

}  // namespace cv
