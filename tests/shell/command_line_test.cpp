/*
 * Checks the parsing of command line arguments with two tables: argument lists that have to parse,
 * compared with the options and file name they give, and lists that have to be refused, compared
 * with a piece of the error text.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

TEST(CommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    // An unset optional means the option was not given, which is not the same as an option with an
    // empty value: {"--keys", ""} has to leave keys holding "".
    std::optional<std::string> keys, keysFile, screenOut, file;
  } cases[] = {
      {{}, {}, {}, {}, {}},
      {{"people"}, {}, {}, {}, "people"},
      {{"--keys", "<Esc>"}, "<Esc>", {}, {}, {}},
      {{"--keys=<Esc>", "db"}, "<Esc>", {}, {}, "db"},
      {{"--keys", ""}, "", {}, {}, {}},
      {{"--keys-file", "s.txt", "--screen-out", "o.txt", "x"}, {}, "s.txt", "o.txt", "x"},
      {{"x", "--screen-out=o", "--keys", "a"}, "a", {}, "o", "x"},
      {{"--keys", "a", "--", "--odd"}, "a", {}, {}, "--odd"},
      {{"  "}, {}, {}, {}, "  "},
      {{"-"}, {}, {}, {}, "-"},
      {{"--keys", "--keys"}, "--keys", {}, {}, {}},
  };
  for (const Case& c : cases) {
    CommandLine cmd;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(c.args, cmd, error)) << error;
    EXPECT_EQ(cmd.keys, c.keys);
    EXPECT_EQ(cmd.keysFile, c.keysFile);
    EXPECT_EQ(cmd.screenOut, c.screenOut);
    EXPECT_EQ(cmd.file, c.file);
    // Tests whether the optionals are set, not whether their text is empty, so an empty key script
    // still makes the run headless.
    EXPECT_EQ(cmd.headless(), c.keys || c.keysFile);
  }
}

TEST(CommandLine, Refused) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--kyes", "a"}, "--kyes"},
      {{"--keys"}, "needs a value"},
      {{"--keys", "a", "--keys-file", "f"}, "exclude"},
      {{"--keys", "a", "--keys", "b"}, "twice"},
      {{"a", "b"}, "one FILE"},
      {{"--screen-out", "o"}, "--screen-out"},
      {{"-x"}, "-x"},
  };
  for (const Case& c : cases) {
    CommandLine cmd;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, cmd, error)) << c.mentions;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace cv
