// A tmux server on a private socket with one 80x25 session "t", for tests that drive the
// real terminal: send keys, read the pane. The server is killed when the object ends.
#pragma once
#include <string>

namespace cv::test {

bool TmuxInstalled();

class TmuxPane {
 public:
  // `socket` names the private server; callers make it unique (e.g. with the pid).
  explicit TmuxPane(std::string socket) : socket_(std::move(socket)) {}
  ~TmuxPane() { Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Runs tmux with `args` on this server; its output.
  std::string Tmux(const std::string& args) const;
  // Sends one key (tmux key name) to the session and lets the program take it.
  void Key(const std::string& name) const;
  std::string Screen() const;
  // Waits up to ten seconds for the pane to show `text`.
  bool Shows(const std::string& text) const;

 private:
  std::string socket_;
};

}  // namespace cv::test
