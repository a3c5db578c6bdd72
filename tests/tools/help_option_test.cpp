// Every program answers --help with its usage and its exit statuses on stdout, status 0.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/e2e_process.h"

namespace cv::test {
namespace {

using ::testing::HasSubstr;

TEST(HelpOption, EveryProgramGivesItsUsageAndExitStatuses) {
  TempDir dir;
  for (const char* program :
       {"corvanta", "corvanta-make", "corvanta-dump", "corvanta-export", "corvanta-import"}) {
    SCOPED_TRACE(program);
    const ProcessResult r = RunProcess(BuiltProgram(program), {"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with(std::string("usage: ") + program + " ")) << r.out;
    EXPECT_THAT(r.out, HasSubstr("exit: 0 done, 1 "));
    EXPECT_THAT(r.out, HasSubstr("2 bad usage"));
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace cv::test
