// Macros end to end: corvanta --keys on a file built by corvanta-make.
#include <gtest/gtest.h>

#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char kOneField[] =
    "[fields]\nName text\n\n[layout 1]\ntext 1,1 \"Name:\"\nfield 1,10 Name width=20\n\n"
    "[records]\nName\nAnn Lee\n";

const char kWithMacros[] = R"([fields]
Name text
City text

[layout 1]
text 1,1 "Name:"
field 1,10 Name width=20
text 2,1 "City:"
field 2,10 City width=20

[records]
Name,City
Ann Lee,Oslo
Bob Ray,Rome
Cy Dow,Oslo
Di Fox,Oslo

[macros]
macro Mark nickname=F6
  repeat
    keys "Z"
  next
  end
macro Pause nickname=F5
  keys "ab"
  user
  keys "cd"
  end
macro Wrong nickname=F7
  menu 6 1
  end
macro Inner
  keys "i"
  end
macro Outer nickname=F8
  keys "o"
  call Inner
  end
macro Quiet nickname=Ctrl-B
  end
macro Long nickname=F4
  keys "<Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab><Tab>"
  keys "<Tab><Tab><Tab><Tab><Tab><Tab>"
  end
)";

// Builds app.db of `definition` in a fresh directory and runs corvanta on it with today
// fixed at 1990-03-04; the file checks clean afterwards.
class MacrosE2E : public ::testing::Test {
 protected:
  std::vector<ScreenLines> Run(const std::string& keys, const char* definition = kOneField) {
    EXPECT_EQ(MakeDatabase(dir, definition).status, 0);
    last = RunProcess(
        "/usr/bin/env",
        {"CORVANTA_TODAY=1990-03-04", BuiltProgram("corvanta"), "--keys", keys, "app.db"},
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
      "\xBA   Name                 Nickname \xBA",
      "\xBA \xFE Copy to Clipboard      ctrl-C \xBA",
      "\xBA _ Paste from Clipboard   ctrl-P \xBA",
      "\xBA _ Date from System       ctrl-D \xBA",
      "\xBA _ Time from System       ctrl-T \xBA",
      "\xBA" + std::string(33, ' ') + "\xBA"};
  const int rows[] = {2, 4, 6, 7, 8, 9, 10};
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(CellsAt(screens[0], rows[i], 12, 35), list[i]) << rows[i];
  EXPECT_NE(
      screens[0][24].find("To play back a macro, press \u25C4\u2500\u2500\u2518.  To cancel, "
                          "press Esc."),
      std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 2, 9, 7), "3/04/90");
  EXPECT_EQ(CellsAt(screens[1], 4, 12, 10), std::string(10, ' '));  // the window is gone
}

// Print a report of the records found with State TX, sorted by State, into the file NAME:
// the keys a user types, and macros that do the same, through the menus as a user would
// or with the Find pattern and the Sort order recorded in snapshot steps.
std::string PrintTo(const std::string& name) {
  std::string keys = "<Enter>";
  for (int i = 0; i < 14; ++i) keys += "<Del>";
  return keys + name + "<Enter>";
}

TEST_F(MacrosE2E, MacrosThatFindSortAndPrintWriteWhatTheKeysByHandWrite) {
  Run("<F2>f<Enter><Tab>TX<F10><F2>S<Enter><Down><Enter><Enter><Esc><F2><Enter><F2>O<Enter>"
      "<F2><Enter>" +
          PrintTo("hand") + "<F2><Enter>",
      kStateTotalsDefinition);
  std::string byHand;
  ASSERT_TRUE(dir.ReadFile("hand.prn", byHand));
  EXPECT_EQ(byHand, "Ann   TX\r\nCid   TX\r\nTotal 12 \r\n\x0c");
  const struct {
    const char* name;
    std::string steps;
  } macros[] = {
      {"menus",
       "  menu 5 1\n  keys \"<Tab>TX<F10>\"\n  menu 5 5\n  keys \"<Down><Enter>\"\n"
       "  menu 15 1\n  keys \"<Esc>\"\n  menu 14 1\n"},
      {"snapshots",
       "  menu 5 1\n  find State=TX\n  keys \"<F10>\"\n  menu 5 5\n  sort State\n"
       "  menu 14 1\n"},
  };
  for (const auto& m : macros) {
    SCOPED_TRACE(m.name);
    const std::string definition = std::string(kStateTotalsDefinition) +
                                   "\n[macros]\nmacro Report nickname=F5\n" + m.steps +
                                   "  menu 5 6\n  menu 16 1\n  keys \"" + PrintTo(m.name) +
                                   "\"\n  menu 17 1\n  end\n";
    Run("<F5>", definition.c_str());
    EXPECT_NE(last.err.find("beeps: 0"), std::string::npos) << last.err;
    std::string byMacro;
    ASSERT_TRUE(dir.ReadFile(std::string(m.name) + ".prn", byMacro));
    EXPECT_EQ(byMacro, byHand);
  }
}

// A layout choice recorded for a layout the file does not have: the macro pauses with the
// error menu and its message, and the file closes as it was.
TEST_F(MacrosE2E, ARecordedLayoutThatIsGonePausesTheMacro) {
  const std::string definition = std::string(kOneFieldDefinition) + R"(
[macros]
macro Gone nickname=F3
  menu 5 7
  end step=3

[raw]
(16)()
(16)(5)()
(16)(5)(1)()
(16)(5)(1)(00 02)()
(16)(5)(1)(00 02)(2) = 00 01 02 00
(16)(5)(1)(00 02)(5)()
(16)(5)(1)(00 02)(5)(5) = 01 09
)";
  const std::vector<ScreenLines> screens = Run("<F3><screen><Esc><screen>", definition.c_str());
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(CellsAt(screens[0], 23, 0, 80)
                .find("The recorded layout no longer exists.  To resume, first press Esc."),
            std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 0, 0, 26), "Macro paused (F10: Resume)");
  EXPECT_NE(last.err.find("beeps: 1"), std::string::npos) << last.err;
}

// Macros that cannot be played as they stand: one calls itself as its only step, one has a
// header cut short, one a step longer than the step buffer.
const std::string kBroken =
    std::string(kOneFieldDefinition) +
    R"(
[macros]
macro Self nickname=F3
  call Self
macro Broken nickname=F4
  keys "a"
  end
macro Long nickname=F6
  keys "a"
  end

[raw]
(16)()
(16)(3)()
(16)(3)(2) = 01 02 03
(16)(5)()
(16)(5)(3)()
(16)(5)(3)(00 01) = 00 02 )"
    "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
    "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
    "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 "
    "41 41 41 41 41 41 41 41\n";

std::string Row(const ScreenLines& s, int row) { return CellsAt(s, row, 0, 80); }

TEST_F(MacrosE2E, KeystrokesByUserPauseAndF10Resumes) {
  const std::vector<ScreenLines> screens =
      Run("<F2>m<Enter><F5><screen>XY<F10><screen>", kWithMacros);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(CellsAt(screens[0], 0, 0, 26), "Macro paused (F10: Resume)");
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "abn Lee");
  EXPECT_EQ(CellsAt(screens[1], 2, 9, 7), "abXYcde");
  EXPECT_EQ(CellsAt(screens[1], 0, 0, 12), "F1: Help  F2");
}

// A Ctrl-letter nickname whose macro ends at once gives no key: it is not typed.
TEST_F(MacrosE2E, ANicknameWhoseMacroEndsAtOnceTypesNothing) {
  const std::vector<ScreenLines> screens = Run("<F2>m<Enter><Ctrl-B>x<screen>", kWithMacros);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "xnn Lee");
  EXPECT_EQ(CellsAt(screens[0], 0, 0, 12), "F1: Help  F2");
}

TEST_F(MacrosE2E, CallsAndPlayOtherFromThePausedMenu) {
  std::vector<ScreenLines> screens = Run("<F2>m<Enter><F8><screen>", kWithMacros);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "oin Lee");
  // Pause plays "ab" and waits; Play other plays Inner; Pause is paused again, F10 goes on.
  screens =
      Run("<F2>m<Enter><F5><F9><screen>p<Enter><screen><Down><Down><Enter><screen>"
          "<F10><screen>",
          kWithMacros);
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_NE(Row(screens[0], 2).find(" Macro steps "), std::string::npos);
  EXPECT_NE(Row(screens[0], 24).find("Play other"), std::string::npos);
  EXPECT_NE(Row(screens[1], 2).find(" Macros "), std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 6, 14, 7), "\xFE Pause");  // the paused macro, not the first
  EXPECT_EQ(CellsAt(screens[2], 0, 0, 26), "Macro paused (F10: Resume)");
  EXPECT_EQ(CellsAt(screens[2], 2, 9, 7), "abi Lee");
  EXPECT_EQ(CellsAt(screens[3], 2, 9, 7), "abicdee");
}

TEST_F(MacrosE2E, RepeatForEachPageOverThreeFoundRecords) {
  Run("<F2>f<Enter><Tab>Oslo<F10><F2>m<Enter><F6>", kWithMacros);
  EXPECT_NE(last.err.find("beeps: 0"), std::string::npos) << last.err;
  const ProcessResult dump = RunProcess(BuiltProgram("corvanta-dump"), {"app.db"}, dir.path());
  size_t marked = 0;
  for (const char* city : {"\n(5)(1)(2) = ", "\n(5)(3)(2) = ", "\n(5)(4)(2) = "}) {
    const size_t at = dump.out.find(city);
    ASSERT_NE(at, std::string::npos) << city;
    const std::string line = dump.out.substr(at + 1, dump.out.find('\n', at + 1) - at - 1);
    marked += line.find('Z') != std::string::npos;
  }
  EXPECT_EQ(marked, 3u) << dump.out;
  EXPECT_NE(dump.out.find("(5)(2)(2) = \"Rome\""), std::string::npos);
}

TEST_F(MacrosE2E, AStepThatDoesNotFitPausesWithTheErrorMenu) {
  const std::vector<ScreenLines> screens = Run("<F7><screen><Esc><screen>", kWithMacros);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(Row(screens[0], 23)
                .find("This step is not valid on this screen.  To resume, first press Esc."),
            std::string::npos);
  EXPECT_NE(Row(screens[0], 24).find("Stop playback"), std::string::npos);
  EXPECT_NE(Row(screens[1], 23)
                .find("To resume, display the proper screen, then press F10."
                      "  To stop, press F9."),
            std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 0, 0, 26), "Macro paused (F10: Resume)");
  EXPECT_NE(last.err.find("beeps: 1"), std::string::npos) << last.err;
}

TEST_F(MacrosE2E, AKeyTypedDuringPlaybackBeepsAndIsLost) {
  const std::vector<ScreenLines> screens = Run("<F2>m<Enter><F4>q<screen>", kWithMacros);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(CellsAt(screens[0], 2, 9, 7), "Ann Lee");
  EXPECT_NE(last.err.find("beeps: 1"), std::string::npos) << last.err;
}

TEST_F(MacrosE2E, ASelfCallAndABrokenHeaderNeverLoopNorCrash) {
  const std::vector<ScreenLines> screens =
      Run("<F3><screen><Esc><F9><Enter><F9><screen>", kBroken.c_str());
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(CellsAt(screens[0], 23, 0, 80).find("This step is not valid on this screen."),
            std::string::npos);
  EXPECT_NE(Row(screens[0], 6).find("Playback Self"), std::string::npos);
  EXPECT_NE(Row(screens[1], 23).find("Macro stopped."), std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 7, 12, 35), "\xBA _ ???                           \xBA");
}

TEST_F(MacrosE2E, AStepLongerThanItsBufferIsAnErrorInTheFile) {
  ASSERT_EQ(MakeDatabase(dir, kBroken).status, 0);
  last = RunProcess(BuiltProgram("corvanta"), {"--keys", "<F6><screen>", "app.db"}, dir.path());
  EXPECT_EQ(last.status, 1) << last.err;  // a file reported damaged
  const std::vector<ScreenLines> screens = SplitScreens(last.out);
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(Row(screens[0], 24).find("Error in file"), std::string::npos);
  EXPECT_EQ(CellsAt(screens[0], 0, 0, 12), "F1: Help  F2");  // playback stopped
}

}  // namespace
}  // namespace cv::test
