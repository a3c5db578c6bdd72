// The keyed store's own operations over record-shaped keys: (5)(record)(field) = value,
// 10 fields a record, 10^4, 10^5 and 10^6 keys, on real files in a temporary directory
// (disk) and on the in-memory file system (memory).
//
//   put   a new file filled key by key in key order or in a shuffled order, then closed
//         (flush and commit are part of the time); time per key
//   get   StoreGet of random keys of a file built once by the bulk loader, through the main
//         slot with the full key or through a sub-tree slot on (5); time per key
//   walk  the whole group (5) with StoreNext: each record group, then a sub-tree slot on it
//         walked field by field; time per entry (records and fields)
//
// Values have the shapes of the benchmark workload generator (name, city, state, zip,
// amount, date, time, a note of 6 to 10 words, category, quantity), made deterministically
// here. The page cache has the program's size (CORVANTA_CACHE_PAGES, by default 32 MiB, so
// that get and walk run on a warm cache; CORVANTA_CACHE_PAGES=11 shows the smallest cache);
// the counter `pages` gives the file's size and `levels` the index levels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/bulk_load.h"
#include "store/page_cache.h"
#include "store/store.h"
#include "store/store_events.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "store_bench: %s\n", what);
  std::abort();
}

class QuietEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { Fail("error in file"); }
  [[noreturn]] void FileDamaged() override { Fail("file damaged"); }
  void DiskFull() override { Fail("disk full"); }
  [[noreturn]] void CompressFailed() override { Fail("compress failed"); }
  [[noreturn]] void TooManyFiles() override { Fail("too many files"); }
  [[noreturn]] void InternalError(std::string_view) override { Fail("internal error"); }
  bool KeyWaiting() override { return false; }
};

// ---- the workload ----

constexpr int kFields = 10;
constexpr int kMaxRecords = 100000;  // 10^6 keys

// SplitMix64: the same numbers on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  template <size_t N>
  const char* Pick(const char* const (&table)[N]) {
    return table[Below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

const char* const kFirst[] = {"James",   "Mary",  "John",    "Patricia",  "Robert", "Jennifer",
                              "Michael", "Linda", "William", "Elizabeth", "David",  "Barbara",
                              "Richard", "Susan", "Joseph",  "Jessica",   "Thomas", "Sarah"};
const char* const kLast[] = {"Smith",     "Johnson", "Williams", "Brown",     "Jones",
                             "Garcia",    "Miller",  "Davis",    "Rodriguez", "Martinez",
                             "Hernandez", "Lopez",   "Gonzalez", "Wilson",    "Anderson",
                             "Taylor",    "Moore",   "Jackson"};
const char* const kCityA[] = {"Spring", "Green", "Oak",   "Maple", "River", "Lake", "Fair",
                              "Clear",  "Red",   "Stone", "Pine",  "Cedar", "Mill", "Bay"};
const char* const kCityB[] = {"field", "ville", "ton", "dale", "wood", "port", "view", "burg"};
const char* const kStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA",
                               "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD"};
const char* const kCats[] = {"Hardware", "Software", "Books",  "Music",  "Garden", "Tools",
                             "Toys",     "Food",     "Office", "Travel", "Health", "Sports"};
const char* const kSyl[] = {"ba", "be", "bi", "bo", "da", "de", "di", "ka", "ke",
                            "ko", "la", "le", "li", "ma", "me", "mo", "na", "ni",
                            "ra", "ri", "sa", "so", "ta", "te", "to", "va"};

std::string Word(Rng& rng) {
  std::string w;
  for (int n = rng.Between(2, 4); n > 0; --n) w += rng.Pick(kSyl);
  return w;
}

std::string FieldValue(Rng& rng, int field) {
  char buf[32];
  switch (field) {
    case 1:
      return std::string(rng.Pick(kFirst)) + " " + rng.Pick(kLast);
    case 2:
      return std::string(rng.Pick(kCityA)) + rng.Pick(kCityB);
    case 3:
      return rng.Pick(kStates);
    case 4:
      std::snprintf(buf, sizeof buf, "%05d", rng.Below(100000));
      return buf;
    case 5:
      std::snprintf(buf, sizeof buf, "%d.%02d", rng.Below(10000), rng.Below(100));
      return buf;
    case 6:
      std::snprintf(buf, sizeof buf, "%d/%d/%02d", rng.Between(1, 12), rng.Between(1, 28),
                    rng.Below(100));
      return buf;
    case 7:
      std::snprintf(buf, sizeof buf, "%02d:%02d", rng.Below(24), rng.Below(60));
      return buf;
    case 8: {
      std::string note = Word(rng);
      for (int n = rng.Between(6, 10) - 1; n > 0; --n) note += " " + Word(rng);
      return note;
    }
    case 9:
      return rng.Pick(kCats);
    default:
      return std::to_string(rng.Between(1, 1000));
  }
}

// The identifier that follows `id` in creation order (1 .. 7F, 80 80 .. BF FF, C0 40 00 ..).
std::string NextId(std::string id) {
  static const int limit[] = {0, 0x80, 0xC0, 0xE0};
  static const int lower[] = {0, 0x00, 0x80, 0xC0};
  if (id.empty()) return "\x01";
  for (size_t i = id.size(); i-- > 0;)
    if (++reinterpret_cast<unsigned char&>(id[i]) != 0) break;
  const size_t n = id.size();
  if (n < 4 && static_cast<unsigned char>(id[0]) >= limit[n])
    id.insert(id.begin() + 1, static_cast<char>(static_cast<unsigned char>(id[0]) - lower[n]));
  return id;
}

std::string Component(std::string_view c) {
  return std::string(1, static_cast<char>(c.size())) + std::string(c);
}

struct Record {
  std::string id;
  std::string values[kFields];
};

// The first `records` records of the workload, in key order (a prefix of the largest).
const std::vector<Record>& Records() {
  static const std::vector<Record> all = [] {
    std::vector<Record> out(kMaxRecords);
    Rng rng(20240601);
    std::string id;
    for (Record& r : out) {
      id = NextId(id);
      r.id = id;
      for (int f = 0; f < kFields; ++f) r.values[f] = FieldValue(rng, f + 1);
    }
    return out;
  }();
  return all;
}

// Key of field f (0-based) of record r, from the top of the file and inside (5).
std::string InGroupKey(int r, int f) {
  return Component(Records()[r].id) + Component(std::string(1, static_cast<char>(f + 1)));
}
std::string FullKey(int r, int f) { return Component("\x05") + InGroupKey(r, f); }

int RecordsFor(int64_t keys) { return static_cast<int>(keys / kFields); }

// (record, field) pairs of the first `records` records, in key order or shuffled.
std::vector<std::pair<int, int>> Order(int records, bool shuffled) {
  std::vector<std::pair<int, int>> order;
  order.reserve(static_cast<size_t>(records) * kFields);
  for (int r = 0; r < records; ++r)
    for (int f = 0; f < kFields; ++f) order.emplace_back(r, f);
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937_64(7));
  return order;
}

// ---- where the files live ----

enum Medium : int { kDisk = 0, kMemory = 1 };

class TempDir {
 public:
  TempDir() {
    path_ = (std::filesystem::temp_directory_path() / "cvstorebenchXXXXXX").string();
    if (::mkdtemp(path_.data()) == nullptr) Fail("cannot make a temporary directory");
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// One file system of each medium for the whole run; the disk one in a temporary directory.
struct Worlds {
  TempDir dir;
  cv::PosixFileSystem disk{dir.path()};
  cv::MemoryFileSystem memory;
  cv::FileSystem& Of(int medium) {
    return medium == kDisk ? static_cast<cv::FileSystem&>(disk) : memory;
  }
  static std::string Name(int medium, const std::string& base) {
    return medium == kDisk ? base : "/" + base;
  }
};

Worlds& TheWorlds() {
  static Worlds w;
  return w;
}

// A store over one file system, as the program sets it up.
struct StoreOn {
  explicit StoreOn(cv::FileSystem& fs) : io(fs, flags, handler) {}
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io;
  QuietEvents events;
  cv::Store store{io, events, cv::CachePagesFromEnvironment()};
};

// The file of the first `records` records, built once per medium and size by the bulk loader.
const std::string& LoadedFile(int medium, int records) {
  static std::map<std::pair<int, int>, std::string> built;
  auto it = built.find({medium, records});
  if (it != built.end()) return it->second;
  const std::string name = Worlds::Name(medium, "loaded-" + std::to_string(records) + ".db");
  std::unique_ptr<cv::FileHandle> file;
  if (TheWorlds().Of(medium).Open(name, cv::OpenMode::Create, file) != cv::IoStatus::Ok)
    Fail("cannot create the loaded file");
  cv::FilePageSink sink(*file);
  cv::BulkLoader loader(sink);
  bool ok = loader.PutEntry("", "HBAM1205DEC84") && loader.OpenGroup("\x05");
  for (int r = 0; ok && r < records; ++r) {
    const Record& rec = Records()[r];
    ok = loader.OpenGroup(rec.id);
    for (int f = 0; ok && f < kFields; ++f)
      ok = loader.PutEntry(std::string(1, static_cast<char>(f + 1)), rec.values[f]);
    ok = ok && loader.CloseGroup();
  }
  if (!ok || !loader.CloseGroup() || !loader.Finish() || file->Sync() != cv::IoStatus::Ok)
    Fail("bulk load failed");
  return built.emplace(std::make_pair(medium, records), name).first->second;
}

uint16_t PageCount(cv::Store& store) {
  return store.cache().GetPage(*store.FileOf(1), 1).word(4);
}
int RootLevel(cv::Store& store) { return store.cache().GetPage(*store.FileOf(1), 1).data()[0]; }

// ---- put ----

// Args: keys, shuffled (0 key order, 1 random order), medium.
void BM_Put(benchmark::State& state) {
  const int records = RecordsFor(state.range(0));
  const bool shuffled = state.range(1) != 0;
  const int medium = static_cast<int>(state.range(2));
  const auto order = Order(records, shuffled);
  std::vector<std::string> keys;
  keys.reserve(order.size());
  for (auto [r, f] : order) keys.push_back(FullKey(r, f));
  cv::FileSystem& fs = TheWorlds().Of(medium);
  const std::string name = Worlds::Name(medium, "put.db");
  uint16_t pages = 0;
  int levels = 0;
  for (auto _ : state) {
    StoreOn s(fs);
    if (!s.store.CreateStoreFile(1, name)) Fail("cannot create the file");
    for (size_t i = 0; i < keys.size(); ++i)
      s.store.StorePut(1, keys[i], Records()[order[i].first].values[order[i].second]);
    state.PauseTiming();
    pages = PageCount(s.store);
    levels = RootLevel(s.store);
    state.ResumeTiming();
    if (!s.store.CloseStoreFile(1)) Fail("close failed");
    state.PauseTiming();
    fs.Remove(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(state.iterations() * keys.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pages"] = pages;
  state.counters["levels"] = levels;
}

// ---- get ----

constexpr int kProbeCount = 1 << 16;

// Args: keys, through (0 main slot with the full key, 1 sub-tree slot on (5)), medium.
void BM_Get(benchmark::State& state) {
  const int records = RecordsFor(state.range(0));
  const bool viaSubtree = state.range(1) != 0;
  const int medium = static_cast<int>(state.range(2));
  const std::string& name = LoadedFile(medium, records);
  StoreOn s(TheWorlds().Of(medium));
  if (!s.store.OpenStoreFile(1, name)) Fail("cannot open the loaded file");
  const int slot = viaSubtree ? s.store.OpenSubtree(1, Component("\x05") + '\0') : 1;
  if (slot < 0) Fail("no group (5)");

  std::vector<std::string> probes;
  probes.reserve(kProbeCount);
  Rng rng(99);
  for (int i = 0; i < kProbeCount; ++i) {
    const int r = rng.Below(records), f = rng.Below(kFields);
    probes.push_back(viaSubtree ? InGroupKey(r, f) : FullKey(r, f));
  }
  // Every page into the cache before timing: the file fits.
  std::string value;
  for (int r = 0; r < records; ++r)
    for (int f = 0; f < kFields; ++f)
      if (!s.store.StoreGet(slot, viaSubtree ? InGroupKey(r, f) : FullKey(r, f), value))
        Fail("a loaded key is missing");

  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.store.StoreGet(slot, probes[i], value));
    i = (i + 1) & (kProbeCount - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pages"] = PageCount(s.store);
  state.counters["levels"] = RootLevel(s.store);
  if (viaSubtree) s.store.CloseSlot(slot);
  s.store.CloseStoreFile(1);
}

// ---- walk ----

// Args: keys, medium. One iteration walks all of (5).
void BM_Walk(benchmark::State& state) {
  const int records = RecordsFor(state.range(0));
  const int medium = static_cast<int>(state.range(1));
  const std::string& name = LoadedFile(medium, records);
  StoreOn s(TheWorlds().Of(medium));
  if (!s.store.OpenStoreFile(1, name)) Fail("cannot open the loaded file");
  const int group = s.store.OpenSubtree(1, Component("\x05") + '\0');
  if (group < 0) Fail("no group (5)");
  const int field = s.store.AllocSlot();

  auto walk = [&] {
    std::string key, value;
    cv::ValueKind kind;
    int64_t entries = 0;
    s.store.StoreRewind(group);
    while (s.store.StoreNext(group, key, value, &kind)) {
      ++entries;
      s.store.OpenCurrentSubtreeInto(group, field);
      while (s.store.StoreNext(field, key, value)) ++entries;
      s.store.CloseStoreFile(field);
    }
    return entries;
  };
  const int64_t expected = static_cast<int64_t>(records) * (kFields + 1);
  if (walk() != expected) Fail("the walk missed entries");  // and warms the cache

  for (auto _ : state) benchmark::DoNotOptimize(walk());
  state.SetItemsProcessed(state.iterations() * expected);
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(state.iterations() * expected),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pages"] = PageCount(s.store);
  s.store.FreeSlot(field);
  s.store.CloseSlot(group);
  s.store.CloseStoreFile(1);
}

void PutArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"keys", "random", "memory"});
  for (int64_t keys : {10000, 100000, 1000000})
    for (int shuffled : {0, 1})
      for (int medium : {kDisk, kMemory}) b->Args({keys, shuffled, medium});
}

BENCHMARK(BM_Put)->Apply(PutArgs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Get)
    ->ArgNames({"keys", "subtree", "memory"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {kDisk, kMemory}})
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Walk)
    ->ArgNames({"keys", "memory"})
    ->ArgsProduct({{10000, 100000, 1000000}, {kDisk, kMemory}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
