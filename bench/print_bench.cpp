// Printing the generated workload (workload.h, 100,000 records) through a two-line layout
// into a file, against the sqlite3 program writing the same columns in the same run:
//   Corvanta     RunPrint ("Print") to a file on "Other (no control codes)": a Body of two
//                lines (name, city and amount with 2 decimals; the note below), 66 lines
//                a page with a form feed, all records in key order
//   SqliteShell  `sqlite3 -list FILE "SELECT name, city, amount, note FROM t" > out.txt`
//                (a whole process: `.mode list`)
// Each iteration writes its file afresh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/layout_model.h"
#include "database/links.h"
#include "database/work_progress.h"
#include "output/print_destination.h"
#include "output/print_run.h"
#include "store/page_format.h"
#include "workload.h"

namespace {

using bench::Fail;

const std::vector<std::string> kFields = {"name", "city", "amount", "note"};

bench::Workload& W() {
  static bench::Workload w(kFields, "");
  return w;
}

// Layout 1: name, city and amount on line 1, the note on line 2, as one Body.
void PutPrintLayout(cv::Store& s) {
  const struct {
    uint16_t line;
    uint8_t column, width;
    cv::FieldType type;
    uint8_t format;
  } items[] = {
      {1, 1, 24, cv::FieldType::Text, cv::kDefaultDisplayFormat},
      {1, 26, 16, cv::FieldType::Text, cv::kDefaultDisplayFormat},
      {1, 43, 12, cv::FieldType::Number, 0xD2},
      {2, 3, 60, cv::FieldType::Text, cv::kDefaultDisplayFormat},
  };
  for (size_t i = 0; i < kFields.size(); ++i) {
    cv::LayoutItem item;
    item.line = items[i].line;
    item.column = items[i].column;
    item.width = items[i].width;
    item.attribute = cv::kTextAttribute;
    item.type = items[i].type;
    item.format = items[i].format;
    item.field = W().fields[i];
    cv::PutLayoutItem(s, 1, 1, item);
  }
  cv::LayoutPartition body;
  body.firstLine = 1;
  body.lastLine = 2;
  body.kind = cv::PartitionKind::Body;
  cv::PutLayoutPartition(s, 1, 1, body);
}

class NoPrompts final : public cv::PrintPrompts {
 public:
  bool Pause() override { return true; }
  bool FirstPageNumber(int& n) override {
    n = 1;
    return true;
  }
};

void BM_Print_Corvanta(benchmark::State& state) {
  cv::Store& s = *W().store;
  PutPrintLayout(s);
  const std::string out = W().dir + "/out.prn";
  cv::Clock clock;
  cv::NoLinks links;
  const cv::PrintWorld world{s, 1, clock, links};
  cv::QuietProgress quiet;
  NoPrompts prompts;
  uint32_t printed = 0;
  for (auto _ : state) {
    cv::LentSlot records(s, s.OpenSubtree(1, cv::KeyByte(5)));
    cv::PrintJob job;
    job.options.printer = 1;
    job.options.paperLength = 66;
    job.layout = 1;
    job.browseSet = records.get();
    cv::FileTarget file(*W().io, out);
    if (!file.Open()) Fail("cannot create " + out);
    const cv::PrintResult r = cv::RunPrint(world, job, file, prompts, quiet);
    if (!file.Close() || r.end != cv::PrintEnd::Completed) Fail("the print did not complete");
    printed = r.printed;
  }
  if (printed != static_cast<uint32_t>(W().records)) Fail("the print missed records");
  state.counters["records"] = printed;
  state.counters["bytes"] = static_cast<double>(bench::FileSize(out));
}

void BM_Print_SqliteShell(benchmark::State& state) {
  const std::string out = W().dir + "/out.txt";
  const std::string command =
      bench::SqliteShellCommand(W(), "-list", "SELECT name, city, amount, note FROM t", out);
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) Fail("sqlite3 failed");
  state.counters["bytes"] = static_cast<double>(bench::FileSize(out));
}

BENCHMARK(BM_Print_Corvanta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Print_SqliteShell)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });  // both files built before any timing
}
