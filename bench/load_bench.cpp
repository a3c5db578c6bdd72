// The bulk loader, the structure checker and the dump walk over a file of 100,000 records
// of 10 fields ((5)(record)(field) = value, about 10^6 keys), all in memory.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "store/bulk_load.h"
#include "store/store_check.h"
#include "store/store_dump.h"

namespace {

// The identifier that follows `id` in creation order (1 .. 7F, 80 80 .. BF FF, C0 40 00 ..).
std::string NextId(std::string id) {
  // Both tables are indexed by the identifier's length in bytes: `limit` is the first lead byte
  // too large for that length, `lower` the length's smallest lead byte.
  static const int limit[] = {0, 0x80, 0xC0, 0xE0};
  static const int lower[] = {0, 0x00, 0x80, 0xC0};
  if (id.empty()) return "\x01";
  // Big-endian increment: a byte that wraps to 0 carries into the one before it, so 80 FF becomes
  // 81 00.
  for (size_t i = id.size(); i-- > 0;)
    if (++reinterpret_cast<unsigned char&>(id[i]) != 0) break;
  const size_t n = id.size();
  // Past its range the identifier grows by one byte: 7F steps to 80, and 80 - 00 is inserted to
  // give 80 80; BF FF steps to C0 00 and becomes C0 40 00.
  if (n < 4 && static_cast<unsigned char>(id[0]) >= limit[n])
    id.insert(id.begin() + 1, static_cast<char>(static_cast<unsigned char>(id[0]) - lower[n]));
  return id;
}

const std::string& RecordsDump() {
  static const std::string text = [] {
    std::ostringstream out;
    cv::DumpWriter w(out);
    w.PutEntry("", "HBAM1205DEC84");
    w.OpenGroup("\x05");
    std::string id;
    for (int r = 0; r < 100000; ++r) {
      // Must advance through every identifier in turn; the 100,000th is C1 86 A0.
      id = NextId(id);
      w.OpenGroup(id);
      for (int f = 1; f <= 10; ++f)
        w.PutEntry(std::string(1, static_cast<char>(f)),
                   "value " + std::to_string(r * 31 + f * 7));
      w.CloseGroup();
    }
    w.CloseGroup();
    return out.str();
  }();
  return text;
}

cv::PageImage Loaded() {
  cv::PageImage image;
  cv::ImagePageSink sink(image);
  cv::BulkLoader loader(sink);
  std::istringstream in(RecordsDump());
  std::string error;
  // Finish runs only after a complete parse, and either failure aborts.
  if (!cv::ParseDump(in, loader, error) || !loader.Finish()) std::abort();
  return image;
}

void BM_ParseAndLoad(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Loaded().bytes.data());
  // Counts field values only: 100,000 records times 10.
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ParseAndLoad)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
  // Loaded outside the loop, so only the check is timed.
  const cv::PageImage image = Loaded();
  for (auto _ : state) {
    if (!cv::CheckStoreImage(image).empty()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  state.counters["pages"] = image.pageCount();
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

void BM_Dump(benchmark::State& state) {
  const cv::PageImage image = Loaded();
  for (auto _ : state) {
    // A fresh stream each pass keeps the output from accumulating.
    std::ostringstream out;
    cv::DumpWriter w(out);
    std::string error;
    if (!cv::DumpStoreTree(image, w, error)) std::abort();
    benchmark::DoNotOptimize(out.str().size());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_Dump)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
