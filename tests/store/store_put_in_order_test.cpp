// Keys put in order through one slot go in right after the slot's current entry or its last
// put key, without a search from the root. The file must be byte for byte the one that puts
// which search make. A GroupWriter, writing the same keys as runs of tokens, must give the
// file of those puts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/group_writer.h"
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

// A new file with keys after the groups the cases write, so that their keys go in before
// other tokens.
void CreateWithKeysAfter(StoreWorld& w) {
  w.Create();
  for (int i = 0; i < 200; ++i) w.store->StorePut(1, K({9, i}), std::string(i % 40, 'z'));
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
    for (StoreWorld* w : {&fast, &searched}) CreateWithKeysAfter(*w);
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

// Keys in key order, each once, with values from 0 to 255 bytes and components from 1 to 63
// bytes, so that tokens of every size meet the ends of pages.
Puts LongTokens(std::mt19937& rng) {
  std::set<Path> keys;
  while (keys.size() < 600) {
    Path p{std::string(1, static_cast<char>(1 + rng() % 6))};
    const size_t depth = 1 + rng() % 3;
    while (p.size() < depth)
      p.push_back(std::string(1 + rng() % 63, static_cast<char>(1 + rng() % 4)));
    keys.insert(p);
  }
  Puts puts;
  for (const Path& p : keys) {
    // A key below another one's entry cannot be put: those that would are left out.
    if (!puts.empty() && p.size() > puts.back().first.size() &&
        std::equal(puts.back().first.begin(), puts.back().first.end(), p.begin()))
      continue;
    puts.emplace_back(p, std::string(rng() % 3 == 0 ? rng() % 256 : rng() % 20, 'v'));
  }
  return puts;
}

// The puts of a case in key order, each key once (the last value put of a key kept).
Puts Sorted(Puts puts) {
  std::map<Path, std::string> last;
  for (auto& [path, value] : puts) last[path] = value;
  return {last.begin(), last.end()};
}

// Writes sorted puts through a GroupWriter in document order: a key ending in "" makes its
// group as StorePutEmpty does, and the keys after it go inside.
void WriteInDocumentOrder(Store& store, int slot, const Puts& puts) {
  GroupWriter w(store, slot);
  Path open;
  for (const auto& [path, value] : puts) {
    const bool made = path.back().empty();
    const Path groups(path.begin(), path.end() - (made ? 2 : 1));
    size_t shared = 0;
    while (shared < open.size() && shared < groups.size() && open[shared] == groups[shared])
      ++shared;
    for (; open.size() > shared; open.pop_back()) w.CloseGroup();
    for (; open.size() < groups.size(); open.push_back(groups[open.size()]))
      w.OpenGroup(groups[open.size()]);
    if (made) {
      w.CreateGroup(path[path.size() - 2]);
      open.push_back(path[path.size() - 2]);
    } else {
      w.PutEntry(path.back(), value);
    }
  }
  for (; !open.empty(); open.pop_back()) w.CloseGroup();
}

TEST(GroupWriter, GivesTheFileOfPutsInOrder) {
  struct Case {
    const char* what;
    std::string group;  // the group written into
    bool memberAfter;   // the group holds (FF) before the writing, as a sorted index does
    std::function<Puts(std::mt19937&)> puts;
  };
  const Case cases[] = {
      {"one component", G({5}), false, OneComponent},
      {"several depths, a sub-tree slot", G({8}), false, MixedDepths},
      {"a sorted index before its mark", G({8}), true, SortedIndexShape},
      {"records made empty, then their fields", G({5}), false, Records},
      {"tokens of every size", G({8}), true, LongTokens},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(11);
    const Puts puts = Sorted(c.puts(rng));
    StoreWorld written(16), put(16);
    for (StoreWorld* w : {&written, &put}) CreateWithKeysAfter(*w);
    const int a = written.store->CreateSubtree(1, c.group);
    const int b = put.store->CreateSubtree(1, c.group);
    if (c.memberAfter) {
      written.store->StorePut(a, K({255}), "mark");
      put.store->StorePut(b, K({255}), "mark");
    }
    WriteInDocumentOrder(*written.store, a, puts);
    for (const auto& [path, value] : puts) put.store->StorePut(b, KeyOf(path), value);
    ExpectSameDisk(written, put);
  }
}

// The place of the first key is the first token of a page (the member after it was pushed
// onto a new page by a split): the token goes to the end of the page before, as a put's.
TEST(GroupWriter, StartsWhereAPageBegins) {
  StoreWorld written(16), put(16);
  int a = 0, b = 0;
  for (auto [w, g] : {std::pair{&written, &a}, std::pair{&put, &b}}) {
    CreateWithKeysAfter(*w);
    *g = w->store->CreateSubtree(1, G({8}));
    w->store->StorePut(*g, K({255}), "mark");
  }
  // Fillers before the mark until a split leaves the mark first on its page.
  const auto markStartsAPage = [&] {
    EXPECT_TRUE(put.store->StoreSeek(b, K({255})));
    const Cursor c = put.store->CursorOf(b);
    put.store->FlushStore();
    const std::string page = put.DiskPage(c.page);
    return c.start == (static_cast<uint8_t>(page[6]) | static_cast<uint8_t>(page[7]) << 8);
  };
  int fillers = 0;
  for (; !markStartsAPage(); ++fillers) {
    ASSERT_LT(fillers, 100);
    for (auto [w, g] : {std::pair{&written, a}, std::pair{&put, b}})
      w->store->StorePut(g, K({1 + fillers}), std::string(100, 'f'));
  }
  Puts puts;
  for (int n = fillers + 1; n < fillers + 40; ++n)
    for (int k = 1; k <= 20; ++k)
      puts.push_back(
          {{std::string(1, static_cast<char>(n)), std::string(1, static_cast<char>(k))},
           std::string(10, 'v')});
  WriteInDocumentOrder(*written.store, a, puts);
  for (const auto& [path, value] : puts) put.store->StorePut(b, KeyOf(path), value);
  ExpectSameDisk(written, put);
}

// Keys out of order, a key that is there already, a key after the member that follows the
// place, and a group closed that was not opened are refused before anything is written.
TEST(GroupWriter, RefusesWhatPutsInOrderCannotGive) {
  const std::vector<std::pair<const char*, std::function<void(GroupWriter&)>>> cases = {
      {"a key before the last one",
       [](GroupWriter& w) {
         w.PutEntry("\x05", "");
         w.PutEntry("\x04", "");
       }},
      {"the same key again inside a group",
       [](GroupWriter& w) {
         w.OpenGroup("\x05");
         w.PutEntry("\x01", "");
         w.PutEntry("\x01", "");
       }},
      {"a key that is there", [](GroupWriter& w) { w.PutEntry("\x03", ""); }},
      {"a key after the following member",
       [](GroupWriter& w) {
         w.PutEntry("\x04", "");
         w.PutEntry("\x80", "");
       }},
      {"a group end too many", [](GroupWriter& w) { w.CloseGroup(); }},
      {"a key of 64 bytes", [](GroupWriter& w) { w.PutEntry(std::string(64, 'k'), ""); }},
      {"a value of 256 bytes",
       [](GroupWriter& w) { w.PutEntry("\x04", std::string(256, 'v')); }},
  };
  for (const auto& [what, write] : cases) {
    SCOPED_TRACE(what);
    StoreWorld w;
    w.Create();
    const int g = w.store->CreateSubtree(1, G({8}));
    w.store->StorePut(g, K({3}), "");
    w.store->StorePut(g, K({0x7F}), "");
    w.store->FlushStore();
    const std::string before = w.Disk();
    EXPECT_THROW(
        {
          GroupWriter writer(*w.store, g);
          write(writer);
        },
        StoreFault);
    w.store->FlushStore();
    EXPECT_EQ(Hex(w.Disk()), Hex(before));
  }
}

}  // namespace
}  // namespace cv::test
