/*
 * Draws a run's progress on one terminal line of standard error. Advance turns the count into a
 * coarse step and calls Draw only when that step changes, so frequent calls cost little output.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace cv::tools {

namespace {

constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::string label, int64_t total)
    : label_(std::move(label)), total_(total), shown_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
  if (shown_ && lastStep_ >= 0) std::fputc('\n', stderr);
}

void ProgressBar::Advance(int64_t done) {
  if (!shown_) return;
  // Redrawn at each of 200 steps of the total, or every 1000 records when it is unknown.
  const int step =
      total_ > 0 ? static_cast<int>(done * 200 / total_) : static_cast<int>(done / 1000);
  // With a total of 1000, counts 5 to 9 are all step 1; the first call draws even at 0, since
  // lastStep_ starts at -1.
  if (step == lastStep_) return;
  lastStep_ = step;
  Draw(done);
}

void ProgressBar::Draw(int64_t done) {
  if (total_ <= 0) {
    std::fprintf(stderr, "\r%s %lld", label_.c_str(), static_cast<long long>(done));
  } else {
    const int filled = static_cast<int>(done * kBarWidth / total_);
    // A count above the total would overfill the bar, hence the cap.
    std::string bar(static_cast<size_t>(filled > kBarWidth ? kBarWidth : filled), '#');
    bar.resize(kBarWidth, '.');
    std::fprintf(stderr, "\r%s [%s] %lld/%lld", label_.c_str(), bar.c_str(),
                 static_cast<long long>(done), static_cast<long long>(total_));
  }
  std::fflush(stderr);
}

}  // namespace cv::tools
