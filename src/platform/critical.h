// Critical errors: an I/O failure that the user may retry or cancel (a read-only disk, a
// failing device, a printer that does not respond). The block layer asks the handler;
// the program wires it to the critical-error prompt, tests to a scripted answer.
#pragma once
#include <cstdint>

namespace cv {

// Codes of the critical-error prompt's texts: 0..15 are disk errors, kNotDiskError is a
// character device (printer) failure.
namespace critical {
constexpr int WriteProtect = 0;
constexpr int NotReady = 2;
constexpr int DataError = 4;
constexpr int WriteFault = 10;
constexpr int ReadFault = 11;
constexpr int GeneralFailure = 12;
constexpr int NotDiskError = -1;
}  // namespace critical

struct CriticalFlags {
  // Set: a cancelled critical error makes the operation fail with status 1.
  // Clear: cancelling abandons the whole command (the handler throws Escape).
  bool failCriticalErrors = false;
  // Raised by the handler when the user cancels while failCriticalErrors is set.
  bool criticalCancelled = false;
};

// Sets failCriticalErrors while it lives (an open, a create, the writes of an export), then
// puts the flag back as it was.
class FailCriticalFrame {
 public:
  explicit FailCriticalFrame(CriticalFlags& f) : f_(f), saved_(f.failCriticalErrors) {
    f_.failCriticalErrors = true;
  }
  ~FailCriticalFrame() { f_.failCriticalErrors = saved_; }
  FailCriticalFrame(const FailCriticalFrame&) = delete;
  FailCriticalFrame& operator=(const FailCriticalFrame&) = delete;

 private:
  CriticalFlags& f_;
  bool saved_;
};

class CriticalErrorHandler {
 public:
  virtual ~CriticalErrorHandler() = default;
  // Asks about a failure with the given code. True: retry the operation. False: cancel
  // (the handler has raised criticalCancelled). With failCriticalErrors clear, a cancel
  // does not return (Escape is thrown).
  virtual bool Retry(int code, CriticalFlags& flags) = 0;
};

// A handler that cancels every failure without asking (tools and tests).
class CancellingCriticalHandler : public CriticalErrorHandler {
 public:
  bool Retry(int, CriticalFlags& flags) override {
    flags.criticalCancelled = true;
    return false;
  }
};

}  // namespace cv
