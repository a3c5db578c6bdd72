// Macros end to end: corvanta --keys on a file built by corvanta-make.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

TEST(MacrosE2E, CtrlDOnAFileWithoutMacrosTypesTodaysDate) {
  TempDir dir;
  ASSERT_EQ(MakeDatabase(dir, "[fields]\nName text\n\n[layout 1]\ntext 1,1 \"Name:\"\n"
                              "field 1,10 Name width=20\n\n[records]\nName\nAnn Lee\n")
                .status,
            0);
  const ProcessResult r =
      RunProcess("/usr/bin/env",
                 {"CORVANTA_TODAY=1990-03-04", BuiltProgram("corvanta"), "--keys",
                  "<F2>m<Enter><Ctrl-D><screen>", "app.db"},
                 dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ScreenLines> screens = SplitScreens(r.out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "3/04/90") << r.out;
  EXPECT_NE(r.err.find("beeps: 0"), std::string::npos) << r.err;
  EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
  // The catalogue made on the way holds the four ready-made macros and nothing more.
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  for (const char* header : {"(16)(3)(1) =", "(16)(3)(2) =", "(16)(3)(3) =", "(16)(3)(4) ="})
    EXPECT_NE(dump.out.find(header), std::string::npos) << header;
  EXPECT_EQ(dump.out.find("(16)(3)(5)"), std::string::npos);
}

}  // namespace
}  // namespace cv::test
