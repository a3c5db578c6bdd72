// The demo in a real terminal: tmux on a private socket runs corvanta on the demo file in
// an 80x25 pane; keys go in with send-keys, the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/e2e_process.h"
#include "support/tmux_pane.h"

namespace cv::test {
namespace {

// Builds the demo in `dir` and starts corvanta on it in the pane.
void StartDemo(const TempDir& dir, const TmuxPane& pane) {
  const ProcessResult made = MakeDemo(dir);
  ASSERT_EQ(made.status, 0) << made.err;
  pane.Tmux("new-session -d -x 80 -y 25 -s t \"cd " + dir.path() + " && " +
            BuiltProgram("corvanta") + " customers.db; echo ended:$?; sleep 30\"");
}

TEST(BrowseTerminal, DemoOpensPagesTakesTypingAndClosesBackToTheFileName) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  test::TmuxPane pane("cvbrowse-" + std::to_string(::getpid()));
  StartDemo(dir, pane);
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

  EXPECT_TRUE(ChecksClean(dir.path(), "customers.db"));
  const ProcessResult tree =
      RunProcess(BuiltProgram("corvanta-dump"), {"customers.db"}, dir.path());
  EXPECT_NE(tree.out.find("= \"Qusuf Garcia\""), std::string::npos);
}

// While the window is too small, keys wait for it to fit: nothing changes unseen. Esc still
// acts (and drops the keys typed before it).
TEST(BrowseTerminal, KeysWaitWhileTheWindowIsTooSmall) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  test::TmuxPane pane("cvsmall-" + std::to_string(::getpid()));
  StartDemo(dir, pane);
  ASSERT_TRUE(pane.Shows("Yusuf Garcia")) << pane.Screen();
  const std::string closeQuestion = "To close this file, press ◄──┘.  To continue, press Esc.";

  pane.Tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(pane.Shows("Corvanta needs a screen")) << pane.Screen();
  pane.Key("PageDown");
  pane.Key("Escape");
  pane.Tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(pane.Shows(closeQuestion)) << pane.Screen();
  EXPECT_TRUE(pane.Shows("Yusuf Garcia")) << "the PgDn was dropped by the Esc";

  pane.Key("Escape");  // continue
  ASSERT_TRUE(pane.Shows(" _ Find _ Add _ Modify")) << pane.Screen();
  pane.Tmux("resize-window -t t -x 70 -y 25");
  ASSERT_TRUE(pane.Shows("Corvanta needs a screen")) << pane.Screen();
  pane.Key("PageDown");
  EXPECT_EQ(pane.Screen().find("Anna Wright"), std::string::npos);
  pane.Tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(pane.Shows("Anna Wright")) << "the held PgDn acts once the screen is seen";

  pane.Key("Escape");
  ASSERT_TRUE(pane.Shows(closeQuestion)) << pane.Screen();
  pane.Key("Enter");
  ASSERT_TRUE(pane.Shows("Filename: customers.db")) << pane.Screen();
  pane.Key("Escape");
  EXPECT_TRUE(pane.Shows("ended:0")) << pane.Screen();
  EXPECT_TRUE(ChecksClean(dir.path(), "customers.db"));
}

}  // namespace
}  // namespace cv::test
