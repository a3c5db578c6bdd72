// CollationKey byte for byte: the fold table with its expansions, the byte 1 at the end and
// the cut to 255.
#include "values/collation_key.h"

#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

std::string Folded(std::string text) {
  CollationKey(text);
  return text;
}

TEST(CollationKey, FoldsByTheTable) {
  struct Case {
    std::string text;  // the caller's text with the appended character
    std::string folded;
  };
  const Case cases[] = {
      {"M\x81llerx", "Mueller\x01"},  // ü expands
      {"\x99x", "O\x01"},             // Ö does not
      {"\x9Ax", "U\x01"},             // nor does Ü
      {"\x84\x8E\x91\x92\x94x", "aeAeaeAeoe\x01"},
      {"Stra\xE1"
       "ex",
       "StraSse\x01"},  // ß
      {"\x80\x87\x82\x88\x89\x8A\x90x", "CceeeeE\x01"},
      {"\x83\x85\x86\xA0\xA6\x8Fx", "aaaaaA\x01"},
      {"\x8B\x8C\x8D\xA1\x93\x95\xA2\xA7x", "iiiioooo\x01"},
      {"\x96\x97\xA3\x98\xA4\xA5x", "uuuynN\x01"},
      {"a\x01\xC4\xFFz", "a\x01\xC4\xFF\x01"},  // codes outside the table stay
      {"x", "\x01"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Folded(c.text)), Hex(c.folded)) << Hex(c.text);
}

TEST(CollationKey, ResultIsCutTo255WithTheLastByteOne) {
  const std::string folded = Folded(std::string(200, '\x84') + "x");  // 400 characters
  ASSERT_EQ(folded.size(), kMaxCollationLength);
  EXPECT_EQ(folded.substr(0, 4), "aeae");
  EXPECT_EQ(folded.back(), '\x01');
}

}  // namespace
}  // namespace cv::test
