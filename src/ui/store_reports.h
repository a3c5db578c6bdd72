// The store's reports shown on screen: a StoreEvents implementation that draws the busy
// mark and runs the error reports of ui/error_reports (error in file, damaged file, disk full,
// compression failed, too many files, internal error) and the report of a failed commit.
#pragma once
#include <string_view>

#include "platform/screen.h"
#include "store/store_events.h"
#include "ui/dialog.h"
#include "ui/help_topics.h"

namespace cv {

// A commit that failed on a full disk: the message (row 23) and the question (row 24).
inline constexpr std::string_view kCommitDiskFullText =
    "Warning: The disk is full.  Your last changes could not be saved.";
inline constexpr std::string_view kCommitDiskFullQuestion =
    "Make room on the disk and press \x11\xC4\xC4\xD9 to save them.  To cancel, press Esc.";

// A commit into a file that another file has replaced (or that was moved away).
inline constexpr std::string_view kFileReplacedText =
    "Warning: The file was replaced.  Your changes are not saved.  Press Esc.";

class ScreenStoreEvents : public StoreEvents {
 public:
  explicit ScreenStoreEvents(Dialog& d) : d_(d) {}

  void BusyMark(bool on) override;
  void ErrorInFile() override;
  [[noreturn]] void FileDamaged() override;
  // Keeps the two bottom rows and the start of the top row, then asks until Enter
  // (Esc does not end the question) and shows "(Please wait)". When the program is ending
  // (ScriptEnded), it returns as for Enter, so that the operation completes.
  void DiskFull() override;
  void CompressStarted() override;
  // Puts back what DiskFull kept, once compression freed pages.
  void CompressFinished() override;
  [[noreturn]] void CompressFailed() override;
  [[noreturn]] void TooManyFiles() override;
  [[noreturn]] void InternalError(std::string_view what) override;
  bool KeyWaiting() override;
  // True once the file was reported damaged (ErrorInFile or FileDamaged): the run then
  // ends with a failure status.
  bool damageReported() const { return damageReported_; }
  // A full disk: three beeps, the disk-full message and question (help topic 41) until
  // Enter or F10 (try again) or Esc (go on without). Other failures: the critical-error
  // prompt of a write fault, Enter retrying, Esc cancelling. The two bottom rows come back.
  bool CommitFailed(bool diskFull) override;
  // kFileReplacedText with three beeps until Esc, then escapes (as a damaged file does).
  void FileReplaced() override;

 private:
  Dialog& d_;
  ScreenRect keptBottom_;
  ScreenRect keptTop_;
  bool kept_ = false;
  bool damageReported_ = false;
};

}  // namespace cv
