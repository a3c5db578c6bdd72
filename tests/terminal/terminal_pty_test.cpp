// The terminal console on a pseudo-terminal made by the test: keys written to the master
// side come out of ReadKey, what the console draws is read back from the master, and the
// terminal mode is checked on the slave side. Fatal signals are tried in child processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/terminal.h"

namespace cv {
namespace {

// Runs a console on the slave side of a pseudo-terminal while the test plays the user on the
// master side. Bytes typed into the master come back as decoded keys, drawn output is drained from
// the master, and the slave's termios mode is compared with the one saved before a console
// existed. Checks that would end or stop the process run in a forked child that shares the pty, so
// the parent can inspect the terminal afterwards. Delivery is asynchronous, so the tests wait for
// a key or drain old output before checking what comes next.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    // On failure slave_ stays -1, so ok() is false and REQUIRE_PTY skips the test; a master that
    // was opened is still closed by the destructor.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    Resize(80, 25);
    ::tcgetattr(slave_, &original_);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    CloseMaster();
  }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int slave() const { return slave_; }

  void Resize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  // ASSERT_EQ returns only from this function: a short write marks the test as failed, but the
  // caller runs on.
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the console wrote so far.
  std::string Drain() {
    std::string out;
    char buf[8192];
    // Output counts as complete after 20 ms of silence. Reading also removes it, so a second call
    // returns only what was written in between.
    for (;;) {
      struct pollfd p {
        master_, POLLIN, 0
      };
      if (::poll(&p, 1, 20) <= 0) break;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // Setting -1 makes a second call harmless: a test may hang up early and the destructor calls
  // this again.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // The mode belongs to the terminal, not to a descriptor, so changes made by a child process are
  // seen here too.
  struct termios Mode() const {
    struct termios t {};
    ::tcgetattr(slave_, &t);
    return t;
  }
  // Compares the four flag words plus VMIN and VTIME; the other control characters and the line
  // speeds are not looked at.
  bool BackToOriginal() const {
    const struct termios t = Mode();
    return t.c_iflag == original_.c_iflag && t.c_oflag == original_.c_oflag &&
           t.c_lflag == original_.c_lflag && t.c_cflag == original_.c_cflag &&
           t.c_cc[VMIN] == original_.c_cc[VMIN] && t.c_cc[VTIME] == original_.c_cc[VTIME];
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  struct termios original_ {};
};

// One listed flag left on is enough for false. With ISIG set, for example, Ctrl-C would raise a
// signal instead of arriving as byte 3.
bool IsRaw(const struct termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) &&
         !(t.c_oflag & OPOST);
}

Screen TitleScreen(const char* title) {
  Screen s;
  s.ClearRows(0, 24, attr::Text);
  s.PutText(attr::Bright, 0, 0, title);
  return s;
}

// Waits until the console sees a complete key (the pty moves bytes asynchronously).
bool WaitForKey(TerminalConsole& console) {
  // Gives up after 200 sleeps of 5 ms, about one second. KeyPressed takes nothing, so the key is
  // still there for the caller.
  for (int i = 0; i < 200; ++i) {
    if (console.KeyPressed()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body or
// SetUp; inside a loop it ends the whole test.
#define REQUIRE_PTY(pty) \
  if (!(pty).ok()) GTEST_SKIP() << "no pseudo-terminal available"

TEST(TerminalConsole, TakesTheTerminalAndGivesItBack) {
  Pty pty;
  REQUIRE_PTY(pty);
  {
    TerminalConsole console(pty.slave(), pty.slave());
    EXPECT_TRUE(IsRaw(pty.Mode()));
    // rfind with position 0 can only match at the start, so this is a "begins with" check.
    // Draining here also leaves just the leave sequence for the comparison after the scope.
    EXPECT_EQ(pty.Drain().rfind(kTerminalEnter, 0), 0u) << "enters the alternate screen first";
  }
  EXPECT_TRUE(pty.BackToOriginal());
  EXPECT_EQ(pty.Drain(), kTerminalLeave);
}

TEST(TerminalConsole, RefusesWhatIsNoTerminalAndASecondConsole) {
  Pty pty;
  REQUIRE_PTY(pty);
  // Pipe ends are valid descriptors but no terminals.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_THROW(TerminalConsole(fds[0], fds[1]), std::runtime_error);
  ::close(fds[0]);
  ::close(fds[1]);

  TerminalConsole first(pty.slave(), pty.slave());
  EXPECT_THROW(TerminalConsole(pty.slave(), pty.slave()), std::runtime_error);
  EXPECT_TRUE(IsRaw(pty.Mode())) << "the failed second console left the first one alone";
}

TEST(TerminalConsole, ReadsDecodedKeysAndDrawsTheScreen) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s = TitleScreen("Probe");
  // Three keys in one write: the sequence for Ctrl-Right, the Ctrl-C byte, and the two UTF-8 bytes
  // of e acute, which must come out as the single code page 437 code 0x82.
  pty.Type(
      "\x1b[1;5C"
      "\x03"
      "\xc3\xa9");
  EXPECT_EQ(console.ReadKey(s), key::CtrlRight);
  EXPECT_EQ(console.ReadKey(s), 0x0203) << "Ctrl-C is a key, not a signal";
  EXPECT_EQ(console.ReadKey(s), 0x82);
  const std::string drawn = pty.Drain();
  EXPECT_NE(drawn.find("\x1b[93;40mProbe"), std::string::npos);
}

TEST(TerminalConsole, KeyPressedPeeksWithoutTaking) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s;
  EXPECT_FALSE(console.KeyPressed());
  pty.Type("\x1bOP");
  ASSERT_TRUE(WaitForKey(console));
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.PeekKey(), key::F1);
  EXPECT_EQ(console.ReadKey(s), key::F1);
  EXPECT_FALSE(console.KeyPressed());
}

TEST(TerminalConsole, ALoneEscapeIsEscOnceTheTimeoutPasses) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s;
  // The order matters: ReadKey must return Esc before the x is typed. Sent together, as in the
  // last step, the same two bytes are Alt-x.
  pty.Type("\x1b");
  EXPECT_EQ(console.ReadKey(s), key::Esc);
  pty.Type("x");
  EXPECT_EQ(console.ReadKey(s), 'x') << "an x typed after the timeout is no Alt-x";
  pty.Type("\x1bx");
  EXPECT_EQ(console.ReadKey(s), key::Alt('x'));
}

TEST(TerminalConsole, PauseKeepsTheKeysTypedMeanwhile) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s;
  pty.Type("ab");
  console.Pause(30);
  ASSERT_TRUE(WaitForKey(console));
  EXPECT_EQ(console.ReadKey(s), 'a');
  EXPECT_EQ(console.ReadKey(s), 'b');
}

TEST(TerminalConsole, BeepRingsTheBell) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  // Removes the start-up output, so that the bell can be compared for equality.
  pty.Drain();
  console.Beep();
  EXPECT_EQ(pty.Drain(), "\a");
}

TEST(TerminalConsole, ASmallTerminalAsksToBeEnlargedUntilItIsBigEnough) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s = TitleScreen("Probe");
  console.Refresh(s);
  pty.Drain();

  pty.Resize(60, 20);
  ::raise(SIGWINCH);  // the pty is not our controlling terminal: send the signal ourselves
  console.Refresh(s);
  const std::string small = pty.Drain();
  EXPECT_NE(small.find("Corvanta needs a screen of 80 columns by 25 rows."), std::string::npos);
  EXPECT_EQ(small.find("Probe"), std::string::npos);
  console.Refresh(s);
  EXPECT_EQ(pty.Drain(), "") << "the request is shown once, not on every refresh";

  pty.Resize(100, 30);
  ::raise(SIGWINCH);
  console.Refresh(s);
  const std::string big = pty.Drain();
  EXPECT_NE(big.find("\x1b[2J"), std::string::npos) << "a full redraw";
  EXPECT_NE(big.find("Probe"), std::string::npos);
}

// The pty is not our controlling terminal: the test sends SIGWINCH itself.
void ResizeAndSignal(Pty& pty, int cols, int rows) {
  // The size changes before the signal goes out, so whoever reacts to SIGWINCH finds the new size.
  // kill addresses the whole process, so a helper thread may call this while the main thread waits
  // in ReadKey.
  pty.Resize(cols, rows);
  ::kill(::getpid(), SIGWINCH);
}

// A console that drew its screen, then was made too small: the enlarge request shows.
class SmallTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PTY(pty);
    console.emplace(pty.slave(), pty.slave());
    console->Refresh(s);
    ResizeAndSignal(pty, 60, 20);
    console->Refresh(s);
    ASSERT_TRUE(console->TooSmall());
    pty.Drain();
  }
  // Declared before the console, so it is destroyed after it: the slave must still be open when
  // the console gives the terminal back.
  Pty pty;
  // Empty until SetUp knows that the pty is usable.
  std::optional<TerminalConsole> console;
  const Screen s = TitleScreen("Probe");
};

TEST_F(SmallTerminal, KeysAreHeldUntilTheScreenFits) {
  pty.Type("a\x1b[6~");
  // Twice the escape timeout leaves time for the bytes to arrive, so a false KeyPressed means the
  // keys are held, not late.
  console->Pause(2 * TerminalConsole::kEscapeTimeoutMs);
  EXPECT_FALSE(console->KeyPressed()) << "no key reaches the hidden screen";
  // ReadKey blocks on this thread while the screen is too small, so the enlarging has to come from
  // another one.
  std::thread enlarger([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ResizeAndSignal(pty, 80, 25);
  });
  EXPECT_EQ(console->ReadKey(s), 'a');
  enlarger.join();
  EXPECT_NE(pty.Drain().find("Probe"), std::string::npos)
      << "the screen is back before the key";
  EXPECT_EQ(console->ReadKey(s), key::PgDn);
}

TEST_F(SmallTerminal, EscActsAtOnceAndDropsTheHeldKeys) {
  // Typed as b, PgUp and a lone Esc: Esc comes last but must be returned first.
  pty.Type("b\x1b[5~\x1b");
  ASSERT_TRUE(WaitForKey(*console));
  EXPECT_EQ(console->PeekKey(), key::Esc);
  EXPECT_EQ(console->ReadKey(s), key::Esc) << "the program may still be left";
  // A discard of type-ahead takes the held keys too.
  pty.Type("cd");
  // Lets c and d reach the console first; arriving after the discard, they would be read in place
  // of e.
  console->Pause(2 * TerminalConsole::kEscapeTimeoutMs);
  console->DiscardTypeAhead(s);

  ResizeAndSignal(pty, 80, 25);
  pty.Type("e");
  EXPECT_EQ(console->ReadKey(s), 'e') << "b, PgUp, c and d are gone";
}

TEST(TerminalConsole, AResizeWhileWaitingForAKeyRedraws) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s = TitleScreen("Waiting");
  // The first delay lets ReadKey draw and start waiting. The signal comes without a change of
  // size, and the key only 50 ms later, so the redraw has to happen during the wait.
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pty.Type("k");
  });
  EXPECT_EQ(console.ReadKey(s), 'k');
  typist.join();
  const std::string out = pty.Drain();
  const size_t first = out.find("Waiting");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(out.find("Waiting", first + 1), std::string::npos)
      << "drawn again after the resize";
}

TEST(TerminalConsole, ALostTerminalEndsTheProgram) {
  Pty pty;
  REQUIRE_PTY(pty);
  TerminalConsole console(pty.slave(), pty.slave());
  const Screen s;
  pty.Type("z");
  // The key has to be with the console before the master closes.
  ASSERT_TRUE(WaitForKey(console));
  pty.CloseMaster();
  EXPECT_EQ(console.ReadKey(s), 'z') << "keys that came before the hang-up are still read";
  EXPECT_THROW(console.ReadKey(s), ScriptEnded);
  EXPECT_FALSE(console.KeyPressed());
}

// Waits for a change of the child's state; false when none came within five seconds.
bool WaitForChild(pid_t pid, int& status, int options) {
  for (int i = 0; i < 500; ++i) {
    // With WNOHANG, 0 means no change yet and the loop goes on; a negative result is an error and
    // ends the wait.
    const pid_t r = ::waitpid(pid, &status, options | WNOHANG);
    if (r == pid) return true;
    if (r < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs `body` in a child process that holds a console on the pty; returns its wait status.
template <typename Body>
int InChild(Pty& pty, Body body) {
  std::fflush(nullptr);  // the child must not write the parent's buffered output again
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A core size limit of 0 keeps the deliberate crashes from leaving core files.
    struct rlimit noCore {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
    // On this frame, which the child never leaves: no destructor runs, nothing leaks.
    std::optional<TerminalConsole> console;
    console.emplace(pty.slave(), pty.slave());
    // An exception out of `body` ends the child (terminate), never the test framework's
    // handler, which would carry on running tests in the child.
    [&]() noexcept {
      // A body that accepts the console gets it; one without parameters is called plainly. If it
      // returns, the child exits with 99, which no caller takes for success.
      if constexpr (std::is_invocable_v<Body, TerminalConsole&>)
        body(*console);
      else
        body();
    }();
    ::_exit(99);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(TerminalConsole, FatalSignalsRestoreTheTerminalThenEndTheProcess) {
  for (int sig : {SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    REQUIRE_PTY(pty);
    const int status = InChild(pty, [sig] { ::raise(sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    // A handler that cleaned up and exited normally would fail here: the parent must see death by
    // the same signal.
    EXPECT_EQ(WTERMSIG(status), sig) << "re-raised with the default action";
    EXPECT_TRUE(pty.BackToOriginal());
    const std::string out = pty.Drain();
    EXPECT_NE(out.find(kTerminalLeave), std::string::npos);
  }
}

TEST(TerminalConsole, TermAndHangUpAskForACleanEndAndASecondOneEndsAtOnce) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    REQUIRE_PTY(pty);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const int status = InChild(pty, [sig, &report](TerminalConsole& console) {
      ::raise(sig);  // the process goes on: the key reader is to end it
      // Stays 'k' when all checks pass; a failed check overwrites it with its own letter, so the
      // last failure is the one reported.
      char result = 'k';
      if (console.EndSignal() != sig) result = 's';
      if (!console.KeyPressed()) result = 'p';
      const auto start = std::chrono::steady_clock::now();
      // With the end signal pending, a pause of 3 s has to return within 1 s.
      console.Pause(3000);
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) result = 'w';
      try {
        console.ReadKey(Screen{});
        result = 'r';
      } catch (const ScriptEnded&) {
      }
      // Written before the second signal, which is expected to kill the child.
      [[maybe_unused]] ssize_t n = ::write(report[1], &result, 1);
      ::raise(sig);  // the second one does not wait
      ::_exit(98);
    });
    ::close(report[1]);
    // The parent's write end is closed by now, so if the child died without reporting, read
    // returns 0 instead of blocking.
    char result = 0;
    EXPECT_EQ(::read(report[0], &result, 1), 1) << "the first signal ended the process";
    EXPECT_EQ(result, 'k') << "s: EndSignal, p: KeyPressed, w: Pause, r: ReadKey";
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(pty.BackToOriginal());
  }
}

TEST(TerminalConsole, ExitAndUncaughtExceptionsRestoreTheTerminal) {
  {
    Pty pty;
    REQUIRE_PTY(pty);
    // std::exit does not destroy the console local to InChild, so the restoring cannot depend on
    // its destructor.
    const int status = InChild(pty, [] { std::exit(7); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_TRUE(pty.BackToOriginal());
  }
  {
    Pty pty;
    REQUIRE_PTY(pty);
    const int status = InChild(pty, [] {
      // volatile keeps the compiler from treating the throw as unconditional. The exception meets
      // the noexcept lambda in InChild, so terminate aborts the child with SIGABRT.
      [[maybe_unused]] volatile bool always = true;
      if (always) throw std::runtime_error("uncaught");
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_TRUE(pty.BackToOriginal());
  }
}

TEST(TerminalConsole, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Pty pty;
  REQUIRE_PTY(pty);
  int sync[2];
  ASSERT_EQ(::pipe(sync), 0);
  std::fflush(nullptr);
  // Forked by hand because InChild waits for the child's end, while here the parent has to act
  // when it is stopped.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);  // its own process group, so that the stop is not discarded
    TerminalConsole console(pty.slave(), pty.slave());
    ::raise(SIGTSTP);
    const char resumed = 'r';
    [[maybe_unused]] ssize_t n = ::write(sync[1], &resumed, 1);
    try {  // until the parent asks it to end
      for (;;) console.ReadKey(Screen{});
    } catch (const ScriptEnded&) {
    }
    // _exit runs no destructors, so the terminal is given back explicitly.
    console.Restore();
    ::_exit(0);
  }
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end. A child that did not stop is killed
  // and reaped before FAIL leaves the test.
  if (!WaitForChild(pid, status, WUNTRACED) || !WIFSTOPPED(status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the child did not stop";
  }
  EXPECT_TRUE(pty.BackToOriginal()) << "cooked while stopped";
  // Discards the first enter sequence, so the one found later must come from continuing.
  pty.Drain();
  ::kill(pid, SIGCONT);
  char got = 0;
  // Blocks until the child has returned from its stop signal; only then is it meaningful to check
  // for raw mode.
  EXPECT_EQ(::read(sync[0], &got, 1), 1);
  EXPECT_TRUE(IsRaw(pty.Mode())) << "raw again after continuing";
  EXPECT_NE(pty.Drain().find(kTerminalEnter), std::string::npos);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(pty.BackToOriginal());
  ::close(sync[0]);
  ::close(sync[1]);
}

}  // namespace
}  // namespace cv
