// The packed records of a definition give back what was put: field numbers and lengths of
// every size their encoding has, and records past the first block of bytes.
#include "definition/record_list.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

// The record with no values must come back too. Field numbers and lengths 127 and 128 sit on
// either side of a power of two, and the ordinal of 1 << 40 does not fit in 32 bits. The value
// with a zero byte needs its explicit length of 2, or the string would end before that byte.
TEST(RecordList, GivesBackEveryRecordAsPut) {
  const std::vector<RecordDecl> put = {
      {1, {}},
      {2, {{0, "a"}, {1, std::string(127, 'b')}, {127, std::string(128, 'c')}}},
      {300, {{128, std::string(300, 'd')}, {70000, "e"}}},
      {uint64_t(1) << 40, {{5, std::string("\0\xFF", 2)}}},
  };
  RecordList list;
  for (const RecordDecl& r : put) list.push_back(r);
  ASSERT_EQ(list.size(), put.size());
  size_t i = 0;
  for (const RecordDecl& got : list) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got.ordinal, put[i].ordinal);
    // Stops here on a mismatch, because the loop below indexes put by the count that came back.
    ASSERT_EQ(got.values.size(), put[i].values.size());
    for (size_t v = 0; v < got.values.size(); ++v) {
      EXPECT_EQ(got.values[v].field, put[i].values[v].field);
      EXPECT_EQ(got.values[v].value, put[i].values[v].value);
    }
    ++i;
  }
  // Catches an iteration that ends early, which the checks inside the loop would not notice.
  EXPECT_EQ(i, put.size());
}

TEST(RecordList, FindsAFieldsValueOrTellsThereIsNone) {
  RecordList list;
  list.push_back({1, {{2, "two"}, {200, "far"}}});
  struct Case {
    uint32_t field;
    bool found;
    std::string value;
  } cases[] = {
      {0, false, ""}, {2, true, "two"}, {3, false, ""}, {200, true, "far"}, {201, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string_view value;
    EXPECT_EQ(list.FindValue(0, c.field, value), c.found);
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(RecordList, KeepsRecordsThatFillSeveralBlocks) {
  RecordList list;
  const std::string big(250, 'x');
  const size_t count = 12000;  // about 3 MB of values
  for (size_t r = 0; r < count; ++r)
    list.push_back({r + 1, {{0, big}, {1, std::to_string(r)}}});
  ASSERT_EQ(list.size(), count);
  // About 1.01 million value bytes come before record 4000 and 1.07 million before record 4200, so
  // these two lie on either side of 1 MiB.
  for (size_t r : {size_t(0), size_t(4000), size_t(4200), count - 1}) {
    SCOPED_TRACE(r);
    const RecordDecl got = list[r];
    EXPECT_EQ(got.ordinal, r + 1);
    ASSERT_EQ(got.values.size(), 2u);
    EXPECT_EQ(got.values[0].value, big);
    EXPECT_EQ(got.values[1].value, std::to_string(r));
  }
}

}  // namespace
}  // namespace cv
