// corvanta-make's work on a definition of many fields: reading it and making the key tree
// (the catalogue with every field, then the rest in key order), all in memory; and
// `corvanta-dump --definition` on a file whose layout holds many items. The time per field
// or item should not grow with their number.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "definition/definition_printer.h"
#include "store/bulk_load.h"

namespace {

std::string ManyFields(int n) {
  std::string text = "[fields]\n";
  for (int i = 0; i < n; ++i) text += "F" + std::to_string(i) + " text\n";
  return text;
}

class CountingSink : public cv::TreeSink {
 public:
  bool OpenGroup(std::string_view) override { return ++n, true; }
  bool PutEntry(std::string_view, std::string_view) override { return ++n, true; }
  bool CloseGroup() override { return true; }
  size_t n = 0;
};

void BM_MakeFields(benchmark::State& state) {
  const std::string text = ManyFields(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cv::Definition def;
    cv::DefinitionProblems problems;
    if (!cv::ParseDefinition(text, "many.def", {}, def, problems))
      state.SkipWithError("refused");
    CountingSink sink;
    std::string error;
    if (!cv::EmitDatabaseTree(def, sink, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(sink.n);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeFields)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

// A layout of n text items, 40 a line.
std::string ManyItems(int n) {
  std::string text = "[fields]\nName text\n[layout]\n";
  for (int i = 0; i < n; ++i)
    text += "text " + std::to_string(i / 40 + 1) + "," + std::to_string(i % 40 * 3 + 1) +
            " \"ab\"\n";
  return text;
}

void BM_PrintManyItems(benchmark::State& state) {
  cv::Definition def;
  cv::DefinitionProblems problems;
  if (!cv::ParseDefinition(ManyItems(static_cast<int>(state.range(0))), "items.def", {}, def,
                           problems))
    state.SkipWithError("refused");
  cv::PageImage image;
  cv::ImagePageSink pages(image);
  cv::BulkLoader loader(pages);
  std::string error;
  if (!cv::EmitDatabaseTree(def, loader, error) || !loader.Finish())
    state.SkipWithError("not built");
  for (auto _ : state) {
    std::ostringstream out;
    std::vector<std::string> notes;
    if (!cv::PrintDefinition(image, out, notes, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.tellp());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["pages"] = static_cast<double>(image.bytes.size() / 512);
}
BENCHMARK(BM_PrintManyItems)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
