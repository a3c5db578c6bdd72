// The demo in a real terminal: tmux on a private socket runs corvanta on the demo file in
// an 80x25 pane; keys go in with send-keys, the screen comes back with capture-pane.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/e2e_process.h"

namespace cv::test {
namespace {

bool TmuxInstalled() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class Pane {
 public:
  Pane() : socket_("cvbrowse-" + std::to_string(::getpid())) {}
  ~Pane() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    const std::string command = "env -u TMUX tmux -L " + socket_ + " -f /dev/null " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
  }
  void Key(const std::string& name) const {
    Tmux("send-keys -t t " + name);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string Screen() const { return Tmux("capture-pane -t t -p"); }
  // Waits up to ten seconds for the pane to show `text`.
  bool Shows(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(BrowseTerminal, DemoOpensPagesTakesTypingAndClosesBackToTheFileName) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const ProcessResult made =
      RunProcess(BuiltProgram("corvanta-make"),
                 {std::string(CORVANTA_SOURCE_DIR) + "/examples/customers.def", "customers.db"},
                 dir.path());
  ASSERT_EQ(made.status, 0) << made.err;

  Pane pane;
  pane.Tmux("new-session -d -x 80 -y 25 -s t \"cd " + dir.path() + " && " +
            BuiltProgram("corvanta") + " customers.db; echo ended:$?; sleep 30\"");
  ASSERT_TRUE(pane.Shows("Browse")) << pane.Screen();
  EXPECT_TRUE(pane.Shows("300 Records")) << pane.Screen();
  EXPECT_TRUE(pane.Shows("Yusuf Garcia")) << pane.Screen();
  EXPECT_TRUE(pane.Shows(" _ Find _ Add _ Modify")) << pane.Screen();

  pane.Key("PageDown");
  EXPECT_TRUE(pane.Shows("Anna Wright")) << pane.Screen();
  pane.Key("PageUp");
  EXPECT_TRUE(pane.Shows("Yusuf Garcia")) << pane.Screen();
  pane.Key("PageUp");
  EXPECT_TRUE(pane.Shows("This is the first page.")) << pane.Screen();

  // Typing on the Modify screen shows in the field at once; Esc goes back to Browse.
  pane.Key("F2");
  pane.Key("m");
  pane.Key("Enter");
  ASSERT_TRUE(pane.Shows("_ Undo  _ Zoom")) << pane.Screen();  // the Modify menu
  pane.Key("Q");
  EXPECT_TRUE(pane.Shows("Qusuf Garcia")) << pane.Screen();
  pane.Key("Escape");
  ASSERT_TRUE(pane.Shows(" _ Find _ Add _ Modify")) << pane.Screen();

  pane.Key("Escape");
  ASSERT_TRUE(pane.Shows("To close this file, press ◄──┘.  To continue, press Esc."))
      << pane.Screen();
  pane.Key("Enter");
  EXPECT_TRUE(pane.Shows("Filename: customers.db")) << pane.Screen();
  EXPECT_TRUE(pane.Shows("To use a file, type its name")) << pane.Screen();
  pane.Key("Escape");
  EXPECT_TRUE(pane.Shows("ended:0")) << pane.Screen();

  const ProcessResult check =
      RunProcess(BuiltProgram("corvanta-dump"), {"--check", "customers.db"}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
  const ProcessResult tree =
      RunProcess(BuiltProgram("corvanta-dump"), {"customers.db"}, dir.path());
  EXPECT_NE(tree.out.find("= \"Qusuf Garcia\""), std::string::npos);
}

}  // namespace
}  // namespace cv::test
