// Macros end to end: corvanta --keys on a file built by corvanta-make.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char kOneField[] =
    "[fields]\nName text\n\n[layout 1]\ntext 1,1 \"Name:\"\nfield 1,10 Name width=20\n\n"
    "[records]\nName\nAnn Lee\n";

// Builds app.db of `definition` in a fresh directory and runs corvanta on it with today
// fixed at 1990-03-04; the file checks clean afterwards.
class MacrosE2E : public ::testing::Test {
 protected:
  std::vector<ScreenLines> Run(const std::string& keys, const char* definition = kOneField) {
    EXPECT_EQ(MakeDatabase(dir, definition).status, 0);
    last = RunProcess("/usr/bin/env",
                      {"CORVANTA_TODAY=1990-03-04", BuiltProgram("corvanta"), "--keys", keys,
                       "app.db"},
                      dir.path());
    EXPECT_EQ(last.status, 0) << last.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    return SplitScreens(last.out);
  }
  TempDir dir;
  ProcessResult last;
};

TEST_F(MacrosE2E, CtrlDOnAFileWithoutMacrosTypesTodaysDate) {
  const std::vector<ScreenLines> screens = Run("<F2>m<Enter><Ctrl-D><screen>");
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "3/04/90") << last.out;
  EXPECT_NE(last.err.find("beeps: 0"), std::string::npos) << last.err;
  // The catalogue made on the way holds the four ready-made macros and nothing more.
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  for (const char* header : {"(16)(3)(1) =", "(16)(3)(2) =", "(16)(3)(3) =", "(16)(3)(4) ="})
    EXPECT_NE(dump.out.find(header), std::string::npos) << header;
  EXPECT_EQ(dump.out.find("(16)(3)(5)"), std::string::npos);
}

TEST_F(MacrosE2E, TheFirstF9ListsTheReadyMadeMacrosAndPlaysOne) {
  const std::vector<ScreenLines> screens =
      Run("<F2>m<Enter><F9><screen><Down><Down><Enter><screen>");
  ASSERT_GE(screens.size(), 2u);
  // CP437: the double-line frame, the title, the headings, the items and the markers.
  const std::vector<std::string> list = {
      "\xC9" + std::string(12, '\xCD') + " Macros " + std::string(13, '\xCD') + "\xBB",
      "\xBA   Name                 Nickname \xBA", "\xBA \xFE Copy to Clipboard      ctrl-C \xBA",
      "\xBA _ Paste from Clipboard   ctrl-P \xBA", "\xBA _ Date from System       ctrl-D \xBA",
      "\xBA _ Time from System       ctrl-T \xBA", "\xBA" + std::string(33, ' ') + "\xBA"};
  const int rows[] = {2, 4, 6, 7, 8, 9, 10};
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(CellsAt(screens[0], rows[i], 12, 35), list[i]) << rows[i];
  EXPECT_NE(screens[0][24].find("To play back a macro, press \u25C4\u2500\u2500\u2518.  To cancel, "
                                "press Esc."),
            std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 2, 9, 7), "3/04/90");
  EXPECT_EQ(CellsAt(screens[1], 4, 12, 10), std::string(10, ' '));  // the window is gone
}

}  // namespace
}  // namespace cv::test
