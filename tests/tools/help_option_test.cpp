// Every program answers --help with its usage and its exit statuses on stdout, status 0, and
// a bad command line with its usage on stderr, status 2.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e_process.h"

namespace cv::test {
namespace {

using ::testing::HasSubstr;

TEST(HelpOption, EveryProgramGivesItsUsageAndExitStatuses) {
  TempDir dir;
  for (const char* program : {"corvanta", "corvanta-make", "corvanta-dump", "corvanta-export",
                              "corvanta-import", "corvanta-help"}) {
    SCOPED_TRACE(program);
    const ProcessResult r = RunProcess(BuiltProgram(program), {"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The space after the name matters: without it, "usage: corvanta" would also match the usage
    // of corvanta-make.
    EXPECT_TRUE(r.out.starts_with(std::string("usage: ") + program + " ")) << r.out;
    // Only the start of the status 1 text is compared, which leaves each program free to word its
    // own failure.
    EXPECT_THAT(r.out, HasSubstr("exit: 0 done, 1 "));
    EXPECT_THAT(r.out, HasSubstr("2 bad usage"));
    EXPECT_EQ(r.err, "");
  }
}

TEST(HelpOption, ABadCommandLineGivesTheUsageAndStatusTwo) {
  TempDir dir;
  // The directory stays empty, so a.db and only-one.def do not exist. Status 2 rather than 1
  // therefore shows that the arguments are judged before a missing file can be reported.
  const struct {
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      {"corvanta", {"--bogus"}},
      {"corvanta-make", {"only-one.def"}},
      {"corvanta-dump", {"--bogus", "a.db"}},
      {"corvanta-export", {"a.db"}},
      {"corvanta-import", {"a.db", "--format", "csv"}},
      {"corvanta-help", {"help"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const ProcessResult r = RunProcess(BuiltProgram(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr(std::string("usage: ") + c.program + " "));
    // Usage given as an error must stay off stdout, where a redirected export or dump would take
    // it for data.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace cv::test
