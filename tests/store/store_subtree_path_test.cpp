// Sub-tree slots made from keys of several components stand for the named group, not for
// its last component at the top of the file.
#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace cv {
namespace {

using test::G;
using test::K;

// Each case reaches a slot on the group (5)(1)(2) by another route, and the loop then runs the
// same checks on it: a put of (3) through the slot must be found at (5)(1)(2)(3) through slot 1.
TEST(StoreSubtreePath, SlotsOnNestedGroupsPutInsideThem) {
  struct Case {
    const char* how;
    std::function<int(Store&)> open;
  };
  const std::vector<Case> cases = {
      {"CreateSubtree",
       [](Store& s) {
         return s.CreateSubtree(1, G({5, 1, 2}));
       }},
      {"OpenSubtree",
       [](Store& s) {
         s.StorePutEmpty(1, G({5, 1, 2}));
         return s.OpenSubtree(1, K({5, 1, 2}));
       }},
      {"OpenCurrentSubtree",
       [](Store& s) {
         s.StorePutEmpty(1, G({5, 1, 2}));
         std::string v;
         EXPECT_TRUE(s.StoreGet(1, K({5, 1, 2}), v));
         return s.OpenCurrentSubtree(1);
       }},
      {"OpenCurrentSubtree after a get in a sub-tree slot",
       [](Store& s) {
         s.StorePutEmpty(1, G({5, 1, 2}));
         // Keys given to on51 are relative to (5)(1), so the get of (2) stands on (5)(1)(2). The
         // slot opened from there has to carry all three components.
         const int on51 = s.OpenSubtree(1, K({5, 1}));
         std::string v;
         EXPECT_TRUE(s.StoreGet(on51, K({2}), v));
         return s.OpenCurrentSubtree(on51);
       }},
      {"OpenCurrentSubtree after a step in a sub-tree slot",
       [](Store& s) {
         s.StorePutEmpty(1, G({5, 1, 1}));
         s.StorePutEmpty(1, G({5, 1, 2}));
         const int on51 = s.OpenSubtree(1, K({5, 1}));
         std::string key, v;
         EXPECT_TRUE(s.StoreGet(on51, K({1}), v));
         // The get stands on (1) and the step moves to (2), so here the current key was set by a
         // walk, not by a key the caller passed.
         EXPECT_TRUE(s.StoreNext(on51, key, v));
         return s.OpenCurrentSubtree(on51);
       }},
      {"OpenSubtreeAtInto",
       [](Store& s) {
         s.StorePut(1, K({5, 1, 2, 7}), "v");
         const int n = s.AllocSlot();
         EXPECT_TRUE(s.OpenSubtreeAtInto(1, K({5, 1, 2}), K({7}), n));
         return n;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A new world for each case, so that keys put by one route cannot satisfy the checks of the
    // next.
    test::StoreWorld w;
    w.Create();
    Store& s = *w.store;
    const int g = c.open(s);
    ASSERT_GE(g, 0);
    s.StorePut(g, K({3}), "x");
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, K({5, 1, 2, 3}), v));
    EXPECT_EQ(v, "x");
    // (2)(3) is where the put would land if the slot kept only the last component of its group.
    EXPECT_FALSE(s.StoreHas(1, K({2, 3})));
    EXPECT_FALSE(s.StoreHas(1, K({2})));
    s.CloseSlot(g);
  }
}

// OpenSubtreeAtInto stands at the member: a walk goes on after it. A member that is not
// there opens nothing and is no error in the file.
TEST(StoreSubtreePath, OpenedAtAMemberTheWalkGoesOnAfterIt) {
  test::StoreWorld w;
  w.Create();
  Store& s = *w.store;
  for (int m : {1, 3, 5}) s.StorePut(1, K({8, 2, m}), "x");
  const int n = s.AllocSlot();
  ASSERT_TRUE(s.OpenSubtreeAtInto(1, K({8, 2}), K({3}), n));
  EXPECT_EQ(s.PathOf(n), K({8, 2}));
  std::string key, value;
  ASSERT_TRUE(s.StoreNext(n, key, value));
  EXPECT_EQ(key, K({5}));
  // The first step back goes from (5) to (3), the second from (3) to (1); only the second key is
  // checked.
  ASSERT_TRUE(s.StorePrev(n, key, value));
  ASSERT_TRUE(s.StorePrev(n, key, value));
  EXPECT_EQ(key, K({1}));
  const int other = s.AllocSlot();
  EXPECT_FALSE(s.OpenSubtreeAtInto(1, K({8, 2}), K({4}), other));
  EXPECT_FALSE(s.IsOpen(other));
  EXPECT_EQ(w.events.errorsInFile, 0);
}

}  // namespace
}  // namespace cv
