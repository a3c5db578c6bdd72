// The browse contexts Zoom saves in the base file under (10)(11)(level): their bytes, bad
// bytes read as no context, and the group going once its last level is deleted.
#include "database/browse_contexts.h"

#include <gtest/gtest.h>

#include <string>

#include "database/records_fixture.h"
#include "store/page_format.h"

namespace cv::test {
namespace {

BrowseContext Sample() {
  BrowseContext c;
  c.db = 1;
  c.screenMode = 3;
  c.foundSet = true;
  c.sorted = true;
  c.layout = 2;
  c.cursorRow = 300;
  c.cursorCol = 10;
  c.scrollRow = 280;
  c.record = KS({"\x80\x81"});
  return c;
}

TEST(BrowseContexts, StoredBytesAndBadOnes) {
  const std::string bytes = EncodeBrowseContext(Sample());
  EXPECT_EQ(Hex(bytes), "01 03 03 02 2C 01 0A 00 18 01 00 00 03 02 80 81");
  BrowseContext back;
  ASSERT_TRUE(DecodeBrowseContext(bytes, back));
  EXPECT_EQ(back, Sample());
  for (const std::string& bad : {bytes.substr(0, 12), bytes.substr(0, 15), bytes + '\0',
                                 bytes.substr(0, 12) + '\x0B' + std::string(11, '\x01')})
    EXPECT_FALSE(DecodeBrowseContext(bad, back)) << Hex(bad);
}

class BrowseContextStore : public DatabaseTest {};

TEST_F(BrowseContextStore, LevelsAreKeyedLowByteFirstAndTheGroupGoesWithTheLast) {
  PutBrowseContext(s(), 1, 1, Sample());
  BrowseContext second = Sample();
  second.db = 22;
  PutBrowseContext(s(), 1, 258, second);
  EXPECT_EQ(Keys(K({10, 11})),
            (std::vector<std::string>{KS({std::string("\x01\x00", 2)}), KS({"\x02\x01"})}));
  BrowseContext back;
  ASSERT_TRUE(ReadBrowseContext(s(), 1, 258, back));
  EXPECT_EQ(back, second);
  DeleteBrowseContext(s(), 1, 258);
  EXPECT_FALSE(ReadBrowseContext(s(), 1, 258, back));
  EXPECT_TRUE(s().StoreHas(1, K({10, 11})));
  DeleteBrowseContext(s(), 1, 1);
  EXPECT_FALSE(s().StoreHas(1, K({10, 11})));
  // A level holding bytes that do not decode reads as none.
  s().StorePut(1, BrowseContextKey(3), "\x01");
  EXPECT_FALSE(ReadBrowseContext(s(), 1, 3, back));
}

}  // namespace
}  // namespace cv::test
