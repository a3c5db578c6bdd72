/*
 * Holds a text row and a prompt on the screen for the object's lifetime, updating the count as
 * work advances.
 */
#include "screens/run_status.h"

#include "ui/screen_frame.h"

namespace cv {

RunStatus::RunStatus(Dialog& d, std::string_view rowText, int countColumn,
                     std::string_view prompt, int pollEvery)
    : d_(d), width_(rowText.size()), countColumn_(countColumn), pollEvery_(pollEvery) {
  d_.screen.PutText(attr::Frame, 0, 0, rowText);
  ShowPrompt(d_, prompt);
}

RunStatus::~RunStatus() {
  d_.screen.PutText(attr::Frame, 0, 0, std::string(width_, ' '));
  ShowPrompt(d_, "");
}

void RunStatus::Advance(int64_t done) {
  done_ = done;
  d_.screen.PutText(attr::Frame, 0, countColumn_, std::to_string(done));
}

// With pollEvery_ at 10, Esc is looked for at 0, 10 and 20 records; pollEvery_ must not be 0.
bool RunStatus::CancelRequested() { return done_ % pollEvery_ == 0 && cv::CancelRequested(d_); }

}  // namespace cv
