// How work that runs with or without screens (sorting, printing, export, import, long
// walks) reports how far it has come and learns that the user wants it stopped. The
// screens give it a progress that draws on the status line and polls Esc; batch tools and
// tests give it QuietProgress, or one of their own. It lives with the database layer so
// that the sort run there and the output layer above share it.
#pragma once
#include <cstdint>

namespace cv {

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // Called after each unit of work (a record, a page) with the count done so far.
  virtual void Advance(int64_t done) = 0;
  // True once the user has asked to stop; the work then ends at the next safe point.
  virtual bool CancelRequested() = 0;
};

// Shows nothing and is never cancelled.
class QuietProgress final : public WorkProgress {
 public:
  void Advance(int64_t done) override;
  bool CancelRequested() override;
};

}  // namespace cv
