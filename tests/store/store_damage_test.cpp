// Damaged files: truncated, a header or token length overwritten, a cycle in a page chain,
// a page number beyond the file. Each gives FileDamaged, ErrorInFile or FileError 5, never
// a crash and never an endless loop.
#include <gtest/gtest.h>

#include <functional>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

class StoreDamage : public ::testing::Test {
 protected:
  // A file of several leaf pages under a root, written and closed.
  static std::string Sample() {
    StoreWorld w;
    w.Create();
    for (int i = 0; i < 30; ++i) w.store->StorePut(1, K({1, i}), std::string(80, 'a' + i % 26));
    w.store->StorePut(1, K({2}), "tail");
    w.store->CloseStoreFile(1);
    return w.Disk();
  }
  static int Word(const std::string& d, size_t off) {
    return static_cast<uint8_t>(d[off]) | (static_cast<uint8_t>(d[off + 1]) << 8);
  }
  static void SetWord(std::string& d, size_t off, int v) {
    d[off] = static_cast<char>(v & 0xFF);
    d[off + 1] = static_cast<char>(v >> 8);
  }
  // Opens the damaged bytes and runs a workload over them. Returns what the store
  // reported ("" when nothing).
  static std::string Run(const std::string& bytes) {
    StoreWorld w;
    w.fs.PutFile("/d.db", bytes);
    if (!w.store->OpenStoreFile(1, "/d.db"))
      return "FileError " + std::to_string(int(w.store->fileError()));
    try {
      std::string k;
      // Whatever the values read are: the reads themselves must not go wrong.
      for (int i = 0; i < 30; ++i) w.store->StoreValue(1, K({1, i}));
      w.store->StoreValue(1, K({2}));
      const int g = w.store->OpenSubtree(1, G({1}));
      if (g > 0) {
        while (w.store->StoreNextKey(g, k)) {
        }
        while (w.store->StorePrevKey(g, k)) {
        }
      }
      for (int i = 0; i < 6; ++i) w.store->StorePut(1, K({3, i}), std::string(200, 'n'));
      w.store->StoreDelete(1, G({1}));
      w.store->StoreRewind(1);
      while (w.store->StoreNextKey(1, k)) {
      }
    } catch (const StoreFault& f) {
      return f.what;
    }
    return "";
  }
  // A report of damage or the refusal to open: what a damaged file may give.
  static bool ReportsDamage(const std::string& got) {
    return got == "FileDamaged" || got == "ErrorInFile" || got == "FileError 5" ||
           got == "FileError 6";
  }
};

TEST_F(StoreDamage, TheSampleIsSound) {
  const std::string d = Sample();
  ASSERT_GT(d.size(), 5u * 512);
  EXPECT_EQ(Run(d), "");
}

TEST_F(StoreDamage, EachDamageIsReported) {
  const std::string good = Sample();
  const int pages = static_cast<int>(good.size() / 512);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const Case cases[] = {
      {"truncated to three pages", [](std::string& d) { d.resize(3 * 512); }},
      {"truncated inside a page", [](std::string& d) { d.resize(d.size() - 100); }},
      {"leaf used beyond 502", [](std::string& d) { SetWord(d, 2 * 512 + 8, 600); }},
      {"leaf first beyond used",
       [](std::string& d) {
         SetWord(d, 2 * 512 + 6, 400);
         SetWord(d, 2 * 512 + 8, 20);
       }},
      {"token length overwritten",
       [](std::string& d) {
         // The first own token of page 3 claims a long key running past `used`.
         const int first = Word(d, 2 * 512 + 6);
         d[2 * 512 + 9 + first] = '\x3f';
         SetWord(d, 2 * 512 + 8, first + 3);
       }},
      {"value length overwritten", [](std::string& d) { d[512 + 10 + 15 + 3] = '\xff'; }},
      {"a cycle in the leaf chain", [](std::string& d) { SetWord(d, 3 * 512 + 4, 3); }},
      {"next page beyond the file",
       [pages](std::string& d) { SetWord(d, 2 * 512 + 4, pages + 40); }},
      {"child page beyond the file",
       [pages](std::string& d) { SetWord(d, 10 + 4 + 2, pages + 7); }},
      {"child page 0", [](std::string& d) { SetWord(d, 10 + 4 + 2, 0); }},
      {"child pointing at the root", [](std::string& d) { SetWord(d, 10 + 2, 1); }},
      {"free list head beyond the count",
       [pages](std::string& d) { SetWord(d, 2, pages + 1); }},
      {"free list head naming the last leaf, which the puts split",
       [pages](std::string& d) {
         for (int p = pages; p > 2; --p)
           if (Word(d, (p - 1) * 512) == 0 && Word(d, (p - 1) * 512 + 4) == 0) {
             SetWord(d, 2, p);
             return;
           }
         FAIL() << "no last leaf";
       }},
      {"root token garbage", [](std::string& d) { d[10 + 4] = '\x3e'; }},
      {"every byte of page 3 set",
       [](std::string& d) {
         for (int i = 0; i < 512; ++i) d[2 * 512 + i] = '\xff';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string d = good;
    c.damage(d);
    const std::string got = Run(d);
    EXPECT_TRUE(ReportsDamage(got)) << got;
  }
}

// A walk key by key over a group never runs for ever: a page whose next page points back
// into the chain (its back link then names another page) is damage, found where the walk
// crosses into it, forward or backward.
TEST_F(StoreDamage, AWalkOverAChainThatTurnsBackIsReported) {
  const std::string good = Sample();
  struct Case {
    const char* name;
    size_t word;  // the offset of the next or prev word changed
    int to;
    bool forward;
  };
  const Case cases[] = {
      {"a next link back to an earlier leaf", 3 * 512 + 4, 3, true},
      {"a next link back to the first leaf", 4 * 512 + 4, 2, true},
      {"a prev link forward to a later leaf", 3 * 512 + 2, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string d = good;
    SetWord(d, c.word, c.to);
    StoreWorld w;
    w.fs.PutFile("/d.db", d);
    ASSERT_TRUE(w.store->OpenStoreFile(1, "/d.db"));
    const int g = w.store->OpenSubtree(1, G({1}));
    ASSERT_GT(g, 0);
    if (!c.forward) w.store->StoreSeekEnd(g);
    std::string k;
    int steps = 0;
    try {
      while (steps < 10000 &&
             (c.forward ? w.store->StoreNextKey(g, k) : w.store->StorePrevKey(g, k)))
        ++steps;
      ADD_FAILURE() << "the walk ended after " << steps << " keys without a report";
    } catch (const StoreFault& f) {
      EXPECT_EQ(std::string(f.what), "FileDamaged");
    }
  }
}

TEST_F(StoreDamage, RandomByteDamageNeverCrashes) {
  const std::string good = Sample();
  uint32_t seed = 7;
  for (int round = 0; round < 300; ++round) {
    std::string d = good;
    for (int n = 0; n < 4; ++n) {
      seed = seed * 1103515245u + 12345u;
      const size_t at = (seed >> 8) % d.size();
      seed = seed * 1103515245u + 12345u;
      d[at] = static_cast<char>(seed >> 16);
    }
    // Four bytes may land where nothing reads them (a value, the slack after `used`):
    // then nothing is reported. Never a misuse or any other report.
    const std::string got = Run(d);
    EXPECT_TRUE(got.empty() || ReportsDamage(got)) << "round " << round << ": " << got;
  }
}

}  // namespace
}  // namespace cv::test
