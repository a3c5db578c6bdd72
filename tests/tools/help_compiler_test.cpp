// corvanta-help: the texts of a directory compiled into the fixed records of CVRUN.HLP (UTF-8
// to code page 437, topics at their offsets), and every text that cannot be a topic refused
// with its file named and nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "store/help_file.h"
#include "support/e2e_process.h"

namespace cv::test {
namespace {

// Runs with `dir` as the working directory, so the relative names `help` and `CVRUN.HLP` stay
// inside the test's own directory.
ProcessResult Compile(const TempDir& dir) {
  return RunProcess(BuiltProgram("corvanta-help"), {"help", "CVRUN.HLP"}, dir.path());
}

TEST(HelpCompiler, WritesEachTopicAtItsOffset) {
  TempDir dir;
  dir.MakeDir("help");
  // One line ends in CR LF and the other in LF alone; neither ending may leak into the text.
  dir.WriteFile("help/001-start.txt", "Start\r\nZürich ◄──┘\n");
  dir.WriteFile("help/03-browse.txt", "Browse\n");
  dir.WriteFile("help/notes.md", "not a topic");
  const ProcessResult r = Compile(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("CVRUN.HLP", bytes));
  // The highest topic number sets the size: topics 1 and 3 give three records, and notes.md adds
  // none.
  ASSERT_EQ(bytes.size(), 3u * kHelpRecordBytes);
  EXPECT_EQ(bytes.substr(0, 7), "Start  ");
  EXPECT_EQ(bytes.substr(62, 12), "Z\x81rich \x11\xC4\xC4\xD9 ");
  EXPECT_EQ(bytes.substr(HelpTopicOffset(2), 62), std::string(60, ' ') + "\r\n");
  EXPECT_EQ(bytes.substr(HelpTopicOffset(3), 7), "Browse ");
}

std::string ManyLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "a\n";
  return text;
}

TEST(HelpCompiler, RefusesATextThatCannotBeATopic) {
  struct Case {
    const char* file;
    std::string text;
    const char* says;
  };
  // The limits are passed by one: 61 characters, 22 lines, topic 256. The euro sign is character
  // 3, counted in characters, not bytes. 0004 reads as 4 and clashes with 004-fine.txt.
  const Case cases[] = {
      {"005-long.txt", "ok\n" + std::string(61, 'x') + "\n", "line 2 has 61 characters"},
      {"005-many.txt", ManyLines(22), "22 lines; a topic holds 21"},
      {"005-euro.txt", "5 \xE2\x82\xAC\n", "line 1, character 3"},
      {"browse.txt", "x\n", "must start with a topic number"},
      {"256-big.txt", "x\n", "must start with a topic number"},
      {"0004-again.txt", "x\n", "topic 4 is also"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.MakeDir("help");
    // A good topic is present in each case, so a refusal must also hold back the valid text.
    dir.WriteFile("help/004-fine.txt", "fine\n");
    dir.WriteFile(std::string("help/") + c.file, c.text);
    const ProcessResult r = Compile(dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/CVRUN.HLP"));
  }
}

}  // namespace
}  // namespace cv::test
