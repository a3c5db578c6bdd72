// Keys put in order through one slot go in right after the slot's current entry or its last
// put key, without a search from the root. The file must be byte for byte the one that puts
// which search make.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/store_check.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

using Path = std::vector<std::string>;  // components; a trailing "" marks a group

std::string KeyOf(const Path& path) {
  std::string key;
  for (const std::string& c : path) {
    key += static_cast<char>(c.size());
    key += c;
  }
  return key;
}

// The puts of one case, in the order they are made: mostly in key order, now and then a key
// put before the last one or put again.
using Puts = std::vector<std::pair<Path, std::string>>;

std::string Component(std::mt19937& rng, int spread) {
  std::string c(1 + rng() % 3, '\0');
  for (char& b : c) b = static_cast<char>(1 + rng() % spread);
  return c;
}

std::string Value(std::mt19937& rng, int i) {
  return std::string(rng() % 4 == 0 ? rng() % 200 : rng() % 12,
                     static_cast<char>('a' + i % 26));
}

// Mostly the next key up; one in eight an earlier key again (put before, or put anew).
Puts Shuffled(const std::vector<Path>& sorted, std::mt19937& rng) {
  Puts puts;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const size_t n = rng() % 8 == 0 ? rng() % (i + 1) : i;
    puts.emplace_back(sorted[n], Value(rng, static_cast<int>(i)));
  }
  return puts;
}

// One-component keys (a found set).
Puts OneComponent(std::mt19937& rng) {
  std::vector<Path> keys;
  for (int n = 0; n < 3000; ++n)
    keys.push_back({std::string{static_cast<char>(1 + n / 250), static_cast<char>(n % 250)}});
  return Shuffled(keys, rng);
}

// Keys of one to four components, the depth fixed by the first, so that no key lies under
// another that holds a value.
Puts MixedDepths(std::mt19937& rng) {
  std::set<Path> keys;
  while (keys.size() < 3000) {
    const std::string top(1, static_cast<char>(1 + rng() % 12));
    Path p{top};
    for (int depth = 1 + top[0] % 4; static_cast<int>(p.size()) < depth;)
      p.push_back(Component(rng, 6));
    keys.insert(p);
  }
  return Shuffled({keys.begin(), keys.end()}, rng);
}

// The shape of a sorted index: nodes of (sort key) = child node or (sort key)(record) =
// empty, each node closed by its back link (FF) = the parent and the key.
Puts SortedIndexShape(std::mt19937& rng) {
  Puts puts;
  int record = 0;
  for (int node = 1; node <= 120; ++node) {
    const std::string id(1, static_cast<char>(node));
    std::set<std::string> sortKeys;
    while (sortKeys.size() < 1 + rng() % 12) sortKeys.insert(Component(rng, 250));
    for (const std::string& k : sortKeys)
      for (int r = 1 + static_cast<int>(rng() % 3); r > 0; --r, ++record)
        puts.push_back({{id, k,
                         std::string{static_cast<char>(0xC0 + record / 250),
                                     static_cast<char>(record % 250)}},
                        ""});
    puts.push_back({{id, "\xFF"}, "\x01\x01" + Component(rng, 250)});
  }
  return puts;
}

// Records: each one's group made empty, then its fields put into it.
Puts Records(std::mt19937& rng) {
  Puts puts;
  for (int r = 1; r <= 400; ++r) {
    const std::string id{static_cast<char>(0xC0 + r / 64), static_cast<char>(r % 64)};
    puts.push_back({{id, ""}, ""});
    for (int f = 1; f <= 8; ++f)
      puts.push_back({{id, std::string(1, static_cast<char>(f))}, Value(rng, r + f)});
  }
  return puts;
}

void ExpectSameDisk(StoreWorld& got, StoreWorld& want) {
  got.store->FlushStore();
  want.store->FlushStore();
  const std::string a = got.Disk(), b = want.Disk();
  ASSERT_EQ(a.size(), b.size());
  for (size_t p = 0; p < a.size(); p += 512)
    ASSERT_EQ(Hex(a.substr(p, 512)), Hex(b.substr(p, 512))) << "page " << p / 512 + 1;
  const std::vector<std::string> problems = CheckStoreImage(got.DiskImage());
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(StorePutInOrder, TheSameBytesAsPutsThatSearch) {
  struct Case {
    const char* what;
    std::string group;  // the group the slot stands for; empty: the main slot
    std::function<Puts(std::mt19937&)> puts;
  };
  const Case cases[] = {
      {"one component, the main slot", "", OneComponent},
      {"one component, a sub-tree slot", G({5}), OneComponent},
      {"several depths, the main slot", "", MixedDepths},
      {"several depths, a sub-tree slot", G({8}), MixedDepths},
      {"a sorted index", G({8}), SortedIndexShape},
      {"records and their fields", G({5}), Records},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreWorld fast(16), searched(16);
    std::mt19937 rng(5);
    const Puts puts = c.puts(rng);
    int a = 1, b = 1;
    for (StoreWorld* w : {&fast, &searched}) {
      w->Create();
      // Keys after the slot's group, so that the puts go in before other tokens.
      for (int i = 0; i < 200; ++i) w->store->StorePut(1, K({9, i}), std::string(i % 40, 'z'));
    }
    if (!c.group.empty()) {
      a = fast.store->CreateSubtree(1, c.group);
      b = searched.store->CreateSubtree(1, c.group);
    }
    for (const auto& [path, value] : puts) {
      fast.store->StorePut(a, KeyOf(path), value);
      searched.store->StoreSeek(b, KS({"\x7F\x7F"}));  // absent: a gap, so the put searches
      searched.store->StorePut(b, KeyOf(path), value);
    }
    ExpectSameDisk(fast, searched);
  }
}

// A call that moves the slot between two puts makes the second search: it goes to its own
// place, never after the key the slot stands on now (which has the last key's last
// component here, (1)(5)(1) after (2)(5)(1)).
TEST(StorePutInOrder, AMovedSlotPutsInItsPlace) {
  StoreWorld w;
  w.Create();
  const int s = w.store->CreateSubtree(1, G({8}));
  w.store->StorePut(s, K({1, 5, 1}), "");
  w.store->StorePut(s, K({2, 5, 1}), "");
  ASSERT_TRUE(w.store->StoreHas(s, K({1, 5, 1})));
  w.store->StorePut(s, K({2, 6, 1}), "");
  EXPECT_TRUE(w.store->StoreHas(s, K({2, 6, 1})));
  EXPECT_FALSE(w.store->StoreHas(s, K({1, 6, 1})));
}

}  // namespace
}  // namespace cv::test
