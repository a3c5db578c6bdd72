/*
 * Drives a terminal session by running one tmux command per call through the shell. Key and Screen
 * are built on Tmux, and Shows polls Screen until the text appears.
 */
#include "support/tmux_pane.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace cv::test {

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string TmuxPane::Tmux(const std::string& args) const {
  // Dropping TMUX keeps a surrounding session out of it, and /dev/null replaces the user's
  // configuration. Error messages are merged into the returned output.
  const std::string command =
      "env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1";
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

void TmuxPane::Key(const std::string& name) const {
  Tmux("send-keys -t t " + name);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

std::string TmuxPane::Screen() const { return Tmux("capture-pane -t t -p"); }

bool TmuxPane::Shows(const std::string& text) const {
  for (int i = 0; i < 200; ++i) {
    if (Screen().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace cv::test
