// The term walk of GroupScan (WalkMemberGroups) against the token-by-token walk (Next and
// SkipGroup) it replaces in the index search: the same entries for every way of taking,
// skipping and stopping, over a group that crosses many pages and holds every token form,
// on changed pages and on clean ones walked through their columns.
#include "store/group_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

class GroupScanTest : public StoreTest {
 protected:
  // (9)(term)(member) for 600 terms of 1 to 3 members, with entries among the terms, a
  // group nested inside some terms, short entries (one-byte keys with a value) and the
  // empty-key entry of groups made as (k)().
  GroupScanTest() {
    for (int i = 0; i < 600; ++i) {
      const std::string term = K({9}) + KS({"t" + std::to_string(1000 + i)});
      if (i % 50 == 7) {
        s().StorePutEmpty(1, term + '\0');
        continue;  // a term without members
      }
      if (i % 50 == 33) s().StorePutEmpty(1, term + '\0');  // the empty-key entry, then members
      for (int m = 0; m <= i % 3; ++m)
        s().StorePutEmpty(1, term + KS({"r" + std::to_string(i * 3 + m)}));
      if (i % 11 == 0) s().StorePut(1, term + K({5}), "short");
      if (i % 13 == 0) s().StorePutEmpty(1, term + KS({"zz", "deep"}));
      if (i % 17 == 0)
        s().StorePut(1, K({9}) + KS({"t" + std::to_string(1000 + i) + "+"}), "v");
    }
  }

  using Decide = GroupStep (*)(std::string_view term);

  // What the search did before: Next over the member groups, SkipGroup for the skipped
  // ones and for groups nested in a taken one.
  std::vector<std::string> ByTokens(Decide decide) {
    std::vector<std::string> out;
    const int slot = s().OpenSubtree(1, K({9}));
    {
      GroupScan scan(s(), slot);
      ScanToken t;
      while (scan.Next(t)) {
        if (t.kind != ScanKind::Open) continue;
        const GroupStep step = decide(t.key);
        if (step == GroupStep::Stop) break;
        if (step == GroupStep::Skip) {
          scan.SkipGroup();
          continue;
        }
        while (scan.Next(t)) {
          if (t.kind == ScanKind::End && t.depth == 0) break;
          if (t.kind == ScanKind::Open) scan.SkipGroup();
          if (t.kind == ScanKind::Entry) out.emplace_back(t.key);
        }
      }
    }
    s().CloseSlot(slot);
    return out;
  }

  std::vector<std::string> ByWalk(Decide decide) {
    std::vector<std::string> out;
    const int slot = s().OpenSubtree(1, K({9}));
    {
      GroupScan scan(s(), slot);
      scan.WalkMemberGroups(decide,
                            [&out](const EntryKey& key) { out.emplace_back(key.bytes); });
    }
    s().CloseSlot(slot);
    return out;
  }

  // Whether the page the walk of (9) starts on has its column now.
  bool FirstPageHasColumn() {
    const int slot = s().OpenSubtree(1, K({9}));
    const PageRef page = s().cache().GetPage(*s().FileOf(slot), s().CursorOf(slot).page);
    s().CloseSlot(slot);
    return page.buffer()->column != nullptr;
  }
};

struct DecideCase {
  const char* what;
  GroupStep (*decide)(std::string_view term);
};

const DecideCase kDecideCases[] = {
    {"every term", [](std::string_view) { return GroupStep::Take; }},
    {"none", [](std::string_view) { return GroupStep::Skip; }},
    {"stop at once", [](std::string_view) { return GroupStep::Stop; }},
    {"from a term on",
     [](std::string_view t) { return t >= "t1300" ? GroupStep::Take : GroupStep::Skip; }},
    {"up to a term",
     [](std::string_view t) { return t <= "t1250" ? GroupStep::Take : GroupStep::Stop; }},
    {"every other",
     [](std::string_view t) { return (t.back() & 1) ? GroupStep::Take : GroupStep::Skip; }},
    {"a range",
     [](std::string_view t) {
       return t < "t1100" ? GroupStep::Skip : t <= "t1499" ? GroupStep::Take : GroupStep::Stop;
     }},
};

TEST_F(GroupScanTest, TermWalkTakesWhatTheTokenWalkTakes) {
  for (const auto& c : kDecideCases) EXPECT_EQ(ByWalk(c.decide), ByTokens(c.decide)) << c.what;
  // Every member of every term, more bytes than many pages hold.
  EXPECT_GT(ByWalk([](std::string_view) { return GroupStep::Take; }).size(), 1000u);
}

TEST_F(GroupScanTest, TermWalkEndsWithTheGroupItStartedIn) {
  // Keys after the walked group are not read.
  s().StorePutEmpty(1, K({10}) + KS({"t9999", "after"}));
  const auto all = ByWalk([](std::string_view) { return GroupStep::Take; });
  ASSERT_FALSE(all.empty());
  EXPECT_NE(all.back(), "after");
  EXPECT_EQ(all, ByTokens([](std::string_view) { return GroupStep::Take; }));
}

TEST_F(GroupScanTest, WalksThroughPageColumnsTakeWhatTheTokenWalkTakes) {
  s().FlushStore();  // clean pages: a page walked again is walked through its column
  const auto compare = [this](const char* when) {
    for (const auto& c : kDecideCases) {
      const auto byTokens = ByTokens(c.decide);
      for (int walk = 0; walk < 3; ++walk)
        EXPECT_EQ(ByWalk(c.decide), byTokens) << c.what << ", " << when << ", walk " << walk;
    }
  };
  compare("clean");
  EXPECT_TRUE(FirstPageHasColumn());
  // One-entry groups change: one gets a second member, one loses its member, one is new.
  s().StorePutEmpty(1, K({9}) + KS({"t1003", "r-new"}));
  s().StoreDelete(1, K({9}) + KS({"t1006", "r18"}));
  s().StorePutEmpty(1, K({9}) + KS({"t1003+", "r-between"}));
  EXPECT_FALSE(FirstPageHasColumn()) << "a changed page keeps no column";
  compare("changed");
  s().FlushStore();
  compare("changed, then clean");
}

}  // namespace
}  // namespace cv::test
