// The field clipboard (18)(5): made afresh on each copy, the rest of (18) left alone.
#include "database/field_clipboard.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

TEST(FieldClipboard, CopyMakesTheClipboardAfresh) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  s.StorePut(1, K({18, 4, 1}), "layout work");
  s.StorePut(1, K({18, 5, 9}), "an old line");
  CopyToFieldClipboard(s, 1, "ash");
  std::string v;
  EXPECT_TRUE(s.StoreGet(1, K({18, 5, 5}), v));
  EXPECT_EQ(v, "ash");
  EXPECT_FALSE(s.StoreHas(1, K({18, 5, 9})));
  EXPECT_TRUE(s.StoreGet(1, K({18, 4, 1}), v));
  EXPECT_EQ(v, "layout work");
  EXPECT_EQ(s.poolCount(), 0);  // the slots it lent are given back
}

TEST(FieldClipboard, MakesTheWorkAreaAndCutsLongTexts) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  CopyToFieldClipboard(s, 1, std::string(300, 'x'));
  std::string v;
  EXPECT_TRUE(s.StoreGet(1, K({18, 5, 5}), v));
  EXPECT_EQ(v, std::string(255, 'x'));
}

}  // namespace
}  // namespace cv::test
