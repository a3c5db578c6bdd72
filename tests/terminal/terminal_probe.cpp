// terminal_probe: a tiny program over TerminalConsole for the tmux tests. It shows the code
// of every key it reads, in hex, one per row (the newest at the bottom), and ends on Esc
// (status 0) or when asked to end by SIGTERM or SIGHUP (status 128 + the signal).
// With "--on-q ACTION" the key 'q' ends it the hard way instead: abort, segv (raise),
// throw (an exception nobody catches), exit (std::exit(3) without unwinding) or catch (an
// exception caught in main after the console is gone).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "platform/terminal.h"

namespace {

struct ProbeFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Paint(cv::Screen& screen, const std::deque<std::string>& lines, int count) {
  screen.ClearRows(0, 24, cv::attr::Text);
  screen.PutText(cv::attr::Bright, 0, 0, "Terminal probe");
  screen.PutText(cv::attr::Frame, 1, 0, std::string(80, '\xCD'));
  int row = 2;
  for (const auto& line : lines) screen.PutText(cv::attr::Text, row++, 0, line);
  screen.PutText(cv::attr::Frame, 23, 0, "keys: " + std::to_string(count));
  screen.PutText(cv::attr::Bright, 24, 0, "Press Esc to end.");
  screen.SetCursor(24, 17);
  screen.SetCursorShape(cv::CursorNormal);
}

int Run(const std::string& action) {
  cv::TerminalConsole console;
  cv::Screen screen;
  std::deque<std::string> lines;
  int count = 0;
  for (;;) {
    Paint(screen, lines, count);
    cv::KeyCode k;
    try {
      k = console.ReadKey(screen);
    } catch (const cv::ScriptEnded&) {
      // Asked to end (SIGTERM, SIGHUP) or the terminal is gone: ends as a shell shows an
      // end by that signal.
      const int sig = console.EndSignal();
      return sig ? 128 + sig : 0;
    }
    if (k == cv::key::Esc) return 0;
    if (k == 'q' && !action.empty()) {
      if (action == "abort") std::abort();
      if (action == "segv") std::raise(SIGSEGV);
      if (action == "throw") throw std::logic_error("nobody catches this");
      if (action == "exit") std::exit(3);
      if (action == "catch") throw ProbeFailure("caught in main");
    }
    char text[16];
    std::snprintf(text, sizeof text, "key %04X", static_cast<unsigned>(k));
    lines.emplace_back(text);
    if (lines.size() > 21) lines.pop_front();
    ++count;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string action;
  if (argc == 3 && std::string(argv[1]) == "--on-q") action = argv[2];
  try {
    return Run(action);
  } catch (const ProbeFailure& e) {
    std::printf("%s\n", e.what());
    return 4;
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "terminal_probe: %s\n", e.what());
    return 2;
  }
}
