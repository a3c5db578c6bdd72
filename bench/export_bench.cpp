// Exporting the generated workload (workload.h, 100,000 records of 10 fields) to
// comma-separated text, against SQLite in the same run:
//   Corvanta        ExportRecords to ASCII through a layout of the ten fields (amount with
//                   2 decimals, qty with none), all records in key order, into a file
//   SqliteShell     the sqlite3 program's `.mode csv` export of the same table into a file
//                   (a whole process: `sqlite3 -csv FILE "SELECT * FROM t" > out.csv`)
//   SqliteInProcess the same rows stepped through the C interface and written as the shell
//                   writes them (quotes where a value needs them), without the process
// Each iteration writes its file afresh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/links.h"
#include "database/record_order.h"
#include "database/work_progress.h"
#include "output/export_run.h"
#include "store/page_format.h"
#include "workload.h"

namespace {

using bench::Fail;

const std::vector<std::string>& kFields = bench::kAllFields;

bench::Workload& W() {
  static bench::Workload w(kFields, "");
  return w;
}

void BM_Export_Corvanta(benchmark::State& state) {
  cv::Store& s = *W().store;
  bench::PutExportLayout(W(), kFields);
  const std::string out = W().dir + "/out.asc";
  cv::Clock clock;
  cv::KeyOrder order;
  cv::NoLinks links;
  const cv::ExportWorld world{s, 1, *W().io, clock, order, links};
  cv::QuietProgress quiet;
  uint32_t written = 0;
  for (auto _ : state) {
    cv::LentSlot records(s, s.OpenSubtree(1, cv::KeyByte(5)));
    cv::ExportJob job;
    job.type = cv::ExportType::Ascii;
    job.fileName = out;
    job.layout = 1;
    job.browseSet = records.get();
    job.allRecords = true;
    job.setCount = static_cast<uint32_t>(W().records);
    const cv::ExportResult r = cv::ExportRecords(world, job, quiet);
    if (r.end != cv::ExportEnd::Completed) Fail("the export did not complete");
    written = r.written;
  }
  if (written != static_cast<uint32_t>(W().records)) Fail("the export missed records");
  state.counters["records"] = written;
  state.counters["bytes"] = static_cast<double>(bench::FileSize(out));
}

void BM_Export_SqliteShell(benchmark::State& state) {
  const std::string out = W().dir + "/out.csv";
  const std::string command = bench::SqliteShellCommand(W(), "-csv", "SELECT * FROM t", out);
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) Fail("sqlite3 failed");
  state.counters["bytes"] = static_cast<double>(bench::FileSize(out));
}

// A value as the shell's csv mode writes it: in quotes, each quote doubled, when it holds
// a comma, a quote or a line end.
void PutCsvValue(std::string& out, const char* text) {
  const std::string_view v(text ? text : "");
  if (v.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void BM_Export_SqliteInProcess(benchmark::State& state) {
  bench::Sqlite& q = W().sql;
  const std::string out = W().dir + "/out-inprocess.csv";
  for (auto _ : state) {
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) Fail("cannot create " + out);
    sqlite3_stmt* st = q.Prepare("SELECT * FROM t");
    std::string line;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      line.clear();
      for (int c = 0; c < columns; ++c) {
        if (c > 0) line += ',';
        PutCsvValue(line, reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
      }
      line += "\r\n";
      std::fwrite(line.data(), 1, line.size(), f);
    }
    sqlite3_finalize(st);
    std::fclose(f);
  }
  state.counters["bytes"] = static_cast<double>(bench::FileSize(out));
}

BENCHMARK(BM_Export_Corvanta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export_SqliteShell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export_SqliteInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });  // both files built before any timing
}
