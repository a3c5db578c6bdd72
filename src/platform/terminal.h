// The real-terminal console: shows the Screen in the terminal the program runs in and reads
// its keys. While a TerminalConsole lives, the terminal is in raw mode (no echo, no line
// editing, Ctrl-C / Ctrl-Z / Ctrl-\ and Ctrl-S / Ctrl-Q are keys, not signals or flow
// control) on the alternate screen. It promises to give the terminal back as it found it on
// every way out: destruction (also while an exception unwinds), exit(), and the signals
// SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (restore, then re-raise
// with the default action). SIGTERM and SIGHUP (the terminal closed) ask for a clean end
// instead: the handler only notes the signal (EndSignal), KeyPressed turns true and
// ReadKey throws ScriptEnded, so the program closes its file and ends; a second one ends
// the process at once like the others. SIGTSTP gives the terminal back before stopping;
// SIGCONT takes it again and redraws. SIGWINCH redraws in full; a terminal smaller than
// 80x25 shows a request to enlarge it until it is big enough again. Meanwhile the keys
// typed are held, so that nothing changes where the user cannot see it: they come once the
// screen fits. Only Esc acts at once (the program may still be left); it drops the keys
// held before it.
//
// The signal handlers reach the console through one process-wide pointer, set while a
// console lives: the only mutable global of the program, needed because a signal handler
// has no other way to the saved terminal state. Hence at most one TerminalConsole at a time.
#pragma once
#include <termios.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keydecoder.h"
#include "platform/renderer.h"

namespace cv {

class TerminalConsole : public Console {
 public:
  // How long the bytes of one key may be apart: after a lone ESC this long, it is Esc.
  static constexpr int kEscapeTimeoutMs = 50;

  // Takes over the terminal on `inFd` (keys) and `outFd` (screen). Throws
  // std::runtime_error when either is not a terminal or another console is active.
  explicit TerminalConsole(int inFd = 0, int outFd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Refresh(const Screen& screen) override;
  // Throws ScriptEnded when the terminal is gone (end of input, hang-up): the program then
  // ends as closing the file and pressing Esc would.
  KeyCode ReadKey(const Screen& screen) override;
  bool KeyPressed() override;
  // Drops every key typed so far, held ones included.
  void DiscardTypeAhead(const Screen& screen) override;
  void Beep() override;
  // Returns early once the program is asked to end.
  void Pause(int ms) override;
  int EndSignal() const override { return endSignal_.load(); }

  // The key that ReadKey would return next, if one is waiting; takes nothing.
  std::optional<KeyCode> PeekKey();
  // True while the terminal is smaller than the screen and shows the enlarge request.
  bool TooSmall() const { return cols_ < Screen::kCols || rows_ < Screen::kRows; }

  // Gives the terminal back now (the destructor does it too). Idempotent.
  void Restore();

 private:
  friend struct TerminalSignals;  // the signal handlers

  using Clock = std::chrono::steady_clock;

  // Async-signal-safe steps of the handlers.
  void LeaveTerminal();  // kTerminalLeave and the saved mode, unless already restored
  void EnterTerminal();  // raw mode and kTerminalEnter again after a stop
  void Wake();           // makes a waiting poll return

  void InstallSignalHandlers();
  void RemoveSignalHandlers();
  // Shows `last_` (or the enlarge request), first handling a pending resize.
  void Draw();
  // Waits up to `timeoutMs` (-1: for ever) for input or a wake-up and reads what came.
  // Returns true when bytes were read.
  bool WaitForInput(int timeoutMs);
  // Reads what is waiting without blocking.
  void ReadAvailable();
  // Decodes keys from the front of the input; skips what is no key. Takes the key when
  // `take` is set.
  std::optional<KeyCode> NextKey(bool atEnd, bool take);
  // While TooSmall: the first Esc in the input; taking it drops the keys before it.
  std::optional<KeyCode> HeldEsc(bool atEnd, bool take);
  // The key the program may have now: the next one, or while TooSmall only an Esc. A lone
  // ESC counts once its timeout has passed.
  std::optional<KeyCode> AvailableKey(bool take);
  // True when the bytes of a key can no longer be followed by more (timeout or end of input).
  bool InputTimedOut() const;
  // How long to wait for the rest of a key that has begun (-1: no key has begun).
  int EscapeWaitMs() const;
  void WriteAll(std::string_view bytes);

  int in_;
  int out_;
  struct termios saved_ {};
  struct termios raw_ {};
  int wakeRead_ = -1;  // self-pipe: the SIGWINCH and SIGCONT handlers write to wake poll
  int wakeWrite_ = -1;
  std::atomic<bool> restored_{false};
  std::atomic<bool> resizePending_{true};
  std::atomic<int> endSignal_{0};  // SIGTERM or SIGHUP received: end cleanly
  bool closed_ = false;

  KeyDecoderOptions decoderOptions_;
  std::string input_;               // bytes read but not yet decoded
  Clock::time_point inputArrived_;  // when the last bytes came (for the Esc timeout)

  bool cursorShapes_;  // false on the Linux console, which has no DECSCUSR
  Renderer renderer_;
  Screen last_;  // what the program last asked to show
  int cols_ = 80, rows_ = 25;
  bool showingRequest_ = false;

  struct SavedActions;
  std::unique_ptr<SavedActions> savedActions_;
};

// Opens the console on standard input and output; nothing, with the reason in `error`, when
// they are not a terminal.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

}  // namespace cv
