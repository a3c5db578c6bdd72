// What the rollback journal costs. The same workload (records of 10 fields added to a new
// store file, committed after every `commit` records as a long run does, or after each one
// as the record screens do) with database files journaled and without, on real files in a
// temporary directory and in memory (where only the journal's own work shows).
//
//   journal_bench --benchmark_filter=Disk    the figures that matter (syncs included)
//
// Arguments of each benchmark: journal (1) or not (0), records per commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_events.h"

namespace {

class QuietEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { std::abort(); }
  [[noreturn]] void FileDamaged() override { std::abort(); }
  void DiskFull() override { std::abort(); }
  [[noreturn]] void CompressFailed() override { std::abort(); }
  [[noreturn]] void TooManyFiles() override { std::abort(); }
  [[noreturn]] void InternalError(std::string_view) override { std::abort(); }
  bool KeyWaiting() override { return false; }
};

std::string Component(const std::string& s) {
  return std::string(1, static_cast<char>(s.size())) + s;
}

// Adds `records` records to a new file, committing after every `perCommit`.
void AddRecords(cv::FileSystem& fs, const std::string& path, bool journal, int records,
                int perCommit) {
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler, cv::BlockIoOptions{journal});
  QuietEvents events;
  cv::Store store(io, events, 4096);
  if (!store.CreateStoreFile(1, path)) std::abort();
  store.StorePut(1, Component("r") + '\0', "");
  for (int r = 0; r < records; ++r) {
    char id[16];
    std::snprintf(id, sizeof id, "%07d", r * 7919 % 1000003);  // not in key order
    const std::string rec = Component("r") + Component(id);
    store.StorePut(1, rec + '\0', "");
    for (int f = 1; f <= 10; ++f)
      store.StorePut(1, rec + Component("f" + std::to_string(f)),
                     "value " + std::to_string(r * 31 + f * 7) + std::string(f * 3, 'x'));
    if ((r + 1) % perCommit == 0) store.FlushStore();
  }
  store.CloseStoreFile(1);
}

int RecordsFor(int perCommit) { return perCommit == 1 ? 300 : 10000; }

void BM_Disk(benchmark::State& state) {
  const bool journal = state.range(0) != 0;
  const int perCommit = static_cast<int>(state.range(1));
  std::string dir = (std::filesystem::temp_directory_path() / "cvbenchXXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) std::abort();
  cv::PosixFileSystem fs(dir);
  const int records = RecordsFor(perCommit);
  for (auto _ : state) {
    AddRecords(fs, "bench.db", journal, records, perCommit);
    state.PauseTiming();
    fs.Remove("bench.db");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * records);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_Memory(benchmark::State& state) {
  const bool journal = state.range(0) != 0;
  const int perCommit = static_cast<int>(state.range(1));
  const int records = RecordsFor(perCommit);
  for (auto _ : state) {
    cv::MemoryFileSystem fs;
    AddRecords(fs, "/bench.db", journal, records, perCommit);
  }
  state.SetItemsProcessed(state.iterations() * records);
}

BENCHMARK(BM_Disk)
    ->ArgNames({"journal", "per_commit"})
    ->ArgsProduct({{0, 1}, {200, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Memory)
    ->ArgNames({"journal", "per_commit"})
    ->ArgsProduct({{0, 1}, {200, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
