// The directories of index pages against the page scans they replace in the search from the
// root: two files given the same work, one searched through directories and one without,
// answer every get and every step alike and end byte for byte the same; and a directory
// is dropped when its page changes.
#include "store/page_directory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

// (group)(record)(field): groups of many records, so that the index levels hold separators
// as nested groups, and keys of several lengths.
std::string RecordOf(int group, int record) {
  return KS({"g" + std::to_string(group), "r" + std::to_string(record * 7919 % 100003)});
}
std::string FieldPath(int group, int record, int field) {
  return RecordOf(group, record) +
         KS({std::string(1 + field % 5, static_cast<char>('a' + field))});
}

struct Answer {
  bool found = false;
  ValueKind kind = ValueKind::None;
  std::string value, nextKey;
  bool operator==(const Answer&) const = default;
};

Answer Ask(Store& s, const std::string& key) {
  Answer a;
  a.found = s.StoreGet(1, key, a.value, &a.kind);
  std::string v;
  if (!s.StoreNext(1, a.nextKey, v)) a.nextKey = "<end>";
  return a;
}

TEST(PageDirectories, SearchesWithAndWithoutThemAgreeAndWriteTheSameBytes) {
  StoreWorld with(256), without(256);
  with.Create();
  without.Create();
  without.store->cache().SetDirectories(false);
  std::mt19937 rng(21);
  auto both = [&](auto&& op) {
    op(*with.store);
    op(*without.store);
  };
  for (int r = 0; r < 3000; ++r)
    for (int f = 0; f < 4; ++f)
      both([&](Store& s) {
        s.StorePut(1, FieldPath(r % 13, r, f), std::string(static_cast<size_t>(f * 3), 'v'));
      });
  for (int round = 0; round < 6; ++round) {
    both([](Store& s) { s.FlushStore(); });  // clean pages: the directories are used
    ASSERT_EQ(with.Disk(), without.Disk()) << "round " << round;
    for (int i = 0; i < 1500; ++i) {
      const int group = static_cast<int>(rng() % 15), record = static_cast<int>(rng() % 3200);
      const int field = static_cast<int>(rng() % 5);
      // A record's key, its group of fields, its group and keys that are not there.
      const std::string keys[] = {
          FieldPath(group, record, field), KS({"g" + std::to_string(group)}) + '\0',
          RecordOf(group, record) + '\0', KS({"g" + std::to_string(group), "zz"})};
      for (const std::string& key : keys)
        ASSERT_EQ(Ask(*with.store, key), Ask(*without.store, key)) << Hex(key);
    }
    // Changes between the searches: some pages dirty, the rest clean.
    for (int i = 0; i < 400; ++i) {
      const int group = static_cast<int>(rng() % 13), record = static_cast<int>(rng() % 3200);
      const std::string key = FieldPath(group, record, static_cast<int>(rng() % 4));
      if (rng() % 3 == 0)
        both([&](Store& s) { s.StoreDelete(1, key); });
      else
        both(
            [&, value = std::string(rng() % 40, 'w')](Store& s) { s.StorePut(1, key, value); });
      if (i % 50 == 0) {
        ASSERT_EQ(Ask(*with.store, key), Ask(*without.store, key));
        with.store->FlushStore();
        without.store->FlushStore();
      }
    }
  }
}

TEST(PageDirectories, AChangedPageHasNone) {
  StoreWorld w(64);
  w.Create();
  for (int r = 0; r < 2000; ++r) w.store->StorePut(1, FieldPath(r % 5, r, 0), "x");
  w.store->FlushStore();
  PageRef root = w.store->cache().GetPage(*w.store->FileOf(1), 1);
  const PageDirectory* dir = DirectoryOf(root);
  ASSERT_NE(dir, nullptr);
  EXPECT_FALSE(dir->start.empty());
  root.setWord(hdr::Prev, root.word(hdr::Prev));  // written back as it was: still a change
  EXPECT_EQ(root.buffer()->directory, nullptr);
  EXPECT_EQ(DirectoryOf(root), nullptr) << "a dirty page gets none";
  root = PageRef();
  PageRef leaf = w.store->cache().GetPage(*w.store->FileOf(1), 2);
  EXPECT_EQ(DirectoryOf(leaf), nullptr) << "leaves have none";
}

}  // namespace
}  // namespace cv::test
