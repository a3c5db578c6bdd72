/*
 * Tests a console that takes its keys from a script and writes screens to a stream, and the two
 * dump formats it uses. ReadKey first writes the dumps that stand before the next key, using the
 * screen it is given at that moment. With no key left it writes the remaining dumps and a last
 * screen, then throws ScriptEnded. EndOfProgram does the same without throwing, and either way the
 * last screen is written once.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/screendump.h"

namespace cv {
namespace {

// The console writes to out during later calls, so the stream has to outlive it.
HeadlessConsole Console(const std::string& script, std::ostream& out) {
  KeyScript s = ParseKeyScript(script);
  EXPECT_TRUE(s.ok()) << s.error;
  return HeadlessConsole(std::move(s.items), out);
}

// getline drops the newlines and makes no extra line after a final one, so a test that cares about
// the last newline has to look at the dump itself.
std::vector<std::string> Lines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(ScreenDump, TextIs25TrimmedUtf8LinesAndAFormFeedLine) {
  Screen s;
  s.ClearRows(0, 24, 3);
  s.PutText(3, 0, 0, "CORVANTA  ");
  s.PutText(6, 1, 0, std::string(80, '\xC4'));
  s.PutText(3, 5, 2, std::string("\x11\xC4\xC4\xD9", 4));
  s.PutText(3, 6, 78, std::string("\x00\xFF", 2));  // NUL shows blank, 0xFF is U+00A0
  s.PutText(3, 7, 0, " x ");
  const std::vector<std::string> lines = Lines(DumpScreenText(s));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "CORVANTA");
  std::string rule;
  // One cell of byte 0xC4 becomes the three UTF-8 bytes of U+2500, so this line is 240 bytes long.
  for (int i = 0; i < 80; ++i) rule += "\xE2\x94\x80";
  EXPECT_EQ(lines[1], rule);
  EXPECT_EQ(lines[5], "  \xE2\x97\x84\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98");
  // 78 blank cells and the NUL make 79 spaces. They stay because the no-break space after them is
  // not trimmed.
  EXPECT_EQ(lines[6], std::string(79, ' ') + "\xC2\xA0");
  EXPECT_EQ(lines[7], " x");
  EXPECT_EQ(lines[24], "");
  EXPECT_EQ(lines[25], "\f");
  EXPECT_EQ(DumpScreenText(s).back(), '\n');
}

TEST(ScreenDump, AttrsAreTwoUpperHexDigitsPerCell) {
  Screen s;
  s.ClearRows(0, 24, 3);
  s.PutAttr(0x0E, 0, 0, 1);
  s.PutAttr(0x30, 0, 79, 1);
  s.PutAttr(0xAB, 24, 40, 1);
  const std::vector<std::string> lines = Lines(DumpScreenAttrs(s));
  ASSERT_EQ(lines.size(), 26u);
  // One cell, 78 untouched cells and the cell in column 79 make 80, at two digits each the 160
  // checked below.
  EXPECT_EQ(
      lines[0], "0E" + [] {
        std::string x;
        for (int i = 0; i < 78; ++i) x += "03";
        return x;
      }() + "30");
  for (int r = 0; r < 25; ++r) EXPECT_EQ(lines[r].size(), 160u) << r;
  // Column 40 starts at digit 2 * 40 = 80.
  EXPECT_EQ(lines[24].substr(80, 2), "AB");
  EXPECT_EQ(lines[25], "\f");
}

TEST(HeadlessConsole, FeedsKeysAndDumpsWhenTheProgramWaits) {
  std::ostringstream out;
  HeadlessConsole con = Console("a<screen><Enter><attrs>", out);
  Screen s;
  EXPECT_TRUE(con.KeyPressed());
  // Only keys are counted: the script has four items, but two are dump directives.
  EXPECT_EQ(con.keysLeft(), 2u);
  EXPECT_EQ(con.ReadKey(s), 'a');
  EXPECT_EQ(out.str(), "");
  s.PutText(3, 0, 0, "hello");
  EXPECT_EQ(con.ReadKey(s), 0x0101);  // the dump before Enter shows the screen of now
  EXPECT_EQ(out.str(), DumpScreenText(s));
  // The <attrs> still waiting is no key, so a program polling here sees nothing pressed.
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_EQ(con.keysLeft(), 0u);
  s.PutText(3, 1, 0, "bye");
  const std::string before = out.str();
  EXPECT_THROW(con.ReadKey(s), ScriptEnded);
  EXPECT_TRUE(con.ended());
  // The pending <attrs>, then the screen once more.
  EXPECT_EQ(out.str(), before + DumpScreenAttrs(s) + DumpScreenText(s));
  // Waiting again ends again without another screen.
  EXPECT_THROW(con.ReadKey(s), ScriptEnded);
  EXPECT_EQ(out.str(), before + DumpScreenAttrs(s) + DumpScreenText(s));
}

TEST(HeadlessConsole, KeyPressedTakesNothingAndBeepsAreCounted) {
  std::ostringstream out;
  HeadlessConsole con = Console("xy", out);
  Screen s;
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_TRUE(con.KeyPressed());
  EXPECT_EQ(con.ReadKey(s), 'x');
  con.Beep();
  con.Beep();
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_EQ(con.keysLeft(), 1u);
  EXPECT_FALSE(con.ended());
}

TEST(HeadlessConsole, AnEmptyScriptEndsAtTheFirstWait) {
  std::ostringstream out;
  HeadlessConsole con = Console("", out);
  Screen s;
  EXPECT_FALSE(con.KeyPressed());
  EXPECT_THROW(con.ReadKey(s), ScriptEnded);
  EXPECT_EQ(out.str(), DumpScreenText(s));
}

TEST(HeadlessConsole, EndOfProgramWritesTheLastScreenOnlyWhenNoKeyIsLeft) {
  Screen s;
  s.PutText(3, 0, 0, "start");
  {
    std::ostringstream out;
    HeadlessConsole con = Console("<Esc><attrs>", out);
    EXPECT_EQ(con.ReadKey(s), 0x0102);
    con.EndOfProgram(s);  // the directive left over, then the screen
    EXPECT_EQ(out.str(), DumpScreenAttrs(s) + DumpScreenText(s));
    EXPECT_TRUE(con.ended());
    con.EndOfProgram(s);  // once only
    EXPECT_EQ(out.str(), DumpScreenAttrs(s) + DumpScreenText(s));
  }
  {
    std::ostringstream out;
    // Two keys are still unread after the directive, so EndOfProgram writes nothing, not even the
    // <screen> that comes next, and the script does not count as ended.
    HeadlessConsole con = Console("<Esc><screen>ab", out);
    EXPECT_EQ(con.ReadKey(s), 0x0102);
    con.EndOfProgram(s);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(con.keysLeft(), 2u);
    EXPECT_FALSE(con.ended());
  }
}

}  // namespace
}  // namespace cv
