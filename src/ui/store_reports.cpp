#include "ui/store_reports.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/keycode.h"
#include "ui/error_reports.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

// The store has written its dirty pages before it reports: the report must not flush
// again (that would re-enter the store from inside its own operation).
class NoFlushWhileReporting {
 public:
  explicit NoFlushWhileReporting(Dialog& d)
      : d_(d), saved_(std::exchange(d.flushStore, nullptr)) {}
  ~NoFlushWhileReporting() { d_.flushStore = std::move(saved_); }
  NoFlushWhileReporting(const NoFlushWhileReporting&) = delete;
  NoFlushWhileReporting& operator=(const NoFlushWhileReporting&) = delete;

 private:
  Dialog& d_;
  std::function<void()> saved_;
};

// Locations of the engine's reports: one per kind of report.
// An internal error of the engine is located by the text naming it.
uint32_t EngineLocation(std::string_view what) { return HashLocation(what); }

}  // namespace

void ScreenStoreEvents::BusyMark(bool on) { ShowBusyMark(d_, on); }

void ScreenStoreEvents::ErrorInFile() {
  NoFlushWhileReporting guard(d_);
  damageReported_ = true;
  ReportErrorInFile(d_, false);
}

void ScreenStoreEvents::FileDamaged() {
  NoFlushWhileReporting guard(d_);
  damageReported_ = true;
  d_.helpTopic = help::FileDamaged;
  FatalMessage(d_, kFileDamagedText);
}

void ScreenStoreEvents::DiskFull() {
  d_.screen.SaveRect(keptBottom_, kMessageRow, 0, kPromptRow, Screen::kCols - 1);
  d_.screen.SaveRect(keptTop_, 0, 0, 0, 26);
  kept_ = true;
  d_.helpTopic = help::DiskFull;
  try {
    do {
      d_.Beep3();
    } while (!Confirm(d_, kDiskFullText));
  } catch (const ScriptEnded&) {
    // The program is ending (keys used up, asked to end) in the middle of a store
    // operation: compressing lets the operation complete, so the file it closes is whole.
    // The next wait for a key ends the program.
  }
  ShowPrompt(d_, kPleaseWait);
}

void ScreenStoreEvents::CompressStarted() { ShowPrompt(d_, kPleaseWait); }

void ScreenStoreEvents::CompressFinished() {
  if (!kept_) return;
  d_.screen.RestoreRect(keptBottom_);
  d_.screen.RestoreRect(keptTop_);
  kept_ = false;
}

void ScreenStoreEvents::CompressFailed() {
  kept_ = false;
  NoFlushWhileReporting guard(d_);
  d_.helpTopic = help::CompressFailed;
  FatalMessage(d_, kCompressFailedText);
}

void ScreenStoreEvents::TooManyFiles() {
  NoFlushWhileReporting guard(d_);
  FatalMessage(d_, kTooManyFilesText);
}

void ScreenStoreEvents::InternalError(std::string_view what) {
  NoFlushWhileReporting guard(d_);
  InternalErrorAt(d_, 0, EngineLocation(what));
}

bool ScreenStoreEvents::KeyWaiting() { return d_.console.KeyPressed(); }

void ScreenStoreEvents::FileReplaced() {
  NoFlushWhileReporting guard(d_);
  FatalMessage(d_, kFileReplacedText);
}

bool ScreenStoreEvents::CommitFailed(bool diskFull) {
  NoFlushWhileReporting guard(d_);
  ScreenRect kept;
  d_.screen.SaveRect(kept, kMessageRow, 0, kPromptRow, Screen::kCols - 1);
  bool retry = false;
  if (diskFull) {
    const int topic = std::exchange(d_.helpTopic, help::DiskFull);
    ShowMessage(d_, kCommitDiskFullText);
    ShowPrompt(d_, kCommitDiskFullQuestion);
    d_.screen.SetCursor(
        kPromptRow, std::min<int>(static_cast<int>(kCommitDiskFullQuestion.size()) + 4, 79));
    d_.Beep3();
    for (;;) {
      const KeyCode k = d_.GetKey();
      if (k == key::Enter || k == key::F10 || k == key::Esc) {
        retry = k != key::Esc;
        break;
      }
      d_.Beep();
    }
    d_.helpTopic = topic;
  } else {
    // The critical-error prompt, answered here: Esc goes on without the commit rather
    // than abandoning the command (the store is in the middle of a flush).
    CriticalFlags flags;
    flags.failCriticalErrors = true;
    retry = CriticalErrorPrompt(d_).Retry(critical::WriteFault, flags);
  }
  d_.screen.RestoreRect(kept);
  return retry;
}

}  // namespace cv
