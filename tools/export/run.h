// The work of corvanta-export: the file read into memory, the browse set chosen and
// sorted there, the records written by the export run into OUT.
#pragma once
#include "options.h"

namespace cv::tools {

// Returns the exit status: 0 done, 1 failed (the reason written to stderr).
int RunExport(const ExportOptions& options);

}  // namespace cv::tools
