// F1 through corvanta --keys: each screen and message shows its own topic of the CVRUN.HLP
// the build compiled from help/ (found beside the program), and Esc gives the screen back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv {
namespace {

// A file without records.
const char kEmpty[] = "[fields]\nName text\n[layout 1]\nfield 1,1 Name width=20\n";
// A record whose field has a validation list.
const char kWithList[] =
    "[fields]\nColour text item=Red item=Green\n[layout 1]\nfield 1,1 Colour width=10\n"
    "[records]\nColour\nRed\n";

// The first line of topic `topic`'s text in help/, as the window shows it.
std::string FirstLineOfTopic(int topic) {
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(CORVANTA_SOURCE_DIR) + "/help")) {
    if (std::stoi(e.path().filename().string()) != topic) continue;
    std::ifstream in(e.path());
    std::string line;
    std::getline(in, line);
    return test::Cp437(line);
  }
  return "(no text)";
}

TEST(HelpE2E, F1ShowsTheTopicOfEachScreenAndMessage) {
  struct Case {
    const char* what;
    const char* definition;  // null: no file, the start screen
    const char* keys;
    int topic;
  };
  const Case cases[] = {
      {"start screen", nullptr, "<F1><screen><Esc><screen><Esc>", 1},
      {"Browse", test::kOneFieldDefinition, "<F1><screen><Esc><screen>", 4},
      {"Add", test::kOneFieldDefinition, "<F2>a<Enter><F1><screen><Esc><screen>", 8},
      {"Find", test::kOneFieldDefinition, "<F2>f<Enter><F1><screen><Esc><screen>", 6},
      {"the no-records message", kEmpty, "<F1><screen><Esc><screen>", 3},
      {"the validation panel", kWithList, "<F2>m<Enter><F2>v<Enter><F1><screen><Esc><screen>",
       23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    std::vector<std::string> args = {"--keys", c.keys};
    if (c.definition) {
      const test::ProcessResult made = test::MakeDatabase(dir, c.definition);
      ASSERT_EQ(made.status, 0) << made.err;
      args.push_back("app.db");
    }
    const test::ProcessResult r =
        test::RunProcess(test::BuiltProgram("corvanta"), args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const auto screens = test::SplitScreens(r.out);
    ASSERT_GE(screens.size(), 2u);
    const std::string first = FirstLineOfTopic(c.topic);
    const int width = static_cast<int>(first.size());
    EXPECT_EQ(test::CellsAt(screens[0], 2, 20, width), first);
    // Esc leaves help: the screen as it was.
    EXPECT_NE(test::CellsAt(screens[1], 2, 20, width), first);
    if (c.definition) {
      EXPECT_TRUE(test::ChecksClean(dir.path(), "app.db"));
    }
  }
}

}  // namespace
}  // namespace cv
