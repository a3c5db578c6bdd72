// The records of CVRUN.HLP byte for byte: 21 lines of 60 characters and CR LF, topics at
// their offsets with blank records between them, and the texts that do not fit refused.
#include "store/help_file.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

TEST(HelpFileTest, ARecordIsTwentyOneLinesOfSixtyCharactersAndALineEnd) {
  std::string error;
  const std::string record = HelpTopicRecord({"Browse", "", std::string(60, 'x')}, error);
  EXPECT_EQ(error, "");
  // 21 lines of 60 characters plus CR LF make 21 * 62 = 1302 bytes, so line n, counted from 0,
  // starts at n * 62.
  ASSERT_EQ(record.size(), 1302u);
  EXPECT_EQ(record.substr(0, 62), "Browse" + std::string(54, ' ') + "\r\n");
  EXPECT_EQ(record.substr(62, 62), std::string(60, ' ') + "\r\n");
  EXPECT_EQ(record.substr(124, 62), std::string(60, 'x') + "\r\n");
  // The last line starts at 20 * 62 = 1240; with no length given, substr runs to the end, so
  // nothing may follow its CR LF.
  EXPECT_EQ(record.substr(1240), std::string(60, ' ') + "\r\n");
}

TEST(HelpFileTest, ATextThatDoesNotFitIsRefused) {
  struct Case {
    std::vector<std::string> lines;
    std::string error;
  };
  // Each case is one past a limit: 22 lines, then 61 characters, with the line number in the
  // message counted from 1.
  const Case cases[] = {
      {std::vector<std::string>(22, "a"), "22 lines; a topic holds 21"},
      {{"a", std::string(61, 'b')}, "line 2 has 61 characters; a line holds 60"},
  };
  for (const Case& c : cases) {
    std::string error;
    // A refusal returns an empty string, which HelpFileBytes takes as a blank topic, so the error
    // text tells the two apart.
    EXPECT_EQ(HelpTopicRecord(c.lines, error), "");
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // Both limits at once, 21 lines of 60 characters, still fit.
  EXPECT_EQ(HelpTopicRecord(std::vector<std::string>(21, std::string(60, 'c')), error).size(),
            1302u);
}

TEST(HelpFileTest, TopicsStandAtTheirOffsetsWithBlankRecordsBetween) {
  std::string error;
  const std::string three = HelpTopicRecord({"three"}, error);
  const std::string bytes = HelpFileBytes({HelpTopicRecord({"one"}, error), "", three});
  ASSERT_EQ(bytes.size(), 3u * 1302u);
  EXPECT_EQ(bytes.substr(0, 3), "one");
  // Topics count from 1: the empty second element becomes a full record of spaces, keeping topic 3
  // at 2 * 1302 = 2604.
  EXPECT_EQ(bytes.substr(HelpTopicOffset(2), 1302), HelpTopicRecord({}, error));
  EXPECT_EQ(bytes.substr(HelpTopicOffset(3)), three);
}

}  // namespace
}  // namespace cv
