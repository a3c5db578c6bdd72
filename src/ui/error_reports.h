// Recovery points, Escape and the last-resort reports: the critical-error prompt, the
// error-in-file report, fatal messages, the internal-error report, and the messages for
// the FileError codes of a failed open.
//
// Escape abandons the current command: it throws EscapeSignal, and each recovery point is
// a try/catch around its loop that catches it. EscapeSignal derives from nothing, so
// handlers of std::exception never swallow it.
//
// Every report first runs Dialog::PrepareReport (stop macros, flush the store), so the file
// on disk reflects the state just before the failure.
//
// The location "xxxx:xxxx" in the reports identifies the failing call: the 32-bit FNV-1a
// hash of the reporting call site's function name, shown as two words of four upper-case
// hex digits. While a CallScope is alive the location it recorded (the outermost one) is
// shown instead. The value is stable for a given build.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/critical.h"
#include "store/file_error.h"
#include "ui/dialog.h"

namespace cv {

struct EscapeSignal {};

[[noreturn]] inline void Escape() { throw EscapeSignal{}; }

// Runs `body` under a recovery point: true when it ended normally, false when an Escape
// reached it. Recovery points nest with the calls that run them.
template <class Body>
bool RunWithRecoveryPoint(Body&& body) {
  try {
    body();
    return true;
  } catch (const EscapeSignal&) {
    return false;
  }
}

// The identification of a call site shown in reports: the hash of its function name.
uint32_t CallLocation(const std::source_location& where);
// The 32-bit FNV-1a hash of a text (never 0), the form of every location.
uint32_t HashLocation(std::string_view text);
// "SSSS:OOOO" for a location.
std::string FormatCallLocation(uint32_t location);

// Records the outermost call location while it lives: the first scope entered while none
// is recorded sets d.callLocation, and clears it again when it ends.
class CallScope {
 public:
  explicit CallScope(Dialog& d, std::source_location where = std::source_location::current());
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Dialog& d_;
  bool outermost_;
};

// Texts of the reports.
inline constexpr std::string_view kErrorInFileText =
    "Error in file (Error code xxxx:xxxx).  To continue, press \x11\xC4\xC4\xD9.";
inline constexpr std::string_view kInternalErrorText =
    "Internal error (xxxx:xxxx).             Press Esc.  Call Customer Service.";
inline constexpr std::string_view kOutOfMemoryText =
    "There is not enough memory in your system to run Corvanta. Press Esc.";
inline constexpr std::string_view kTooManyFilesText = "Too many files are open.  Press Esc.";
inline constexpr std::string_view kFileDamagedText =
    "Warning: The file is damaged.        Press F1 for Help, or Esc to cancel.";
inline constexpr std::string_view kCompressFailedText =
    "The file could not be compressed.    Press F1 for Help, or Esc to cancel.";
inline constexpr std::string_view kDiskFullText =
    "Warning: The disk is full.  Press F1 for Help, or \x11\xC4\xC4\xD9 to compress the file.";
constexpr int kOutOfMemory = 2000;

// The message shown after a failed open for a FileError from InvalidName on; empty for None,
// Cancelled and codes without a message.
std::string_view FileErrorMessage(FileError code);

// The 40-character text of a critical-error code (0..15, or critical::NotDiskError). Codes
// without a text of their own (above 15, other negatives) show the general disk failure.
std::string_view CriticalErrorText(int code);
// The whole critical-error message: the text and the ending chosen by failCriticalErrors.
std::string CriticalErrorMessage(int code, bool failCriticalErrors);

// The critical-error prompt: shows the message on the message line with three beeps and
// waits for Enter or grey "+" (retry) or Esc (cancel; with failCriticalErrors clear the
// command is abandoned with Escape). With failCriticalErrors and criticalCancelled both
// set it cancels at once without asking.
class CriticalErrorPrompt : public CriticalErrorHandler {
 public:
  explicit CriticalErrorPrompt(Dialog& d) : d_(d) {}
  bool Retry(int code, CriticalFlags& flags) override;

 private:
  Dialog& d_;
};

// Waits for a key (Console::ReadKey), hides the cursor and returns the key.
KeyCode WaitKey(Dialog& d);

// Nothing when `condition` holds; otherwise the error-in-file report: Enter returns (the
// operation goes on), Esc escapes.
void ReportErrorInFile(Dialog& d, bool condition,
                       std::source_location where = std::source_location::current());
// Shows `message` as a prompt until Esc (Enter shows it again; F1 shows help for the
// topic set beforehand), then escapes.
[[noreturn]] void FatalMessage(Dialog& d, std::string_view message);
// The memory message (kind kOutOfMemory) or the internal-error report, until Esc; escapes.
[[noreturn]] void InternalError(Dialog& d, int kind,
                                std::source_location where = std::source_location::current());
// The same with the location given directly (0: the recorded outermost one).
[[noreturn]] void InternalErrorAt(Dialog& d, int kind, uint32_t location);
// ReportErrorInFile's report with the location given directly.
void ErrorInFileAt(Dialog& d, uint32_t location);

}  // namespace cv
