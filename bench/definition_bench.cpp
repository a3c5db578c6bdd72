// corvanta-make's work on a definition of many fields: reading it and making the key tree
// (the catalogue with every field, then the rest in key order), all in memory. The time
// per field should not grow with their number.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "definition/definition.h"
#include "definition/definition_builder.h"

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

}  // namespace

BENCHMARK_MAIN();
