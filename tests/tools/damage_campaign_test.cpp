// A fixed campaign of damage: seeded bit flips, truncations, zeroed and swapped pages of the
// demo and of a file of 5,000 records. For every damaged file the check (structure, then
// data) runs, the store opens it and walks every key as the program would, and the demo's
// copies are printed as definitions. Nothing may crash or hang (the suite also runs under the
// sanitizers), a file the key tree cannot be read from must fail the check, and a file that
// passes the check must be readable whole by the store. The share of damage the check
// reports is printed (docs/fuzzing.md records it).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "database/data_check.h"
#include "definition/definition_printer.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/store_dump.h"
#include "store/throwing_events.h"
#include "support/e2e_process.h"

namespace cv::test {
namespace {

enum class DamageKind { Flips, Truncation, ZeroedPage, SwappedPages };

// The damage of one seed: its kind comes from the seed, its place from the random numbers.
std::string Damaged(const std::string& bytes, uint32_t seed) {
  std::mt19937 rnd(seed * 2654435761u + 11u);
  std::string out = bytes;
  const size_t pages = out.size() / kBlockSize;
  auto page = [&] { return 1 + rnd() % (pages - 1); };  // page 1 (the root) is damaged too
  switch (static_cast<DamageKind>(seed % 4)) {
    case DamageKind::Flips:
      for (uint32_t n = 1 + rnd() % 8; n > 0; --n)
        out[rnd() % out.size()] ^= char(1 << (rnd() % 8));
      break;
    case DamageKind::Truncation:
      out.resize((1 + rnd() % (pages - 1)) * kBlockSize);
      break;
    case DamageKind::ZeroedPage:
      out.replace((page() - 1 + rnd() % 2) * kBlockSize, kBlockSize, kBlockSize, '\0');
      break;
    case DamageKind::SwappedPages: {
      const size_t a = page(), b = page();
      std::string pa = out.substr(a * kBlockSize, kBlockSize);
      out.replace(a * kBlockSize, kBlockSize, out.substr(b * kBlockSize, kBlockSize));
      out.replace(b * kBlockSize, kBlockSize, pa);
      break;
    }
  }
  return out;
}

PageImage ImageOf(const std::string& bytes) {
  PageImage image;
  image.bytes.assign(bytes.begin(), bytes.end());
  return image;
}

// Opens the file in a store and walks every key of every group, reading each value. False
// when the store reported damage on the way.
bool StoreReadsWhole(const std::string& bytes) {
  MemoryFileSystem fs;
  fs.PutFile("/f.db", bytes);
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  ThrowingStoreEvents events;
  Store store(io, events, 64);
  try {
    if (!store.OpenStoreFile(1, "/f.db")) return false;
    std::vector<int> open = {1};
    std::string key, value;
    ValueKind kind = ValueKind::None;
    while (!open.empty()) {
      if (!store.StoreNext(open.back(), key, value, &kind)) {
        if (open.size() > 1) store.CloseSlot(open.back());
        open.pop_back();
        continue;
      }
      if (kind == ValueKind::Group) open.push_back(store.OpenCurrentSubtree(open.back()));
    }
    store.CloseStoreFile(1);
    return true;
  } catch (const StoreReportError&) {
    return false;
  }
}

std::string DumpOf(const PageImage& image, bool& readable) {
  std::ostringstream out;
  DumpWriter writer(out);
  std::string error;
  readable = DumpStoreTree(image, writer, error);
  return out.str();
}

struct Tally {
  int files = 0;
  int changed = 0;   // the key tree differs from the original's (or cannot be read)
  int reported = 0;  // of those, found by the check
};

void Campaign(const std::string& name, const std::string& bytes, uint32_t seeds,
              bool printDefinitions, Tally& tally) {
  bool readable = false;
  const std::string original = DumpOf(ImageOf(bytes), readable);
  ASSERT_TRUE(readable);
  for (uint32_t seed = 0; seed < seeds; ++seed) {
    SCOPED_TRACE(name + " seed " + std::to_string(seed));
    const std::string damaged = Damaged(bytes, seed);
    if (damaged == bytes) continue;
    const PageImage image = ImageOf(damaged);
    std::vector<std::string> problems = CheckStoreImage(image);
    if (problems.empty()) problems = CheckDatabaseImage(image);
    const std::string dump = DumpOf(image, readable);
    if (!readable) {
      EXPECT_FALSE(problems.empty()) << "the key tree does not read, yet the check passes";
    }
    const bool whole = StoreReadsWhole(damaged);
    if (problems.empty()) {
      EXPECT_TRUE(whole) << "the check passes, yet the store reports damage";
    }
    if (printDefinitions) {
      std::ostringstream out;
      std::vector<std::string> notes;
      std::string error;
      PrintDefinition(image, out, notes, error);
    }
    ++tally.files;
    if (!readable || dump != original) {
      ++tally.changed;
      if (!problems.empty()) ++tally.reported;
    }
  }
}

std::string ManyRecords(int n) {
  std::string text =
      "[fields]\nName text\nCity text\nAmount number\nSince date\n[records]\n"
      "Name,City,Amount,Since\n";
  for (int i = 0; i < n; ++i)
    text += "Name " + std::to_string(i * 7919 % n) + ",City " + std::to_string(i % 97) + "," +
            std::to_string(i * 13 % 1000) + "." + std::to_string(i % 100) + "," +
            std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/" +
            std::to_string(50 + i % 50) + "\n";
  return text;
}

TEST(DamageCampaign, NoDamageCrashesOrHangsAndTheCheckFindsWhatTheStoreCannotRead) {
  TempDir dir;
  ASSERT_EQ(MakeDemo(dir).status, 0);
  ASSERT_EQ(MakeDatabase(dir, ManyRecords(5000), "many").status, 0);
  std::string demo, many;
  ASSERT_TRUE(dir.ReadFile("customers.db", demo));
  ASSERT_TRUE(dir.ReadFile("many.db", many));
  Tally small, large;
  Campaign("demo", demo, 240, true, small);
  Campaign("5,000 records", many, 40, false, large);
  for (const auto& [name, t] : {std::pair{"demo", small}, std::pair{"5,000 records", large}})
    std::printf(
        "damage campaign, %s: %d damaged files, %d with a changed key tree, %d of those "
        "reported by the check\n",
        name, t.files, t.changed, t.reported);
}

}  // namespace
}  // namespace cv::test
