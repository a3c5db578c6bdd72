/*
 * Drives a full-screen terminal session through raw mode, signal handlers, buffered key input and
 * redraws. Handlers reach the console through activeConsole; resize and end requests are left in
 * atomics and announced through a pipe, so that Draw, KeyPressed, ReadKey and Pause act on them in
 * normal code. Input runs from WaitForInput into input_, and AvailableKey picks NextKey or HeldEsc
 * to decode it. Output runs from Refresh through Draw and the renderer to WriteAll, which falls
 * silent once restored_ is set. The pipe has to exist before the handlers are installed and
 * outlive them.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace cv {
namespace {

// The console the signal handlers restore; set while one lives (see terminal.h).
std::atomic<TerminalConsole*> activeConsole{nullptr};

// Signals after which the process ends: restore, then the default action. The first
// two only ask for an end; the program ends cleanly, unless one comes again.
constexpr std::array<int, 9> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                              SIGBUS,  SIGFPE, SIGILL, SIGABRT};
constexpr bool AsksForAnEnd(int sig) { return sig == SIGTERM || sig == SIGHUP; }
// Every signal the console handles, fatal ones first.
constexpr std::array<int, 12> kHandledSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                                 SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                                 SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};

// write() until done; async-signal-safe. Gives up when the terminal is gone.
void WriteRaw(int fd, const char* data, size_t size) {
  // A write may take only part of the bytes: if 10 of 25 go out, the loop continues with the
  // remaining 15.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A non-blocking terminal with a full queue gets up to a second to make room. A timeout or
      // failed poll drops the rest, so a stalled terminal cannot hold up a signal handler for
      // ever.
      struct pollfd p {
        fd, POLLOUT, 0
      };
      if (::poll(&p, 1, 1000) <= 0) return;
    } else {
      return;
    }
  }
}

void SetAction(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Without SA_NODEFER a signal stays blocked while its own handler runs, which is why the
  // handlers can raise it again and have it delivered on return. SA_RESTART does not cover poll,
  // so WaitForInput still sees EINTR.
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, nullptr);
}

void RestoreAtExit() {
  if (TerminalConsole* console = activeConsole.load()) console->Restore();
}

int MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - t)
                              .count());
}

}  // namespace

// The handlers themselves; friends of the console so that they may use its private steps.
struct TerminalSignals {
  static void OnFatal(int sig) {
    const int savedErrno = errno;
    if (TerminalConsole* c = activeConsole.load()) {
      // The terminal is given back before the flag is set, because LeaveTerminal does nothing once
      // restored_ is true.
      c->LeaveTerminal();
      c->restored_.store(true);
    }
    SetAction(sig, SIG_DFL);
    ::raise(sig);  // delivered with the default action once this handler returns
    errno = savedErrno;
  }
  // SIGTERM, SIGHUP: noted for the key reader, which ends the program cleanly. A second
  // one, or one while no console lives, ends the process now.
  static void OnEndRequest(int sig) {
    const int savedErrno = errno;
    TerminalConsole* c = activeConsole.load();
    // The exchange succeeds only from 0. A first SIGTERM stores 15 and returns; a later SIGHUP
    // finds 15 instead of 0 and falls through to OnFatal.
    int none = 0;
    if (c && c->endSignal_.compare_exchange_strong(none, sig)) {
      c->Wake();
      errno = savedErrno;
      return;
    }
    errno = savedErrno;
    OnFatal(sig);
  }
  static void OnStop(int) {
    const int savedErrno = errno;
    // Leaves restored_ false, unlike OnFatal, so that OnContinue can take the terminal again.
    if (TerminalConsole* c = activeConsole.load()) c->LeaveTerminal();
    SetAction(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    errno = savedErrno;
  }
  static void OnContinue(int) {
    const int savedErrno = errno;
    // OnStop put the default action in place to make the stop happen; without this the next
    // SIGTSTP would stop the process with the terminal still raw.
    SetAction(SIGTSTP, &OnStop);
    if (TerminalConsole* c = activeConsole.load()) c->EnterTerminal();
    errno = savedErrno;
  }
  static void OnResize(int) {
    const int savedErrno = errno;
    if (TerminalConsole* c = activeConsole.load()) {
      // The flag is set before the wake-up, so the loop that wakes finds it.
      c->resizePending_.store(true);
      c->Wake();
    }
    errno = savedErrno;
  }
};

// Entry i holds the earlier action of kHandledSignals[i]; installing and removing both rely on
// this shared index.
struct TerminalConsole::SavedActions {
  std::array<struct sigaction, kHandledSignals.size()> old{};
};

namespace {
// The Linux console has no DECSCUSR and would print it.
bool TerminalHasCursorShapes() {
  // Compares only the first five characters, so names that merely begin with "linux" match too. An
  // unset TERM counts as having cursor shapes.
  const char* term = std::getenv("TERM");
  return !(term && std::strncmp(term, "linux", 5) == 0);
}
}  // namespace

TerminalConsole::TerminalConsole(int inFd, int outFd)
    : in_(inFd),
      out_(outFd),
      cursorShapes_(TerminalHasCursorShapes()),
      renderer_(cursorShapes_) {
  if (!::isatty(in_) || !::isatty(out_))
    throw std::runtime_error("standard input and output must be a terminal");
  if (::tcgetattr(in_, &saved_) != 0)
    throw std::runtime_error(std::string("cannot read the terminal mode: ") +
                             std::strerror(errno));
  // Both ends are non-blocking: the drain loop in WaitForInput stops when the pipe is empty, and a
  // handler never blocks on a full one.
  int fds[2];
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  // Claims the single process-wide place. From here on each failure must undo its steps by hand,
  // since the destructor does not run when a constructor throws.
  TerminalConsole* none = nullptr;
  if (!activeConsole.compare_exchange_strong(none, this)) {
    ::close(wakeRead_);
    ::close(wakeWrite_);
    throw std::runtime_error("the terminal is already in use by another console");
  }

  // Backspace sends DEL on nearly every terminal; then 0x08 is Ctrl-Backspace (Ctrl-H).
  decoderOptions_.eraseIsDel = saved_.c_cc[VERASE] != 0x08;

  // Starts from the saved mode, so settings not named below, such as the line speed, stay as the
  // user had them.
  raw_ = saved_;
  raw_.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // With ISIG off, Ctrl-C arrives as byte 3 rather than as SIGINT; with ICANON off, bytes come
  // without waiting for a line end.
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  // A read returns as soon as one byte is there; the timing of Esc is left to poll and
  // inputArrived_.
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;

  // A function-local static registers the exit hook once per process, however many consoles are
  // made one after another.
  static const bool atExitRegistered = std::atexit(&RestoreAtExit) == 0;
  (void)atExitRegistered;

  // The handlers go in before the mode changes, so a signal arriving just after tcsetattr already
  // finds a way back to saved_.
  InstallSignalHandlers();
  if (::tcsetattr(in_, TCSANOW, &raw_) != 0) {
    // The reason is copied first because the clean-up calls below may change errno.
    const std::string reason = std::strerror(errno);
    RemoveSignalHandlers();
    activeConsole.store(nullptr);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    throw std::runtime_error("cannot set the terminal mode: " + reason);
  }
  WriteAll(kTerminalEnter);
}

TerminalConsole::~TerminalConsole() {
  // The handlers are removed while the pipe is still open; closing it earlier would let a late
  // SIGWINCH write to a closed or reused descriptor.
  Restore();
  RemoveSignalHandlers();
  TerminalConsole* self = this;
  activeConsole.compare_exchange_strong(self, nullptr);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void TerminalConsole::InstallSignalHandlers() {
  savedActions_ = std::make_unique<SavedActions>();
  for (size_t i = 0; i < kHandledSignals.size(); ++i) {
    const int sig = kHandledSignals[i];
    struct sigaction& old = savedActions_->old[i];
    ::sigaction(sig, nullptr, &old);
    // Indexes 0 to 8 are the fatal signals; 9 is SIGTSTP, 10 SIGCONT and 11 SIGWINCH. This holds
    // only while both arrays keep the same order at the front.
    const bool fatal = i < kFatalSignals.size();
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if ((fatal || sig == SIGTSTP) && old.sa_handler == SIG_IGN) continue;
    if (fatal && AsksForAnEnd(sig))
      SetAction(sig, &TerminalSignals::OnEndRequest);
    else if (fatal)
      SetAction(sig, &TerminalSignals::OnFatal);
    else if (sig == SIGTSTP)
      SetAction(sig, &TerminalSignals::OnStop);
    else if (sig == SIGCONT)
      SetAction(sig, &TerminalSignals::OnContinue);
    else
      SetAction(sig, &TerminalSignals::OnResize);
  }
}

void TerminalConsole::RemoveSignalHandlers() {
  if (!savedActions_) return;
  for (size_t i = 0; i < kHandledSignals.size(); ++i)
    ::sigaction(kHandledSignals[i], &savedActions_->old[i], nullptr);
  savedActions_.reset();
}

void TerminalConsole::LeaveTerminal() {
  if (restored_.load()) return;
  if (cursorShapes_) {
    // The size less one leaves out the terminating NUL of the literal.
    WriteRaw(out_, kTerminalLeave, sizeof kTerminalLeave - 1);
  } else {
    WriteRaw(out_, kTerminalLeaveNoShapes, sizeof kTerminalLeaveNoShapes - 1);
  }
  ::tcsetattr(in_, TCSANOW, &saved_);
}

void TerminalConsole::EnterTerminal() {
  if (restored_.load()) return;
  ::tcsetattr(in_, TCSANOW, &raw_);
  WriteRaw(out_, kTerminalEnter, sizeof kTerminalEnter - 1);
  resizePending_.store(true);  // the terminal lost what it showed: draw all again
  Wake();
}

void TerminalConsole::Wake() {
  const char byte = 1;
  // The result is ignored on purpose: a full pipe already holds bytes that will wake poll.
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void TerminalConsole::Restore() {
  if (restored_.load()) return;
  LeaveTerminal();
  restored_.store(true);
}

void TerminalConsole::WriteAll(std::string_view bytes) {
  if (restored_.load() || bytes.empty()) return;
  WriteRaw(out_, bytes.data(), bytes.size());
}

void TerminalConsole::Draw() {
  // The flag is cleared before the size is asked for, so a resize that arrives in between sets it
  // again and leads to another draw.
  if (resizePending_.exchange(false)) {
    struct winsize ws {};
    if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      cols_ = Screen::kCols;  // size unknown: assume the screen fits
      rows_ = Screen::kRows;
    }
    renderer_.Invalidate();
    showingRequest_ = false;
  }
  // At 79x25 the request is shown, at 80x25 the screen. showingRequest_ keeps repeated Refresh
  // calls from writing the request again until the next resize.
  if (cols_ < Screen::kCols || rows_ < Screen::kRows) {
    if (!showingRequest_) {
      WriteAll(EnlargeRequest(cols_, rows_));
      showingRequest_ = true;
      // The request overwrote what the renderer believes is on display, so the next Render must
      // draw in full.
      renderer_.Invalidate();
    }
    return;
  }
  WriteAll(renderer_.Render(last_));
}

void TerminalConsole::Refresh(const Screen& screen) {
  // The copy lets a resize be redrawn while the program is waiting in ReadKey or Pause.
  last_ = screen;
  Draw();
}

bool TerminalConsole::WaitForInput(int timeoutMs) {
  // The pipe comes first so that a count of 1 leaves out the terminal after its end; polling a
  // hung-up descriptor would return at once each time.
  std::array<struct pollfd, 2> fds{{{wakeRead_, POLLIN, 0}, {in_, POLLIN, 0}}};
  const nfds_t count = closed_ ? 1 : 2;
  const int ready = ::poll(fds.data(), count, timeoutMs);
  if (ready <= 0) return false;  // timeout, or a signal (EINTR)
  if (fds[0].revents & POLLIN) {
    // The pipe is emptied, or the next poll would return immediately. The bytes carry no meaning;
    // the atomics tell what happened.
    char drain[64];
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
  }
  // Any event counts, POLLHUP and POLLERR too, so that the read below finds out that the terminal
  // is gone.
  if (count < 2 || fds[1].revents == 0) return false;
  char buf[4096];
  const ssize_t n = ::read(in_, buf, sizeof buf);
  if (n > 0) {
    input_.append(buf, static_cast<size_t>(n));
    inputArrived_ = Clock::now();
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) closed_ = true;  // hang-up or end of input
  return false;
}

void TerminalConsole::ReadAvailable() {
  while (!closed_ && WaitForInput(0)) {
  }
}

std::optional<KeyCode> TerminalConsole::NextKey(bool atEnd, bool take) {
  for (;;) {
    const DecodedKey d = DecodeKey(input_, atEnd, decoderOptions_);
    switch (d.kind) {
      case DecodedKey::Kind::Skip:
        // Bytes that form no key are removed even when only peeking, since they could never yield
        // one.
        input_.erase(0, d.used);
        continue;
      case DecodedKey::Kind::Key:
        if (take) input_.erase(0, d.used);
        return d.key;
      case DecodedKey::Kind::NeedMore:
        return std::nullopt;
    }
  }
}

std::optional<KeyCode> TerminalConsole::HeldEsc(bool atEnd, bool take) {
  // Walks by offset and leaves the input alone until an Esc is taken. With two one-byte keys
  // before it, `at` is 2 and the erase drops those as well.
  size_t at = 0;
  while (at < input_.size()) {
    const DecodedKey d = DecodeKey(std::string_view(input_).substr(at), atEnd, decoderOptions_);
    if (d.kind == DecodedKey::Kind::NeedMore) return std::nullopt;
    if (d.kind == DecodedKey::Kind::Key && d.key == key::Esc) {
      if (take) input_.erase(0, at + d.used);
      return d.key;
    }
    at += d.used;
  }
  return std::nullopt;
}

bool TerminalConsole::InputTimedOut() const {
  return closed_ || MillisecondsSince(inputArrived_) >= kEscapeTimeoutMs;
}

std::optional<KeyCode> TerminalConsole::AvailableKey(bool take) {
  if (TooSmall()) return HeldEsc(InputTimedOut(), take);
  // The first try treats the input as unfinished, so an ESC that begins a longer sequence is not
  // taken for the Esc key until the timeout has passed.
  if (auto k = NextKey(false, take)) return k;
  if (!input_.empty() && InputTimedOut()) return NextKey(true, take);
  return std::nullopt;
}

int TerminalConsole::EscapeWaitMs() const {
  if (input_.empty()) return -1;
  // With the last byte 20 ms old, 30 ms remain. From 50 ms on the result is -1 rather than 0,
  // which would make ReadKey spin.
  const int left = kEscapeTimeoutMs - MillisecondsSince(inputArrived_);
  return left > 0 ? left : -1;  // past it, held keys wait for a resize or more input
}

std::optional<KeyCode> TerminalConsole::PeekKey() {
  ReadAvailable();
  // Draw updates cols_ and rows_, on which AvailableKey depends, so a pending resize is handled
  // first.
  if (resizePending_.load()) Draw();
  return AvailableKey(false);
}

// An end request counts as a key, so a program that polls goes on to ReadKey, where ScriptEnded is
// thrown.
bool TerminalConsole::KeyPressed() { return endSignal_.load() != 0 || PeekKey().has_value(); }

void TerminalConsole::DiscardTypeAhead(const Screen& screen) {
  Refresh(screen);
  ReadAvailable();
  // Uses NextKey and not AvailableKey, so keys held while the terminal is too small are dropped
  // too.
  while (NextKey(InputTimedOut(), true)) {
  }
}

KeyCode TerminalConsole::ReadKey(const Screen& screen) {
  Refresh(screen);
  for (;;) {
    // Checked before the keys, so that typed-ahead input cannot delay the end.
    if (endSignal_.load() != 0) throw ScriptEnded{};
    if (auto k = AvailableKey(true)) return *k;
    // The input has ended: what is left is held for a screen that can no longer be shown.
    if (closed_) throw ScriptEnded{};
    WaitForInput(EscapeWaitMs());
    if (resizePending_.load()) Draw();
  }
}

void TerminalConsole::Pause(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(std::max(0, ms));
  for (;;) {
    // Worked out afresh each round, because a key or a resize ends the wait early. Keys that
    // arrive stay in input_ for a later ReadKey. Fractions are cut off, so 0.9 ms left ends the
    // pause.
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
    if (left <= 0 || endSignal_.load() != 0) return;
    if (closed_) {
      ::usleep(static_cast<useconds_t>(left) * 1000);
      return;
    }
    WaitForInput(left);
    if (resizePending_.load()) Draw();
  }
}

void TerminalConsole::Beep() { WriteAll("\a"); }

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  try {
    return std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
  } catch (const std::runtime_error& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace cv
