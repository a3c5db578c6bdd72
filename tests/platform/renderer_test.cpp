#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv {
namespace {

// A renderer that has drawn `screen` once, so that later renders are diffs.
struct Drawn {
  explicit Drawn(const Screen& s) : screen(s) { renderer.Render(screen); }
  Screen screen;
  Renderer renderer;
};

Screen Filled(uint8_t attribute) {
  Screen s;
  s.ClearRows(0, 24, attribute);
  return s;
}

TEST(Renderer, AttributesMapToTheSixteenAnsiColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const std::vector<Case> cases = {
      {0x03, "\x1b[36;40m"},   // cyan on black: ordinary text
      {0x06, "\x1b[33;40m"},   // brown on black: rules
      {0x0E, "\x1b[93;40m"},   // yellow (bright brown): messages
      {0x30, "\x1b[30;46m"},   // black on cyan: pictures
      {0x07, "\x1b[37;40m"},   // light grey
      {0x0F, "\x1b[97;40m"},   // white
      {0x01, "\x1b[34;40m"},   // blue
      {0x04, "\x1b[31;40m"},   // red
      {0x19, "\x1b[94;44m"},   // bright blue on blue
      {0x47, "\x1b[37;41m"},   // grey on red
      {0x70, "\x1b[30;47m"},   // black on grey
      {0xF0, "\x1b[30;107m"},  // bit 7: bright background, never blinking
      {0xC5, "\x1b[35;101m"},  // magenta on bright red
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attr));
    EXPECT_EQ(AttributeSgr(c.attr), c.sgr);
  }
}

TEST(Renderer, AnUnchangedScreenEmitsNothing) {
  Drawn d(Filled(3));
  EXPECT_EQ(d.renderer.Render(d.screen), "");
  EXPECT_EQ(d.renderer.Render(d.screen), "");
}

TEST(Renderer, OneChangedCellEmitsOneMoveAndTheCharacter) {
  Drawn d(Filled(3));
  d.screen.PutText(3, 2, 4, "x");
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[3;5Hx");
}

TEST(Renderer, AdjacentChangesNeedNoSecondMove) {
  Drawn d(Filled(3));
  d.screen.PutText(3, 10, 0, "ab");
  d.screen.PutText(3, 10, 5, "c");
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[11;1Hab\x1b[11;6Hc");
}

TEST(Renderer, ColourChangesOnlyWhenTheAttributeDiffers) {
  Drawn d(Filled(3));
  d.screen.PutText(14, 23, 0, "Hi");
  d.screen.PutText(14, 23, 3, "!");
  d.screen.PutText(6, 23, 4, "-");
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[24;1H\x1b[93;40mHi\x1b[24;4H!\x1b[33;40m-");
  // The pen is remembered: a yellow cell after the brown one switches back once.
  d.screen.PutText(14, 0, 0, "Y");
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[1;1H\x1b[93;40mY");
}

TEST(Renderer, Cp437CharactersAreSentAsUtf8) {
  Drawn d(Filled(6));
  const std::string box = {'\xC9', '\xCD', '\xBB', '\x11', '\xC4', '\xD9', '\x00', '\x7F'};
  d.screen.PutText(6, 1, 0, box);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[2;1H╔═╗◄─┘ ⌂");
}

TEST(Renderer, ChangingOnlyTheAttributeRedrawsTheCell) {
  Drawn d(Filled(3));
  d.screen.PutAttr(0x30, 5, 7, 1);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[6;8H\x1b[30;46m ");
}

TEST(Renderer, TheLastColumnLeavesTheCursorPlaceUnknown) {
  Drawn d(Filled(3));
  d.screen.PutText(3, 4, 79, "z");
  d.screen.PutText(3, 5, 0, "a");
  // After column 79 the renderer moves explicitly to the next row.
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[5;80Hz\x1b[6;1Ha");
}

TEST(Renderer, FirstRenderAndInvalidateRedrawEverything) {
  Screen s = Filled(3);
  s.PutText(14, 12, 30, "Corvanta");
  Renderer r;
  const std::string first = r.Render(s);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "starts by clearing";
  EXPECT_NE(first.find("\x1b[36;40m"), std::string::npos);
  EXPECT_NE(first.find("\x1b[93;40mCorvanta"), std::string::npos);
  EXPECT_EQ(r.Render(s), "");
  r.Invalidate();
  EXPECT_EQ(r.Render(s), first);
}

// The text of the output with every CSI sequence taken out.
std::string WithoutEscapes(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      continue;
    }
    text += out[i];
  }
  return text;
}

TEST(Renderer, AFullRedrawWritesEveryCellInOrder) {
  Screen s = Filled(7);
  std::string all;
  for (int row = 0; row < Screen::kRows; ++row) {
    const std::string line(80, static_cast<char>('A' + row));
    s.PutText(7, row, 0, line);
    all += line;
  }
  Renderer r;
  const std::string out = r.Render(s);
  EXPECT_EQ(WithoutEscapes(out), all);
  // Each row after the first starts with an explicit move: the wrap position is not trusted.
  EXPECT_NE(out.find("\x1b[2;1HB"), std::string::npos);
  EXPECT_NE(out.find("\x1b[25;1HY"), std::string::npos);
}

TEST(Renderer, CursorShapeVisibilityAndPosition) {
  Drawn d(Filled(3));  // starts hidden
  EXPECT_EQ(d.renderer.Render(d.screen), "");

  d.screen.SetCursor(24, 10);
  d.screen.SetCursorShape(CursorNormal);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[25;11H\x1b[?25h\x1b[3 q");

  d.screen.SetCursorShape(CursorBlock);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[1 q");

  d.screen.SetCursor(3, 0);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[4;1H");

  // A changed cell moves the terminal cursor; it is put back afterwards.
  d.screen.PutText(3, 3, 5, "q");
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[4;6Hq\x1b[4;1H");

  d.screen.SetCursorShape(CursorHidden);
  EXPECT_EQ(d.renderer.Render(d.screen), "\x1b[?25l");
  d.screen.SetCursor(0, 0);
  EXPECT_EQ(d.renderer.Render(d.screen), "") << "a hidden cursor is not moved";
}

TEST(Renderer, CursorShapesCanBeLeftOut) {
  Screen s = Filled(3);
  Renderer r(/*cursorShapes=*/false);
  r.Render(s);
  s.SetCursorShape(CursorBlock);
  EXPECT_EQ(r.Render(s), "\x1b[1;1H\x1b[?25h");
  s.SetCursorShape(CursorNormal);
  EXPECT_EQ(r.Render(s), "");
}

TEST(Renderer, AfterInvalidateTheCursorStateIsSentAgain) {
  Screen s = Filled(3);
  s.SetCursorShape(CursorNormal);
  s.SetCursor(2, 2);
  Renderer r;
  r.Render(s);
  r.Invalidate();
  const std::string again = r.Render(s);
  EXPECT_NE(again.find("\x1b[3;3H\x1b[?25h\x1b[3 q"), std::string::npos);
}

TEST(Renderer, EnlargeRequestWrapsToTheWindow) {
  const std::string wide = EnlargeRequest(79, 25);
  EXPECT_NE(wide.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(
      wide.find("\x1b[1;1HCorvanta needs a screen of 80 columns by 25 rows. Please enlarge"),
      std::string::npos);
  EXPECT_NE(wide.find("79 columns and 25 rows."), std::string::npos);

  // A narrow window: no line is longer than the window, words stay whole.
  const std::string narrow = EnlargeRequest(20, 10);
  size_t pos = 0;
  int lines = 0;
  while ((pos = narrow.find(";1H", pos)) != std::string::npos) {
    pos += 3;
    const size_t end = narrow.find('\x1b', pos);
    const std::string line = narrow.substr(pos, end == std::string::npos ? end : end - pos);
    EXPECT_LE(line.size(), 20u) << line;
    EXPECT_NE(line.front(), ' ');
    ++lines;
  }
  EXPECT_GE(lines, 4);
  EXPECT_NE(narrow.find("\x1b[1;1HCorvanta needs a"), std::string::npos);

  // Too few rows: only what fits; a degenerate size only clears.
  const std::string low = EnlargeRequest(20, 2);
  EXPECT_EQ(low.find("\x1b[3;1H"), std::string::npos);
  EXPECT_EQ(EnlargeRequest(0, 0), "\x1b[0m\x1b[?25l\x1b[H\x1b[2J");
  // Words longer than the window are cut, not lost.
  EXPECT_NE(EnlargeRequest(3, 40).find("Cor"), std::string::npos);
}

}  // namespace
}  // namespace cv
