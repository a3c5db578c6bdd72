// Page splits, context headers, separators and root growth, at the byte level.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>

#include "store/page_format.h"
#include "store/store_check.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

class StoreSplit : public StoreTest {
 protected:
  std::string Page(int n) {
    s().FlushStore();
    return w_.DiskPage(n);
  }
  static int Word(const std::string& p, int off) {
    return static_cast<uint8_t>(p[off]) | (static_cast<uint8_t>(p[off + 1]) << 8);
  }
  static std::string Tokens(const std::string& p) { return p.substr(10, Word(p, 8)); }
  void ExpectSound() {
    s().FlushStore();
    const auto problems = CheckStoreImage(w_.DiskImage());
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
};

TEST_F(StoreSplit, FirstLeafSplitPostsASeparator) {
  // Four entries of 102 bytes fill page 2 up to 424; the fifth splits it at the end.
  for (int i = 1; i <= 5; ++i) s().StorePut(1, K({i}), std::string(100, 'a' + i));
  const std::string p2 = Page(2);
  const std::string p3 = Page(3);
  EXPECT_EQ(Word(p2, 8), 423);  // the stamp and four entries
  EXPECT_EQ(Word(p2, 4), 3);
  EXPECT_EQ(Word(p3, 0), 0);
  EXPECT_EQ(Word(p3, 2), 2);
  EXPECT_EQ(Word(p3, 4), 0);
  EXPECT_EQ(Word(p3, 6), 1);  // starts at the top level: no context header
  EXPECT_EQ(Hex(Tokens(p3).substr(0, 2)), "45 64");
  EXPECT_EQ(static_cast<uint8_t>(Tokens(p3).back()), 0xC0);
  // The root: the empty-key entry for page 2, then (5) for page 3, then the group end.
  const std::string p1 = Page(1);
  EXPECT_EQ(Word(p1, 0), 1);
  EXPECT_EQ(Word(p1, 4), 3);  // page count
  EXPECT_EQ(Hex(Tokens(p1)), "00 02 02 00 45 02 03 00 C0");
  ExpectSound();
}

TEST_F(StoreSplit, ContextHeaderOfAPageInsideTwoGroups) {
  for (int i = 0; i < 20; ++i)
    s().StorePut(1, KS({"a", "b", std::string(1, 'k' + i)}), std::string(120, 'v'));
  s().FlushStore();
  const std::string disk = w_.Disk();
  int found = 0;
  for (size_t n = 3; n * 512 <= disk.size(); ++n) {
    const std::string p = disk.substr((n - 1) * 512, 512);
    if (Word(p, 0) != 0) continue;
    EXPECT_EQ(Hex(p.substr(10, 4)), "C1 61 C1 62") << "page " << n;
    EXPECT_EQ(Word(p, 6), 5) << "page " << n;
    ++found;
  }
  EXPECT_GE(found, 3);
  ExpectSound();
}

TEST_F(StoreSplit, SeparatorsForGroupOpeningsAndGroupEnds) {
  // Page boundaries that fall on a group opening or a group end are named (k)(00) and
  // (k)(FF FF) in the level above.
  for (int g = 1; g <= 12; ++g)
    for (int i = 0; i < 3; ++i) s().StorePut(1, K({g, i}), std::string(70 + g * 3, 'x'));
  ExpectSound();
  const std::string root = Tokens(Page(1));
  // Some separator is a group opening's, some a group end's, or entries: whatever the split
  // points, the checker agrees with every separator; and all keys read back.
  for (int g = 1; g <= 12; ++g)
    for (int i = 0; i < 3; ++i) {
      std::string v;
      ASSERT_TRUE(s().StoreGet(1, K({g, i}), v));
      EXPECT_EQ(v.size(), static_cast<size_t>(70 + g * 3));
    }
  EXPECT_GT(root.size(), 9u);
}

TEST_F(StoreSplit, RootGrowthKeepsPageOneAsTheRoot) {
  // Long keys make long separators: the root fills after a few leaves.
  auto key = [](int i) { return KS({std::string(60, static_cast<char>('A' + i))}); };
  int n = 0;
  for (; n < 40; ++n) {
    s().StorePut(1, key(n), std::string(150, 'v'));
    if (Word(Page(1), 0) == 2) break;
  }
  ASSERT_LT(n, 40) << "the root never split";
  const std::string p1 = Page(1);
  const std::string toks = Tokens(p1);
  // 00 02 <n>: the page that took the old root's content ...
  ASSERT_EQ(Hex(toks.substr(0, 2)), "00 02");
  const int moved = Word(toks, 2);
  const std::string old = Page(moved);
  EXPECT_EQ(Word(old, 0), 1);
  EXPECT_EQ(Word(old, 2), 0);  // the first page of level 1
  const int split = Word(old, 4);
  ASSERT_NE(split, 0);
  // ... then the separator of the page split off from it, then the final group end.
  const std::string sep = Page(split);
  const std::string first = Tokens(sep).substr(0, 61);  // its first own token's key
  std::string entry;
  entry += '\x3c';
  entry += first.substr(1, 60);
  entry += '\x02';
  entry += static_cast<char>(split & 0xFF);
  entry += static_cast<char>(split >> 8);
  EXPECT_EQ(Hex(toks.substr(4)), Hex(entry + "\xC0"));
  EXPECT_EQ(Word(p1, 6), 1);
  ExpectSound();
  for (int i = 0; i <= n; ++i) EXPECT_TRUE(s().StoreHas(1, key(i)));
}

TEST_F(StoreSplit, DeletingAGroupAcrossPagesFreesThem) {
  s().StorePut(1, K({1}), "before");
  for (int i = 0; i < 60; ++i) s().StorePut(1, K({2, i}), std::string(90, 'g'));
  s().StorePut(1, K({3}), "after");
  const int pages = Word(Page(1), 4);
  s().StoreDelete(1, G({2}));
  ExpectSound();
  // The pages given back are on the free list, and the next puts reuse them.
  int freeCount = 0;
  for (int p = Word(Page(1), 2); p != 0 && freeCount < 100; p = Word(Page(p), 2)) ++freeCount;
  EXPECT_GE(freeCount, 8);
  for (int i = 0; i < 60; ++i) s().StorePut(1, K({2, i}), std::string(90, 'h'));
  // Pages come from the free list first: the file grows only when the list is used up.
  EXPECT_LE(Word(Page(1), 4), pages + 1);
  if (Word(Page(1), 4) > pages) {
    EXPECT_EQ(Word(Page(1), 2), 0);
  }
  ExpectSound();
  std::string v;
  EXPECT_TRUE(s().StoreGet(1, K({1}), v));
  EXPECT_TRUE(s().StoreGet(1, K({3}), v));
  EXPECT_EQ(v, "after");
}

TEST_F(StoreSplit, ReplacingASeparatorKeyKeepsTheIndexSound) {
  for (int i = 0; i < 40; ++i) s().StorePut(1, K({i}), std::string(100, 'a'));
  // Every key that starts a page is also in the root; put new lengths on all of them.
  for (int i = 0; i < 40; ++i) s().StorePut(1, K({i}), std::string(100 + i % 3, 'b'));
  ExpectSound();
  for (int i = 0; i < 40; ++i) {
    std::string v;
    ASSERT_TRUE(s().StoreGet(1, K({i}), v));
    EXPECT_EQ(v, std::string(100 + i % 3, 'b'));
  }
}

void ExpectSoundAt(StoreWorld& w, uint32_t op) {
  w.store->FlushStore();
  const auto problems = CheckStoreImage(w.DiskImage());
  EXPECT_TRUE(problems.empty()) << "after record " << op << ": " << problems.front();
}

// Records of four fields come and go: a level-1 page comes to hold only the name of a leaf
// that starts with a record's group end, before a full page that starts with that group
// end too. The two cannot merge; the later one hands its group end to the earlier and is
// named by what follows, so that both stay named (checked after every record).
TEST(StoreTwins, NeighboursWithOneNameThatDoNotFitTogetherAreToldApart) {
  StoreWorld w(16);
  w.Create();
  Store& s = *w.store;
  auto id = [](uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06u", n);
    return std::string(buf);
  };
  auto value = [&](uint32_t n, uint32_t version, int k) {
    const size_t len = 20 + (n * 7 + version * 3 + static_cast<uint32_t>(k) * 11) % 160;
    const std::string unit =
        id(n) + ":" + std::to_string(version) + ":" + std::to_string(k) + ";";
    std::string v;
    while (v.size() < len) v += unit;
    v.resize(len);
    return v;
  };
  s.StorePut(1, KS({"r"}) + '\0', "");
  std::map<uint32_t, uint32_t> records;  // id -> version
  uint32_t nextId = 1;
  for (uint32_t op = 0; op < 400; ++op) {
    std::mt19937 rnd(op * 2654435761u + 17u);
    const unsigned kind = rnd() % 10;
    uint32_t n;
    if (records.empty() || kind < 6) {
      n = nextId++;
      s.StorePut(1, KS({"r", id(n)}) + '\0', "");
    } else {
      auto it = records.begin();
      std::advance(it, rnd() % records.size());
      n = it->first;
      if (kind >= 8) {
        s.StoreDelete(1, KS({"r", id(n)}));
        records.erase(it);
        ExpectSoundAt(w, op);
        continue;
      }
    }
    records[n] = op;
    for (int k = 1; k <= 4; ++k)
      s.StorePut(1, KS({"r", id(n), "f" + std::to_string(k)}), value(n, op, k));
    ExpectSoundAt(w, op);
    if (::testing::Test::HasFailure()) return;
  }
  std::string v;
  for (const auto& [n, version] : records)
    for (int k = 1; k <= 4; ++k) {
      ASSERT_TRUE(s.StoreGet(1, KS({"r", id(n), "f" + std::to_string(k)}), v)) << n;
      EXPECT_EQ(v, value(n, version, k));
    }
}

}  // namespace
}  // namespace cv::test
