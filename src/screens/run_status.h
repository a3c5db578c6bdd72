// The status of a long run over records on the screen (export, print): row 0 shows the
// run's text with the count of records written at a column, the prompt line says how to
// cancel, and Esc is looked for every `pollEvery` records (so that keys typed ahead of a
// short run are the next commands, and a key script can stop a long run at a known
// record). Both rows are cleared when the status goes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/work_progress.h"
#include "ui/dialog.h"

namespace cv {

class RunStatus final : public WorkProgress {
 public:
  RunStatus(Dialog& d, std::string_view rowText, int countColumn, std::string_view prompt,
            int pollEvery);
  ~RunStatus() override;
  void Advance(int64_t done) override;
  bool CancelRequested() override;

 private:
  Dialog& d_;
  size_t width_;
  int countColumn_;
  int pollEvery_;
  int64_t done_ = 0;
};

}  // namespace cv
