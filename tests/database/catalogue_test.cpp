// The identifier sequence, the catalogue of a new database, the version check at open,
// removal from sets, and CopyGroup.
#include "database/catalogue.h"

#include <gtest/gtest.h>

#include "database/identifiers.h"
#include "database/store_groups.h"
#include "store/copy_group.h"
#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Runs the identifier sequence against known values and against its own order, then exercises a
// database's catalogue through a Store. Identifiers here are key components: a length byte, then
// the identifier bytes. Id builds them in that form for IncrementId, while OrdinalOfIdentifier and
// IdentifierOfOrdinal work on the bytes alone, hence the substr(1) calls. The walk with
// IncrementId is the yardstick for both ordinal functions. Each Catalogue test gets a StoreWorld
// of its own, so nothing stored in one test reaches another.
std::string Id(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return OneComponentKey(s);
}

TEST(IncrementId, TheSequence) {
  // The count runs on across a change of length. One byte ends at 7F (127) and two bytes begin at
  // 80 80, whose low bits hold 128. BF FF holds 0x3FFF, so C0 40 00 holds 0x4000. The empty string
  // stands for "none yet" and gives the first identifier.
  const struct {
    std::string from, to;
  } cases[] = {
      {"", Id({0x01})},
      {Id({0x01}), Id({0x02})},
      {Id({0x7E}), Id({0x7F})},
      {Id({0x7F}), Id({0x80, 0x80})},
      {Id({0x80, 0xFF}), Id({0x81, 0x00})},
      {Id({0xBF, 0xFF}), Id({0xC0, 0x40, 0x00})},
      {Id({0xDF, 0xFF, 0xFF}), Id({0xE0, 0x20, 0x00, 0x00})},
      {Id({0xEF, 0xFF, 0xFF, 0xFF}), Id({0xF0, 0x10, 0x00, 0x00, 0x00})},
      {Id({0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       Id({0xFE, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    std::string id = c.from;
    IncrementId(id);
    EXPECT_EQ(Hex(id), Hex(c.to)) << "after " << Hex(c.from);
  }
}

TEST(IncrementId, EveryIdentifierSortsAfterTheEarlierOnes) {
  std::string id, prev;
  // 40000 steps cross two changes of length: to two bytes at 128 and to three bytes at 16384.
  for (int n = 1; n <= 40000; ++n) {
    IncrementId(id);
    if (n == 127) {
      EXPECT_EQ(Hex(id), Hex(Id({0x7F})));
    }
    if (n == 128) {
      EXPECT_EQ(Hex(id), Hex(Id({0x80, 0x80})));
    }
    if (!prev.empty()) {
      // The length byte is dropped so that the order is shown by the identifier bytes themselves,
      // not by a longer one having a larger length byte.
      const std::string a = prev.substr(1), b = id.substr(1);
      ASSERT_LT(a, b) << n;  // as unsigned bytes, the shorter first
    }
    prev = id;
  }
}

// Places in the sequence are computed both ways, for every length, and agree with the walk.
TEST(IdentifierOrdinals, AreThePlacesOfTheSequence) {
  std::string id;
  for (uint64_t n = 1; n <= 20000; ++n) {
    IncrementId(id);
    ASSERT_EQ(Hex(IdentifierOfOrdinal(n)), Hex(id.substr(1))) << n;
    ASSERT_EQ(OrdinalOfIdentifier(id.substr(1)), n);
  }
  // The first identifier of every length follows the last of the length before.
  for (std::string last :
       {std::string("\x7F"), std::string("\xBF\xFF"), std::string("\xDF\xFF\xFF"),
        std::string("\xEF\xFF\xFF\xFF"), std::string("\xFD\xFF\xFF\xFF\xFF\xFF\xFF")}) {
    // The walk above stops at 20000, inside the three-byte identifiers, so the later changes of
    // length are reached by stepping once from the last identifier of a length.
    std::string next = OneComponentKey(last);
    IncrementId(next);
    const uint64_t at = OrdinalOfIdentifier(last);
    // 0 is the answer for bytes that are no identifier, so it has to be ruled out before at + 1
    // means anything.
    ASSERT_GT(at, 0u) << Hex(last);
    EXPECT_EQ(Hex(IdentifierOfOrdinal(at + 1)), Hex(next.substr(1)));
    EXPECT_EQ(OrdinalOfIdentifier(next.substr(1)), at + 1);
  }
  const uint64_t lastOrdinal = OrdinalOfIdentifier(std::string(8, '\xFF'));
  EXPECT_GT(lastOrdinal, 0u);
  EXPECT_EQ(IdentifierOfOrdinal(lastOrdinal + 1), "") << "no identifier follows the last";
  EXPECT_EQ(IdentifierOfOrdinal(0), "");
  // None of these is in the sequence: empty, a zero byte, a two-byte form cut short, and nine
  // bytes, one more than the longest. 80 7F would hold 127 and C0 3F FF 16383, which already have
  // the shorter forms 7F and BF FF.
  for (const std::string& none :
       {std::string(), std::string(1, '\0'), std::string("\x80"), std::string("\x80\x7F"),
        std::string("\xC0\x3F\xFF"), std::string(9, '\x01')})
    EXPECT_EQ(OrdinalOfIdentifier(none), 0u) << Hex(none);
}

TEST(MakeComponent, PrefixesTheLength) {
  std::string s = "abc";
  MakeComponent(s);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the letters
  // a, b and c would be read as part of \x03.
  EXPECT_EQ(s, std::string("\x03"
                           "abc"));
}

class Catalogue : public ::testing::Test {
 protected:
  StoreWorld w;
  Store& s() { return *w.store; }
  // A missing key fails the test here and names itself, but the test runs on.
  std::string Get(std::string_view key, ValueKind* kind = nullptr) {
    std::string v;
    EXPECT_TRUE(s().StoreGet(1, key, v, kind)) << Hex(key);
    return v;
  }
};

TEST_F(Catalogue, NewDatabaseLayout) {
  ASSERT_TRUE(CreateDatabase(s(), 1, "/n.db"));
  // No pool slot may still be lent once the call has returned.
  EXPECT_EQ(s().poolCount(), 0);
  EXPECT_EQ(Hex(Get(K({2, 1}))), "01 01");
  EXPECT_EQ(Hex(Get(K({2, 2}))), "01 01");
  EXPECT_EQ(Get(K({2, 6})), "0");
  EXPECT_EQ(Get(K({2, 9})), "2.00 ");
  EXPECT_EQ(Get(K({2, 5})), "2.00 ");
  EXPECT_EQ(Hex(Get(K({4, 0}))), "01 01");  // the layout counter
  ValueKind kind;
  Get(G({4, 5, 1, 5}), &kind);
  EXPECT_EQ(kind, ValueKind::Group);
  for (auto key : {G({1}), G({5}), G({3, 5}), G({6, 5})}) {
    Get(key, &kind);
    EXPECT_EQ(kind, ValueKind::Group) << Hex(key);
  }
  EXPECT_FALSE(s().StoreHas(1, K({0})));  // no record counter until the first record
  // The first record identifier is (1), then (2).
  EXPECT_EQ(Hex(NextId(s(), 1)), "01 01");
  EXPECT_EQ(Hex(NextId(s(), 1)), "01 02");
  // The counter holds the last identifier given out, not the next one, and in the same component
  // form as NextId returns it.
  EXPECT_EQ(Hex(Get(K({0}))), "01 02");
}

TEST_F(Catalogue, OpenChecksTheVersionText) {
  ASSERT_TRUE(CreateDatabase(s(), 1, "/n.db"));
  s().CloseStoreFile(1);
  EXPECT_TRUE(OpenDatabase(s(), 1, "/n.db"));
  for (const char* v : {"1.00", "0.9", "X.XX", "3.00", ""}) {
    s().StorePut(1, K({2, 5}), v);
    s().CloseStoreFile(1);
    // Only the first character decides: 0, 1, 2 and X open, 3 does not. For the empty text v[0] is
    // the terminating zero, so it is refused too.
    const bool known = v[0] == '0' || v[0] == '1' || v[0] == '2' || v[0] == 'X';
    EXPECT_EQ(OpenDatabase(s(), 1, "/n.db"), known) << v;
    if (!known) {
      EXPECT_EQ(s().fileError(), FileError::OldDatabase);
      // The next round relies on this as well, since it writes its version text into the file that
      // was just refused.
      EXPECT_TRUE(s().IsOpen(1));  // left open for the conversion offer
    }
  }
  s().StoreDelete(1, K({2, 5}));
  s().CloseStoreFile(1);
  EXPECT_FALSE(OpenDatabase(s(), 1, "/n.db"));
  EXPECT_EQ(s().fileError(), FileError::OldDatabase);
  // The refused database is still open as file 1, so it is closed first; otherwise the last check
  // would not tell what the failed open left behind.
  s().CloseStoreFile(1);
  EXPECT_FALSE(OpenDatabase(s(), 1, "/none.db"));
  EXPECT_EQ(s().fileError(), FileError::NotFound);
  EXPECT_FALSE(s().IsOpen(1));
}

TEST_F(Catalogue, RemoveFromSet) {
  w.Create();
  // The members of a set are keys with empty values, so membership is the presence of the key.
  s().StorePut(1, K({7, 1}), "");
  s().StorePut(1, K({7, 2}), "");
  StoreRemoveFromSet(s(), 1, G({7}), K({9}));  // not a member: the set stays
  EXPECT_TRUE(s().StoreHas(1, K({7, 1})));
  StoreRemoveFromSet(s(), 1, G({7}), K({1}));
  EXPECT_FALSE(s().StoreHas(1, K({7, 1})));
  EXPECT_TRUE(s().StoreHas(1, G({7})));
  StoreRemoveFromSet(s(), 1, G({7}), K({2}));  // the last member: the set goes
  EXPECT_FALSE(s().StoreHas(1, G({7})));
  StoreRemoveFromSet(s(), 1, G({7}), K({2}));  // no set: nothing happens
  EXPECT_EQ(s().poolCount(), 0);
}

TEST_F(Catalogue, CopyGroupCopiesNestedGroups) {
  w.Create();
  s().StorePut(1, K({3, 1}), "one");
  s().StorePut(1, K({3, 2}), "");
  s().StorePut(1, K({3, 4, 1}), "deep");
  s().StorePut(1, K({3, 4, 2, 7}), std::string(200, 'x'));
  // Enough entries to make the nested group more than a handful; the letters start again at 'a'
  // for i = 26.
  for (int i = 0; i < 30; ++i) s().StorePut(1, K({3, 9, i}), std::string(50, 'a' + i % 26));
  s().StorePut(1, K({6, 8}), "old content");
  // CopyGroup works between two slots that the caller opens and closes; the pool count at the end
  // shows that both were given back.
  const int from = s().OpenSubtree(1, G({3}));
  const int to = s().CreateSubtree(1, G({6}));
  CopyGroup(s(), from, to);
  std::string k;
  EXPECT_FALSE(s().StoreNextKey(from, k));  // the source ends after its last entry
  s().CloseSlot(from);
  s().CloseSlot(to);
  // The target ends up with the source's entries alone, so what it held before is gone.
  EXPECT_FALSE(s().StoreHas(1, K({6, 8})));
  EXPECT_EQ(Get(K({6, 1})), "one");
  EXPECT_EQ(Get(K({6, 2})), "");
  EXPECT_EQ(Get(K({6, 4, 1})), "deep");
  EXPECT_EQ(Get(K({6, 4, 2, 7})), std::string(200, 'x'));
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Get(K({6, 9, i})), std::string(50, 'a' + i % 26));
  EXPECT_EQ(s().poolCount(), 0);
}

}  // namespace
}  // namespace cv::test
