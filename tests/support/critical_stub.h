// ScriptedCriticalHandler: a critical-error handler for tests. It answers from a list
// (true = retry, false = cancel), cancels once the list is used up, and records the codes
// it was asked about. A cancel raises criticalCancelled as the real prompt does; with
// failCriticalErrors clear it throws AbandonedCommand in place of the program's Escape.
#pragma once
#include <deque>
#include <vector>

#include "platform/critical.h"

namespace cv::test {

struct AbandonedCommand {};

class ScriptedCriticalHandler : public CriticalErrorHandler {
 public:
  ScriptedCriticalHandler() = default;
  explicit ScriptedCriticalHandler(std::deque<bool> answers) : answers_(std::move(answers)) {}

  bool Retry(int code, CriticalFlags& flags) override {
    codes.push_back(code);
    bool retry = false;
    if (!answers_.empty()) {
      retry = answers_.front();
      answers_.pop_front();
    }
    if (retry) return true;
    if (!flags.failCriticalErrors) throw AbandonedCommand{};
    flags.criticalCancelled = true;
    return false;
  }

  std::vector<int> codes;

 private:
  std::deque<bool> answers_;
};

}  // namespace cv::test
