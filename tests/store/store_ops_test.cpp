// Store operations one by one: puts, gets and deletes of entries and groups, walks with
// StoreNext/StorePrev (also across pages), slots that keep their place while other slots
// change the file, the slot pool, the busy mark and misuse.
#include <gtest/gtest.h>

#include <vector>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

class StoreOps : public StoreTest {
 protected:
  std::string Get(std::string_view key, ValueKind* kind = nullptr, int slot = 1) {
    std::string v;
    EXPECT_TRUE(s().StoreGet(slot, key, v, kind)) << Hex(key);
    return v;
  }
  bool Has(std::string_view key, int slot = 1) { return s().StoreHas(slot, key); }
  // The keys StoreNext returns from where the slot stands.
  std::vector<std::string> WalkKeys(int slot) {
    std::vector<std::string> keys;
    std::string k;
    while (s().StoreNextKey(slot, k)) keys.push_back(k);
    return keys;
  }
  std::string Next(int slot) {
    std::string k;
    return s().StoreNextKey(slot, k) ? k : "<none>";
  }
  std::string Prev(int slot) {
    std::string k;
    return s().StorePrevKey(slot, k) ? k : "<none>";
  }
  static std::string Big(char c, size_t n = 200) { return std::string(n, c); }
};

TEST_F(StoreOps, PutReplacesAndOverwritesInPlace) {
  s().StorePut(1, K({7}), "abc");
  const Cursor at = s().CursorOf(1);
  s().StorePut(1, K({7}), "xyz");  // same length: in place, the slot stays on its token
  EXPECT_EQ(Get(K({7})), "xyz");
  s().StorePut(1, K({7}), "xyz");
  const Cursor again = s().CursorOf(1);
  EXPECT_EQ(again.page, at.page);
  EXPECT_EQ(again.start, at.start);
  s().StorePut(1, K({7}), "longer value");
  EXPECT_EQ(Get(K({7})), "longer value");
  s().StorePut(1, K({7}), "");
  ValueKind kind;
  EXPECT_EQ(Get(K({7}), &kind), "");
  EXPECT_EQ(kind, ValueKind::Entry);
}

TEST_F(StoreOps, PutCreatesMissingGroupsAndDeleteRemovesWholeGroups) {
  s().StorePut(1, K({1, 2, 3}), "deep");
  ValueKind kind;
  EXPECT_EQ(Get(G({1}), &kind), "");
  EXPECT_EQ(kind, ValueKind::Group);
  EXPECT_EQ(Get(G({1, 2}), &kind), "");
  EXPECT_EQ(kind, ValueKind::Group);
  EXPECT_EQ(Get(K({1, 2, 3})), "deep");
  s().StorePut(1, K({1, 9}), "other");
  s().StoreDelete(1, G({1}));
  EXPECT_FALSE(Has(K({1, 2, 3})));
  EXPECT_FALSE(Has(K({1, 9})));
  EXPECT_FALSE(Has(G({1})));
  // Deleting what is not there changes nothing.
  s().StoreDelete(1, K({4, 4}));
  s().StoreRewind(1);
  EXPECT_TRUE(WalkKeys(1).empty());
}

TEST_F(StoreOps, EmptyPutsOnGroups) {
  s().StorePut(1, K({5, 1}), "one");
  s().StorePut(1, K({5, 2}), "two");
  // (5) without the trailing empty component, empty value: the group stays as it is.
  s().StorePutEmpty(1, K({5}));
  EXPECT_EQ(Get(K({5, 1})), "one");
  // (5)(): emptied.
  s().StorePutEmpty(1, G({5}));
  ValueKind kind;
  EXPECT_EQ(Get(G({5}), &kind), "");
  EXPECT_EQ(kind, ValueKind::Group);
  EXPECT_FALSE(Has(K({5, 1})));
  // A value on the group's key replaces the group by an entry.
  s().StorePut(1, K({5, 1}), "again");
  s().StorePut(1, K({5}), "entry now");
  EXPECT_EQ(Get(K({5}), &kind), "entry now");
  EXPECT_EQ(kind, ValueKind::Entry);
  EXPECT_FALSE(Has(K({5, 1})));
  // And an entry becomes a group with (k)().
  s().StorePut(1, G({5}), "");
  EXPECT_EQ(Get(G({5}), &kind), "");
  EXPECT_EQ(kind, ValueKind::Group);
}

TEST_F(StoreOps, EmptyPutKeepsAGroupThatSpansPages) {
  for (int i = 0; i < 30; ++i) s().StorePut(1, K({5, i}), Big('a' + i % 26, 100));
  s().StorePutEmpty(1, K({5}));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Get(K({5, i})), Big('a' + i % 26, 100));
}

TEST_F(StoreOps, WalkReturnsEntriesAndNestedGroups) {
  s().StorePut(1, K({3, 1}), "a");
  s().StorePut(1, K({3, 3}), "c");
  s().StorePut(1, K({3, 2, 9}), "inside b");
  const int g = s().OpenSubtree(1, G({3}));
  ASSERT_GT(g, 0);
  std::string key, value;
  ValueKind kind;
  ASSERT_TRUE(s().StoreNext(g, key, value, &kind));
  EXPECT_EQ(key, K({1}));
  EXPECT_EQ(value, "a");
  ASSERT_TRUE(s().StoreNext(g, key, value, &kind));
  EXPECT_EQ(key, K({2}));
  EXPECT_EQ(value, "");
  EXPECT_EQ(kind, ValueKind::Group);
  ASSERT_TRUE(s().StoreNext(g, key, value, &kind));
  EXPECT_EQ(key, K({3}));
  const Cursor last = s().CursorOf(g);
  EXPECT_FALSE(s().StoreNext(g, key, value, &kind));  // at the end: the slot stays
  EXPECT_EQ(s().CursorOf(g).start, last.start);
  EXPECT_EQ(Prev(g), K({2}));
  EXPECT_EQ(Prev(g), K({1}));
  EXPECT_EQ(Prev(g), "<none>");
  EXPECT_EQ(Next(g), K({2}));
  s().CloseSlot(g);
}

// A walk across groups: in (3), the groups (1) and (2) hold records, (4) is made empty, (6)
// holds one and (7) is an entry. The walk goes from (1) on into (2), the parent slot
// following; it does not go into the empty group nor into an entry, and then moves neither
// slot.
TEST_F(StoreOps, WalkAcrossGoesOnIntoTheNextGroupOnly) {
  for (const std::string& k :
       {K({3, 1, 7}), K({3, 1, 8}), K({3, 2, 9}), K({3, 6, 5}), K({3, 7})})
    s().StorePut(1, k, "");
  s().StorePut(1, G({3, 4}), "");
  const int node = s().OpenSubtree(1, G({3}));
  std::string key, group;
  int g = -1;
  const auto openAt = [&](int member) {
    ASSERT_TRUE(s().StoreSeek(node, K({member})));
    g = s().OpenCurrentSubtree(node);
  };
  const auto across = [&] {
    return s().StoreNextAcross(g, node, key, group) ? key + "|" + group : "<none>";
  };
  const auto expectStill = [&] {
    const Cursor gAt = s().CursorOf(g), nodeAt = s().CursorOf(node);
    const std::string path = s().PathOf(g);
    EXPECT_EQ(across(), "<none>");
    EXPECT_EQ(s().CursorOf(g).start, gAt.start);
    EXPECT_EQ(s().CursorOf(node).start, nodeAt.start);
    EXPECT_EQ(s().PathOf(g), path);
    s().CloseSlot(g);
  };
  openAt(1);
  EXPECT_EQ(across(), K({7}) + "|");
  EXPECT_EQ(across(), K({8}) + "|");
  EXPECT_EQ(across(), K({9}) + "|" + K({2}));
  EXPECT_EQ(s().PathOf(g), K({3, 2}));
  EXPECT_EQ(Next(node), K({4}));  // the parent stood on (2)
  ASSERT_TRUE(s().StoreSeek(node, K({2})));
  expectStill();  // (4) holds nothing
  openAt(6);
  EXPECT_EQ(across(), K({5}) + "|");
  expectStill();  // (7) is an entry
  s().CloseSlot(node);
}

// The last member of the group a slot stands on, an entry or a group, read without moving
// the slot; a group that holds only its empty-key entry has none.
TEST_F(StoreOps, LastMemberOfTheCurrentGroup) {
  s().StorePut(1, K({3, 1}), "a");
  s().StorePut(1, K({3, 9}), "last");
  s().StorePut(1, K({4, 1}), "a");
  s().StorePut(1, K({4, 7, 2}), "inside");
  s().StorePut(1, G({5}), "");
  const struct {
    int group;
    bool has;
    std::string key, value;
  } cases[] = {{3, true, K({9}), "last"}, {4, true, K({7}), ""}, {5, false, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    ASSERT_TRUE(s().StoreSeek(1, K({c.group})));
    const Cursor at = s().CursorOf(1);
    std::string key, value;
    EXPECT_EQ(s().StoreLastInCurrent(1, key, value), c.has);
    if (c.has) {
      EXPECT_EQ(key + "=" + value, c.key + "=" + c.value);
    }
    EXPECT_EQ(s().CursorOf(1).start, at.start);
  }
}

// The key a slot stands on stays while other slots change the file around it; once its
// token is deleted the slot stands at a gap, which has none.
TEST_F(StoreOps, CurrentKeyFollowsItsTokenUntilItGoes) {
  s().StorePut(1, K({3, 5}), "x");
  const int g = s().OpenSubtree(1, G({3}));
  ASSERT_TRUE(s().StoreSeek(g, K({5})));
  for (int k = 1; k < 5; ++k) s().StorePut(1, K({3, k}), std::string(100, 'v'));
  std::string key;
  ASSERT_TRUE(s().StoreCurrentKey(g, key));
  EXPECT_EQ(key, K({5}));
  s().StoreDelete(1, K({3, 5}));
  EXPECT_FALSE(s().StoreCurrentKey(g, key));
  s().CloseSlot(g);
}

TEST_F(StoreOps, GroupsMadeByPutHideTheirEmptyKeyEntry) {
  s().StorePut(1, G({4}), "");
  s().StorePut(1, K({4, 1}), "x");
  const int g = s().OpenSubtree(1, K({4}));
  EXPECT_EQ(Prev(g), "<none>");  // before the empty-key entry
  EXPECT_EQ(WalkKeys(g), std::vector<std::string>{K({1})});
  EXPECT_EQ(Prev(g), "<none>");  // (1) is the first
  s().StoreRewind(g);
  EXPECT_EQ(Prev(g), "<none>");
  EXPECT_EQ(Next(g), K({1}));
  s().CloseSlot(g);
  // The top level hides the version stamp the same way.
  s().StoreRewind(1);
  EXPECT_EQ(Next(1), K({4}));
  EXPECT_EQ(Prev(1), "<none>");
  std::string stamp;
  EXPECT_TRUE(s().StoreGet(1, "", stamp));
  EXPECT_EQ(stamp, "HBAM1205DEC84");
}

TEST_F(StoreOps, PrevAcrossPagesAndOverLargeGroups) {
  s().StorePut(1, K({1}), "first");
  for (int i = 0; i < 40; ++i) s().StorePut(1, K({2, i}), Big('b', 60));
  s().StorePut(1, K({3}), "third");
  const int g = s().OpenSubtree(1, G({2}));
  // The first entry of a group whose opening lies on an earlier page.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Next(g), K({i}));
  for (int i = 38; i >= 0; --i) ASSERT_EQ(Prev(g), K({i})) << i;
  EXPECT_EQ(Prev(g), "<none>");
  s().CloseSlot(g);
  // From (3) back over the whole group (2), whose content spans several pages.
  std::string v;
  ASSERT_TRUE(s().StoreGet(1, K({3}), v));
  ValueKind kind;
  std::string key;
  ASSERT_TRUE(s().StorePrevKey(1, key, &kind));
  EXPECT_EQ(key, K({2}));
  EXPECT_EQ(kind, ValueKind::Group);
  EXPECT_EQ(Prev(1), K({1}));
  EXPECT_EQ(Next(1), K({2}));
  EXPECT_EQ(Next(1), K({3}));
  s().StoreSeekEnd(1);
  EXPECT_EQ(Prev(1), K({3}));
}

TEST_F(StoreOps, SeekEndStandsAfterKeysThatBeginWithFF) {
  s().StorePut(1, KS({"\xFF\x01"}), "after the probe");
  s().StorePut(1, K({7}), "v");
  s().StoreSeekEnd(1);
  EXPECT_EQ(Prev(1), KS({"\xFF\x01"}));
  EXPECT_EQ(Next(1), "<none>");
}

TEST_F(StoreOps, RewindAndSeekEndProbeKeysMustNotExist) {
  s().StorePut(1, K({0}), "counter");
  w_.events.continueOnError = true;
  s().StoreRewind(1);
  EXPECT_EQ(w_.events.errorsInFile, 1);
  EXPECT_EQ(Next(1), K({0}));  // stands before it, nothing is skipped
  s().StorePut(1, K({255}), "v");
  s().StoreSeekEnd(1);
  EXPECT_EQ(w_.events.errorsInFile, 2);
  EXPECT_EQ(Next(1), "<none>");
}

TEST_F(StoreOps, OtherSlotsKeepTheirPlaceWhileTheFileChanges) {
  for (int i = 0; i < 60; i += 2) s().StorePut(1, K({9, i}), Big('v', 40));
  // Five cursors on (9), standing on (0), (10), (20), (30), (40).
  std::vector<int> slots;
  for (int at : {0, 10, 20, 30, 40}) {
    const int g = s().OpenSubtree(1, G({9}));
    std::string v;
    ASSERT_TRUE(s().StoreGet(g, K({at}), v));
    slots.push_back(g);
  }
  // Another slot inserts between them (splitting pages), then deletes around them.
  const int w = s().OpenSubtree(1, G({9}));
  for (int i = 1; i < 60; i += 2) s().StorePut(w, K({i}), Big('n', 120));
  for (int at = 0; at <= 40; at += 10) {
    s().CopySlotInto(slots[static_cast<size_t>(at / 10)], 15);
    EXPECT_EQ(Next(15), K({at + 1})) << "after inserts, slot at " << at;
  }
  for (int i = 1; i < 60; i += 2) s().StoreDelete(w, K({i}));
  // (10) goes away: its slot now stands before (12).
  s().StoreDelete(w, K({10}));
  const std::vector<int> want = {2, 12, 22, 32, 42};
  for (size_t n = 0; n < slots.size(); ++n) {
    s().CopySlotInto(slots[n], 15);
    EXPECT_EQ(Next(15), K({want[n]})) << "slot " << n;
  }
  // A whole group deleted before them and recreated leaves them in place too.
  s().StorePut(1, K({8, 1}), Big('x', 200));
  s().StorePut(1, K({8, 2}), Big('x', 200));
  s().StoreDelete(1, G({8}));
  for (size_t n = 0; n < slots.size(); ++n) {
    s().CopySlotInto(slots[n], 15);
    EXPECT_EQ(Next(15), K({want[n]})) << "slot " << n;
  }
  for (int g : slots) s().CloseSlot(g);
  s().CloseSlot(w);
}

TEST_F(StoreOps, SubtreeSlotsWorkWithRelativeKeys) {
  const int g = s().CreateSubtree(1, K({6}));
  s().StorePut(g, K({1, 2}), "rel");
  EXPECT_EQ(Get(K({6, 1, 2})), "rel");
  EXPECT_EQ(s().PathOf(g), K({6}));
  const int h = s().OpenSubtree(g, G({1}));
  EXPECT_EQ(s().PathOf(h), K({6, 1}));
  EXPECT_EQ(Get(K({2}), nullptr, h), "rel");
  // The key "\0" alone names the slot's own group.
  s().StorePutEmpty(h, std::string(1, '\0'));
  EXPECT_FALSE(Has(K({6, 1, 2})));
  EXPECT_TRUE(Has(G({6, 1})));
  // OpenSubtree of a key that is missing: error in file, and no slot.
  w_.events.continueOnError = true;
  EXPECT_EQ(s().OpenSubtree(g, G({9})), -1);
  EXPECT_EQ(w_.events.errorsInFile, 1);
  s().StorePut(g, K({3}), "entry");
  EXPECT_EQ(s().OpenSubtree(g, G({3})), -1);  // an entry is not a group
  s().CloseSlot(h);
  s().CloseSlot(g);
  EXPECT_EQ(s().poolCount(), 0);
}

TEST_F(StoreOps, CreateSubtreeEmptiesAnExistingGroup) {
  s().StorePut(1, K({6, 1}), "old");
  const int g = s().CreateSubtree(1, G({6}));
  EXPECT_FALSE(Has(K({6, 1})));
  EXPECT_TRUE(WalkKeys(g).empty());
  s().CloseSlot(g);
}

TEST_F(StoreOps, ThePool) {
  std::vector<int> lent;
  for (int i = 0; i < 80; ++i) lent.push_back(s().AllocSlot());
  EXPECT_EQ(lent.front(), 21);
  EXPECT_EQ(lent.back(), 100);
  EXPECT_EQ(s().poolHighest(), 80);
  EXPECT_THROW(static_cast<void>(s().AllocSlot()), StoreFault);
  s().FreeSlot(50);
  EXPECT_EQ(s().AllocSlot(), 50);
  try {
    s().FreeSlot(5);
    ADD_FAILURE() << "FreeSlot(5) passed";
  } catch (const StoreFault& f) {
    EXPECT_NE(f.what.find("InternalError"), std::string::npos);
  }
  for (int n : lent) s().FreeSlot(n);
  EXPECT_EQ(s().poolCount(), 0);
  s().InitSlots();
  EXPECT_EQ(s().AllocSlot(), 21);
}

TEST_F(StoreOps, MisuseIsAnInternalError) {
  EXPECT_THROW(s().StoreSeek(2, K({1})), StoreFault);  // slot 2 is closed
  EXPECT_THROW(s().StoreSeek(101, K({1})), StoreFault);
  EXPECT_THROW(s().StorePut(1,
                            "\x05"
                            "ab",
                            "v"),
               StoreFault);  // a malformed key
  EXPECT_THROW(s().StorePut(1,
                            "\x40"
                            "x",
                            "v"),
               StoreFault);                            // a component of 64
  EXPECT_THROW(s().StorePut(1, "", "v"), StoreFault);  // the empty key
  EXPECT_THROW(s().StorePut(1, K({1}), std::string(256, 'x')), StoreFault);
  EXPECT_FALSE(w_.events.busy);  // the mark went off on the way out
}

TEST_F(StoreOps, BusyMarkOnDuringEveryOperation) {
  const int before = w_.events.busyOn;
  s().StorePut(1, K({1}), "v");
  std::string v;
  EXPECT_TRUE(s().StoreGet(1, K({1}), v));
  s().StoreDelete(1, K({1}));
  EXPECT_EQ(w_.events.busyOn - before, 3);
  EXPECT_FALSE(w_.events.busy);
}

TEST_F(StoreOps, DataSurvivesCloseAndOpen) {
  for (int i = 0; i < 100; ++i) s().StorePut(1, K({i / 10, i % 10}), Big('a' + i % 26, 50 + i));
  w_.Reopen();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Get(K({i / 10, i % 10})), Big('a' + i % 26, 50 + i));
}

TEST_F(StoreOps, FlushStoreInterruptibleStopsAtAKey) {
  for (int i = 0; i < 50; ++i) s().StorePut(1, K({i}), Big('z', 100));
  w_.events.keyWaitingAfter = 0;
  EXPECT_TRUE(s().FlushStoreInterruptible());
  w_.events.keyWaitingAfter = -1;
  EXPECT_FALSE(s().FlushStoreInterruptible());
}

}  // namespace
}  // namespace cv::test
