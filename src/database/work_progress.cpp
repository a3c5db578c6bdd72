/*
 * Drops every count and answers false, so callers never see a cancel.
 */
#include "database/work_progress.h"

namespace cv {

void QuietProgress::Advance(int64_t) {}
bool QuietProgress::CancelRequested() { return false; }

}  // namespace cv
