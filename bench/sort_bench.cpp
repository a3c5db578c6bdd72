// Sorting the generated workload (workload.h) by state, city and amount descending, and
// walking every record in that order, against SQLite in the same run:
//   Corvanta/1         RunSort builds the sorted index (8), with the rollback journal and
//                      its commits as the Sort screen runs it; then a walker steps through
//                      all records
//   Corvanta/0         the same without the journal: what the journal costs
//   Sqlite             CREATE INDEX on (state, city, amount DESC), then the SELECT of every
//                      rowid in that order
// Each iteration starts from the unsorted file (SQLite: the index dropped).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "database/record_index.h"
#include "database/sort_fields.h"
#include "database/sort_run.h"
#include "database/sort_walker.h"
#include "database/work_progress.h"
#include "store/page_format.h"
#include "workload.h"

namespace {

using bench::Exec;
using bench::Fail;

bench::Workload& W() {
  static bench::Workload w({"state", "city", "amount"}, "");
  return w;
}

void PutOrder(cv::Store& s) {
  const cv::SortEntry entries[] = {
      {cv::SortDirection::Ascending, cv::FieldType::Text, W().fields[0], ""},
      {cv::SortDirection::Ascending, cv::FieldType::Text, W().fields[1], ""},
      {cv::SortDirection::Descending, cv::FieldType::Number, W().fields[2], ""},
  };
  cv::ClearSortOrder(s, 1);
  for (const cv::SortEntry& e : entries)
    if (cv::AddSortEntry(s, 1, e) != cv::SortAddResult::Added) Fail("cannot store the order");
}

void BM_Sort_Corvanta(benchmark::State& state) {
  W().OpenStore(state.range(0) != 0);
  cv::Store& s = *W().store;
  PutOrder(s);
  cv::QuietProgress quiet;
  int64_t walked = 0;
  for (auto _ : state) {
    cv::LentSlot records(s, s.OpenSubtree(1, cv::KeyByte(5)));
    if (cv::RunSort(s, 1, records.get(), quiet) != cv::SortResult::Sorted) Fail("not sorted");
    cv::SortWalker walker(s, 0);
    cv::RecordKey r;
    int level = 0;
    walked = 0;
    if (walker.WalkFirst(1, r))
      for (walked = 1; walker.WalkNext(0, level, r);) ++walked;
    walker.Close();
  }
  if (walked != W().records) Fail("the walk missed records");
  state.counters["records"] = static_cast<double>(walked);
  W().OpenStore(true);
}

void BM_Sort_Sqlite(benchmark::State& state) {
  bench::Sqlite& q = W().sql;
  int64_t walked = 0;
  for (auto _ : state) {
    Exec(q.db,
         "DROP INDEX IF EXISTS t_sort;"
         "CREATE INDEX t_sort ON t(state, city, amount DESC);");
    sqlite3_stmt* st = q.Prepare("SELECT rowid FROM t ORDER BY state, city, amount DESC");
    std::vector<int64_t> ids;
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    walked = static_cast<int64_t>(ids.size());
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["records"] = static_cast<double>(walked);
}

BENCHMARK(BM_Sort_Corvanta)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Sqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });  // both files built before any timing
}
