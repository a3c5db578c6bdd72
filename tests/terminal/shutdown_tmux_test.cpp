// Ending corvanta from outside while a record is being typed: SIGTERM, SIGHUP, and the
// terminal itself going away (the tmux server killed). Each time the program closes the
// file as the end of a key script would: the record typed so far is kept and committed,
// no journal is left to roll it back (the voided one stays for the next change), and the
// file checks clean. A SIGKILL after a finished record: the
// file reopens at that record's commit, browsing all its records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/e2e_process.h"
#include "support/tmux_pane.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text
City    text

[layout 1]
text  1,1    "Name:"
field 1,10   Name   width=20
text  2,1    "City:"
field 2,10   City   width=20

[records]
Name,City
Ann Lee,Rome
)";

std::string Read(const TempDir& dir, const std::string& name) {
  std::string bytes;
  dir.ReadFile(name, bytes);
  return bytes;
}

// Waits until no program holds the file's lock (it closed the file or ended).
bool WaitUntilUnlocked(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);
      if (free) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Starts corvanta on app.db in the pane (its pid in the file "pid", its exit status in
// "status") and types "Fay" into a new record on the Add screen.
void StartAndTypeARecord(const test::TmuxPane& pane, const TempDir& dir) {
  pane.Tmux("new-session -d -x 80 -y 25 -s t \"cd " + dir.path() +
            " && sh -c 'echo \\$\\$ > pid; exec " + BuiltProgram("corvanta") +
            " app.db'; echo \\$? > status; sleep 30\"");
  ASSERT_TRUE(pane.Shows("Browse")) << pane.Screen();
  ASSERT_TRUE(pane.Shows("Ann Lee")) << pane.Screen();
  pane.Key("F2");
  pane.Key("a");
  pane.Key("Enter");
  ASSERT_TRUE(pane.Shows("Add")) << pane.Screen();
  pane.Tmux("send-keys -t t -l Fay");
  ASSERT_TRUE(pane.Shows("Fay")) << pane.Screen();
}

TEST(EndingFromOutside, TheRecordBeingTypedIsSavedAndNothingIsLeftToRollBack) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  struct End {
    const char* what;
    int signal;  // 0: the terminal goes away
  };
  for (const End& end : {End{"SIGTERM", SIGTERM}, End{"SIGHUP", SIGHUP}, End{"hang-up", 0}}) {
    SCOPED_TRACE(end.what);
    TempDir dir;
    const ProcessResult made = MakeDatabase(dir, kDefinition);
    ASSERT_EQ(made.status, 0) << made.err;

    test::TmuxPane pane("cvend-" + std::to_string(::getpid()) + "-" +
                        std::to_string(end.signal));
    ASSERT_NO_FATAL_FAILURE(StartAndTypeARecord(pane, dir));

    // At once: the program commits by itself only after a few seconds without keys.
    const pid_t pid = std::atoi(Read(dir, "pid").c_str());
    ASSERT_GT(pid, 1);
    if (end.signal) {
      ASSERT_EQ(::kill(pid, end.signal), 0);
    } else {
      pane.Tmux("kill-server");
    }
    ASSERT_TRUE(WaitUntilUnlocked(dir.path() + "/app.db"));
    if (end.signal) {
      for (int i = 0; i < 200 && Read(dir, "status").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(std::atoi(Read(dir, "status").c_str()), 128 + end.signal);
    }

    std::string journal;
    if (std::filesystem::exists(dir.path() + "/app.db-journal"))
      journal = Read(dir, "app.db-journal");
    EXPECT_EQ(journal.substr(0, 512), std::string(journal.empty() ? 0 : 512, '\0'))
        << "the changes were committed, not left to be rolled back";
    const ProcessResult dump =
        RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find("Fay"), std::string::npos) << "the record typed is in the file";
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
  }
}

TEST(EndingFromOutside, AKillAfterAFinishedRecordReopensBrowsingAllRecords) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const ProcessResult made = MakeDatabase(dir, kDefinition);
  ASSERT_EQ(made.status, 0) << made.err;

  test::TmuxPane pane("cvkill-" + std::to_string(::getpid()));
  ASSERT_NO_FATAL_FAILURE(StartAndTypeARecord(pane, dir));
  pane.Key("F10");
  ASSERT_TRUE(pane.Shows("Record added.")) << pane.Screen();

  const pid_t pid = std::atoi(Read(dir, "pid").c_str());
  ASSERT_GT(pid, 1);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitUntilUnlocked(dir.path() + "/app.db"));

  const ProcessResult reopened =
      RunProcess(BuiltProgram("corvanta"), {"--keys", "", "app.db"}, dir.path());
  EXPECT_EQ(reopened.status, 0) << reopened.err;
  EXPECT_NE(reopened.out.find("2 Records"), std::string::npos) << reopened.out;
  EXPECT_EQ(reopened.out.find("Records found"), std::string::npos) << reopened.out;
  EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
}

}  // namespace
}  // namespace cv::test
