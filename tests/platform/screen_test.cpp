#include "platform/screen.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

TEST(Screen, WritesAreClippedToTheScreen) {
  Screen s;
  s.PutText(3, 0, 78, "abcd");
  EXPECT_EQ(s.At(0, 78).ch, 'a');
  EXPECT_EQ(s.At(0, 79).ch, 'b');
  s.PutText(3, 30, 0, "x");  // a row that does not exist: nothing happens
  s.PutText(3, 1, -2, "xyz");
  EXPECT_EQ(s.At(1, 0).ch, 'z');
}

TEST(Screen, ClippedWritesUseLayoutCoordinates) {
  Screen s;
  s.layoutScrollRow = 0;
  s.layoutScrollCol = 0;
  // Layout row 1 is screen row 2, layout column 1 is screen column 0.
  s.PutTextClipped(3, 1, 1, "ab");
  EXPECT_EQ(s.At(2, 0).ch, 'a');
  // Layout rows that map to screen rows 1 or 23 draw nothing.
  s.PutTextClipped(5, 0, 1, "q");
  s.PutTextClipped(5, 22, 1, "q");
  EXPECT_EQ(s.At(1, 0).ch, ' ');
  EXPECT_EQ(s.At(23, 0).ch, ' ');
  // A run starting left of column 0 loses its leading cells.
  s.PutTextClipped(3, 3, -1, "abc");
  EXPECT_EQ(s.At(4, 0).ch, 'c');
}

TEST(Screen, InvertRectInvertsInsideAndRestoresOutside) {
  Screen s;
  s.ClearRows(0, 24, 3);
  s.InvertRect(5, 10, 3, 8);  // corners are swapped
  EXPECT_EQ(s.At(4, 9).attr, 0x30);
  EXPECT_EQ(s.At(4, 11).attr, 3);
  s.InvertRect(10, 10, 10, 10);
  EXPECT_EQ(s.At(4, 9).attr, 3);
  EXPECT_EQ(s.At(10, 10).attr, 0x30);
  s.PutAttr(14, 12, 0, 1);
  s.InvertRect(12, 0, 12, 0);
  EXPECT_EQ(s.At(12, 0).attr, 0xE8);  // bright foreground keeps bit 3
}

TEST(Screen, ScrollAndSaveRestore) {
  Screen s;
  s.ClearRows(0, 24, 3);
  s.PutText(3, 2, 0, "row2");
  s.PutText(3, 3, 0, "row3");
  ScreenRect saved;
  s.SaveRect(saved, 2, 0, 3, 79);
  s.ScrollUp(1, 2, 0, 3, 79, 6);
  EXPECT_EQ(s.RowText(2).substr(0, 4), "row3");
  EXPECT_EQ(s.At(3, 0).attr, 6);
  s.ScrollDown(0, 2, 0, 3, 79, 3);  // 0 lines blanks the window
  EXPECT_EQ(s.RowText(2).substr(0, 4), "    ");
  s.RestoreRect(saved);
  EXPECT_EQ(s.RowText(2).substr(0, 4), "row2");
  EXPECT_EQ(s.RowText(3).substr(0, 4), "row3");
}

}  // namespace
}  // namespace cv
