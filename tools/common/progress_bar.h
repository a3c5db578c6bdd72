// The progress of a tool's run as a bar on standard error, drawn only when standard error
// is a terminal (a redirected run writes nothing there but its messages).
#pragma once
#include <cstdint>
#include <string>

#include "database/work_progress.h"

namespace cv::tools {

class ProgressBar final : public WorkProgress {
 public:
  // `total`: the count the run goes up to (0: unknown, the count alone is shown).
  ProgressBar(std::string label, int64_t total);
  ~ProgressBar() override;  // ends the bar's line
  void Advance(int64_t done) override;
  bool CancelRequested() override { return false; }

 private:
  void Draw(int64_t done);
  std::string label_;
  int64_t total_;
  bool shown_;
  int lastStep_ = -1;
};

}  // namespace cv::tools
