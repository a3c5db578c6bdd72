// Database files the program may not use: one that another program holds open (its lock),
// and one that cannot be changed. Each gives its message, the file-name field comes back
// for another name, and the file is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/posixfs.h"
#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv {
namespace {

using test::CellsAt;
using test::RowCells;

const std::string kInUse =
    "This file is in use by another program.  Type another or press Esc to exit.";
const std::string kCannotChange =
    "This file cannot be changed.  Type another filename or press Esc to exit.";

// Types the name, shows the screen and its attributes, then leaves with Esc.
const char kKeys[] = "app<Enter><screen><attrs><Esc>";

class RefusedE2E : public ::testing::Test {
 protected:
  RefusedE2E() {
    const test::ProcessResult r = test::MakeDatabase(dir, test::kOneFieldDefinition);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dir.ReadFile("app.db", before));
  }
  static std::string Message(const test::ScreenLines& screen) {
    // Inside the rule, without the blanks that frame it (a long one reaches column 79).
    const std::string row = RowCells(screen, 23);
    const size_t last = row.find_last_not_of("\xC4 ");
    return last < 4 ? std::string() : row.substr(4, last - 3);
  }
  // The refusal as the screens of kKeys show it, and the file unchanged.
  void ExpectRefused(const test::ProcessResult& r, const std::string& message) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "beeps: 0\n") << "Esc at the file-name field ends the program";
    const auto screens = test::SplitScreens(r.out);
    ASSERT_EQ(screens.size(), 3u);  // the two asked for, and the last one at the end
    EXPECT_EQ(Message(screens[0]), message);
    EXPECT_EQ(CellsAt(screens[0], 21, 47, 13), "Filename: app");
    EXPECT_EQ(screens[1][21].substr(57 * 2, 2), "0B") << "the field is being edited again";
    std::string after;
    ASSERT_TRUE(dir.ReadFile("app.db", after));
    EXPECT_EQ(after, before) << "a refused file is not changed";
  }

  test::TempDir dir;
  std::string before;
};

TEST_F(RefusedE2E, AFileHeldOpenByAnotherProgramIsInUse) {
  // This test's process holds the lock a running program holds on its open file.
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> held;
  ASSERT_EQ(fs.Open(dir.path() + "/app.db", OpenMode::ReadWrite, held), IoStatus::Ok);
  ASSERT_EQ(held->TryLock(LockMode::Exclusive), IoStatus::Ok);
  ExpectRefused(test::RunProcess(test::BuiltProgram("corvanta"), {"--keys", kKeys}, dir.path()),
                kInUse);

  // A reader's lock keeps writers out just as well.
  ASSERT_EQ(held->TryLock(LockMode::Shared), IoStatus::Ok);
  ExpectRefused(test::RunProcess(test::BuiltProgram("corvanta"), {"--keys", kKeys}, dir.path()),
                kInUse);
}

TEST_F(RefusedE2E, AFileThatCannotBeChangedIsRefused) {
  const std::string corvanta = test::BuiltProgram("corvanta");
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod((dir.path() + "/app.db").c_str(), 0444), 0);
    ExpectRefused(test::RunProcess(corvanta, {"--keys", kKeys}, dir.path()), kCannotChange);
    return;
  }
  // Permissions do not bind root: the directory is mounted again read-only, in a mount
  // namespace of the program's own.
  if (std::system("unshare -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "running as root without mount namespaces: no way to make a file read-only";
  const std::string& d = dir.path();
  const std::string script = "mount --bind " + d + " " + d + " && mount -o remount,bind,ro " +
                             d + " " + d + " && cd " + d + " && exec \"$0\" --keys \"$1\"";
  const test::ProcessResult r = test::RunProcess(
      "/bin/sh",
      {"-c", "exec unshare -m /bin/sh -c \"$0\" \"$1\" \"$2\"", script, corvanta, kKeys}, d);
  if (r.status != 0 && r.out.empty())
    GTEST_SKIP() << "the read-only mount could not be made: " << r.err;
  ExpectRefused(r, kCannotChange);
}

}  // namespace
}  // namespace cv
