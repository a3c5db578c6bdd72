// Keys put in order through one slot go in right after the slot's current entry, without a
// search from the root. The file must be byte for byte the one that puts which search make.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "store/store_check.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Runs the same puts on two files: on `fast` through one slot as they come, on `searched`
// with the slot moved away before each put, so that every put there searches.
void PutBoth(StoreWorld& fast, StoreWorld& searched, int fastSlot, int searchedSlot,
             const std::string& key, const std::string& value) {
  fast.store->StorePut(fastSlot, key, value);
  searched.store->StoreSeek(searchedSlot, KS({"\x7F\x7F"}));  // absent: a gap
  searched.store->StorePut(searchedSlot, key, value);
}

TEST(StorePutInOrder, TheSameBytesAsPutsThatSearch) {
  struct Case {
    const char* what;
    std::string group;  // the group the slot stands for; empty: the main slot
  };
  const Case cases[] = {{"the main slot", ""}, {"a sub-tree slot", G({5})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreWorld fast(16), searched(16);
    fast.Create();
    searched.Create();
    int a = 1, b = 1;
    if (!c.group.empty()) {
      a = fast.store->CreateSubtree(1, c.group);
      b = searched.store->CreateSubtree(1, c.group);
    }
    std::mt19937 rng(5);
    for (int i = 0; i < 3000; ++i) {
      // Mostly the next key up; now and then a key put before, or one put again.
      const int n = rng() % 8 == 0 ? static_cast<int>(rng() % (i + 1)) : i;
      const std::string key =
          KS({std::string{static_cast<char>(1 + n / 250), static_cast<char>(n % 250)}});
      const std::string value(rng() % 4 == 0 ? rng() % 200 : rng() % 12, 'a' + i % 26);
      PutBoth(fast, searched, a, b, key, value);
    }
    fast.store->FlushStore();
    searched.store->FlushStore();
    const std::string got = fast.Disk();
    const std::string want = searched.Disk();
    ASSERT_EQ(got.size(), want.size());
    for (size_t p = 0; p < got.size(); p += 512)
      ASSERT_EQ(Hex(got.substr(p, 512)), Hex(want.substr(p, 512))) << "page " << p / 512 + 1;
    const std::vector<std::string> problems = CheckStoreImage(fast.DiskImage());
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

}  // namespace
}  // namespace cv::test
