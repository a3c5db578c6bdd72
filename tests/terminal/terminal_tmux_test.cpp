// The terminal console in a real terminal: tmux on a private socket runs a shell in an
// 80x25 pane, the shell runs terminal_probe, keys go in through send-keys and the screen
// comes back through capture-pane. The shell saves `stty -g` before and after the probe,
// so every way the probe ends can be checked to leave the terminal mode as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace cv {
namespace {

namespace fs = std::filesystem;

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One tmux server with one 80x25 session running a shell, in its own temporary directory.
class TmuxPane {
 public:
  // `tag` tells apart the panes of one test.
  explicit TmuxPane(const std::string& tag = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    socket_ = "cvt-" + std::to_string(::getpid()) + "-" + test->name() + tag;
    for (char& c : socket_)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    std::string pattern = (fs::temp_directory_path() / "cvtmux-XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    started_ = !dir_.empty() &&
               Tmux("new-session -d -x 80 -y 25 -s t \"env PS1='$ ' sh\"").second == 0;
  }
  ~TmuxPane() {
    Tmux("kill-server");
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  bool started() const { return started_; }
  const fs::path& dir() const { return dir_; }

  // Output and exit status of one tmux command.
  std::pair<std::string, int> Tmux(const std::string& args) const {
    const std::string command =
        "env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {"", -1};
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  // Types a shell command line (literally) and Enter.
  void RunInShell(const std::string& line) const {
    Tmux("send-keys -t t -l '" + line + "'");
    Tmux("send-keys -t t Enter");
  }
  // The probe started from the shell so that its end and the mode after it are recorded:
  // `before` and `after` hold stty -g, `status` the exit status, `pid` the probe's pid.
  void StartProbe(const std::string& probeArgs = "") const {
    const std::string d = dir_.string();
    RunInShell("ulimit -c 0; cd " + d + "; stty -g > before; sh -c \"echo \\$\\$ > pid; exec " +
               TERMINAL_PROBE + " " + probeArgs + "\"; echo $? > status; stty -g > after");
  }
  // Runs a program from the shell, recording `before`, `status` and `after` as above.
  void StartProgram(const std::string& commandLine) const {
    RunInShell("ulimit -c 0; cd " + dir_.string() + "; stty -g > before; " + commandLine +
               "; echo $? > status; stty -g > after");
  }
  void SendKey(const std::string& tmuxKey) const {
    Tmux("send-keys -t t '" + tmuxKey + "'");
    // Apart, so that the keys do not run together into one read (an ESC followed by a key
    // in one read is Alt with that key, as on every terminal).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string Capture() const { return Tmux("capture-pane -t t -p").first; }

  // Waits until the pane shows `text`, for up to ten seconds.
  bool WaitForText(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the shell has written the file after the probe ended.
  bool WaitForFile(const std::string& name) const {
    for (int i = 0; i < 200; ++i) {
      std::error_code ec;
      if (fs::file_size(dir_ / name, ec) > 0 && !ec) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The exit status of the program as the shell saw it; -1 when it did not end.
  int ExitStatus() const {
    if (!WaitForFile("after")) return -1;
    return std::atoi(ReadFile(dir_ / "status").c_str());
  }
  bool ModeRestored() const {
    const std::string before = ReadFile(dir_ / "before");
    return !before.empty() && before == ReadFile(dir_ / "after");
  }

 private:
  std::string socket_;
  fs::path dir_;
  bool started_ = false;
};

#define REQUIRE_TMUX(pane) ASSERT_TRUE((pane).started()) << "tmux did not start a session"

TEST(TerminalInTmux, ProbeShowsTheCodesOfKeysSentThroughTmux) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  REQUIRE_TMUX(pane);
  pane.StartProbe();
  ASSERT_TRUE(pane.WaitForText("Terminal probe")) << pane.Capture();
  EXPECT_NE(pane.Capture().find("════════"), std::string::npos) << "CP437 box characters";

  struct Sent {
    const char* tmuxKey;
    const char* shown;
  };
  const std::vector<Sent> keys = {
      {"F1", "key 013B"},  {"S-F3", "key 0156"},  {"C-Right", "key 0174"},
      {"M-x", "key 012D"}, {"NPage", "key 0151"}, {"C-c", "key 0203"},
      {"C-z", "key 021A"}, {"BTab", "key 010F"},  {"C-Up", "key 010A"},
      {"DC", "key 0153"},  {"F10", "key 0144"},   {"a", "key 0061"},
  };
  for (const auto& k : keys) pane.SendKey(k.tmuxKey);
  ASSERT_TRUE(pane.WaitForText("keys: " + std::to_string(keys.size()))) << pane.Capture();
  const std::string screen = pane.Capture();
  size_t at = 0;
  for (const auto& k : keys) {
    SCOPED_TRACE(k.tmuxKey);
    const size_t found = screen.find(k.shown, at);
    ASSERT_NE(found, std::string::npos) << screen;
    at = found;  // in the order sent
  }

  pane.SendKey("Escape");
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_TRUE(pane.ModeRestored());
  EXPECT_EQ(pane.Capture().find("Terminal probe"), std::string::npos)
      << "the shell's screen is back";
}

TEST(TerminalInTmux, SignalsFromOutsideRestoreTheTerminal) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TmuxPane pane(std::to_string(sig));
    REQUIRE_TMUX(pane);
    pane.StartProbe();
    ASSERT_TRUE(pane.WaitForText("Terminal probe")) << pane.Capture();
    ASSERT_TRUE(pane.WaitForFile("pid"));
    const pid_t pid = std::atoi(ReadFile(pane.dir() / "pid").c_str());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(::kill(pid, sig), 0);
    // An interactive shell drops the rest of its command line when a child ends by SIGINT,
    // so the status is only seen for the others.
    if (sig != SIGINT) {
      EXPECT_EQ(pane.ExitStatus(), 128 + sig) << "ended by the signal itself";
    }
    pane.RunInShell("stty -g > later; stty -a > mode");
    ASSERT_TRUE(pane.WaitForFile("mode"));
    EXPECT_EQ(ReadFile(pane.dir() / "later"), ReadFile(pane.dir() / "before"));
    std::istringstream mode(ReadFile(pane.dir() / "mode"));
    std::vector<std::string> flags{std::istream_iterator<std::string>(mode), {}};
    for (const char* flag : {"icanon", "echo", "isig", "ixon"})
      EXPECT_NE(std::find(flags.begin(), flags.end(), flag), flags.end()) << flag;
  }
}

TEST(TerminalInTmux, HardEndsInsideTheProgramRestoreTheTerminal) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct End {
    const char* action;
    int status;
  };
  const std::vector<End> ends = {
      {"abort", 128 + SIGABRT},
      {"segv", 128 + SIGSEGV},
      {"throw", 128 + SIGABRT},
      {"exit", 3},
      {"catch", 4},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.action);
    TmuxPane pane(e.action);
    REQUIRE_TMUX(pane);
    pane.StartProbe(std::string("--on-q ") + e.action);
    ASSERT_TRUE(pane.WaitForText("Terminal probe")) << pane.Capture();
    pane.SendKey("q");
    EXPECT_EQ(pane.ExitStatus(), e.status);
    EXPECT_TRUE(pane.ModeRestored());
  }
}

TEST(TerminalInTmux, ASmallWindowAsksToBeEnlargedThenShowsTheScreenAgain) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  REQUIRE_TMUX(pane);
  pane.StartProbe();
  ASSERT_TRUE(pane.WaitForText("Terminal probe")) << pane.Capture();

  pane.Tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(pane.WaitForText("Corvanta needs a screen of 80 columns by 25 rows."))
      << pane.Capture();
  EXPECT_EQ(pane.Capture().find("Terminal probe"), std::string::npos);
  // A key typed while the request shows waits for the screen to fit.
  pane.SendKey("F2");

  pane.Tmux("resize-window -t t -x 100 -y 30");
  ASSERT_TRUE(pane.WaitForText("key 013C")) << pane.Capture();
  const std::string screen = pane.Capture();
  EXPECT_EQ(screen.find("Terminal probe"), 0u) << "at the top left";
  EXPECT_EQ(screen.find("Corvanta needs"), std::string::npos);

  pane.SendKey("Escape");
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_TRUE(pane.ModeRestored());
}

TEST(TerminalInTmux, CorvantaStartsInTheTerminalAndEscGivesItBack) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TmuxPane pane;
  REQUIRE_TMUX(pane);
  pane.StartProgram(std::string(CORVANTA_BIN_DIR) + "/corvanta");
  ASSERT_TRUE(pane.WaitForText("To exit, press Esc.")) << pane.Capture();
  pane.SendKey("Escape");
  EXPECT_EQ(pane.ExitStatus(), 0) << pane.Capture();
  EXPECT_TRUE(pane.ModeRestored());
}

}  // namespace
}  // namespace cv
