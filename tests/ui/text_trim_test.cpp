/*
 * Checks that trimming works in place on the left, the right or both ends and leaves blanks inside
 * the text alone.
 */
#include "ui/text_trim.h"

#include <gtest/gtest.h>

#include <vector>

namespace cv::test {
namespace {

TEST(TrimTest, RemovesBlanksOnTheAskedSides) {
  struct Case {
    std::string in, left, right, both;
  };
  const std::vector<Case> cases = {
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"  ab c  ", "ab c  ", "  ab c", "ab c"},
      {"abc", "abc", "abc", "abc"},
  };
  for (const auto& c : cases) {
    std::string l = c.in, r = c.in, b = c.in;
    TrimLeft(80, l);
    TrimRight(80, r);
    TrimBlanks(80, b);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(b, c.both);
  }
  std::string cut = "abcdef  ";
  // The number caps the length: with 4, six letters become "abcd".
  TrimRight(4, cut);
  EXPECT_EQ(cut, "abcd");
}

}  // namespace
}  // namespace cv::test
