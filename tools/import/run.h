// The work of corvanta-import: the Import screen's run over a file or standard input,
// into the database file on the disk, committed as the screen commits.
#pragma once
#include "options.h"

namespace cv::tools {

// Returns the exit status: 0 done, 1 failed or bad lines skipped (said on stderr).
int RunImport(const ImportOptions& options);

}  // namespace cv::tools
