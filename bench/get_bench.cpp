// A random get of one field value over the generated workload (workload.h), against SQLite in
// the same run: StoreGet of (5)(record)(field) through slot 1 for a record and a field drawn
// at random (city, amount, note); SQLite: SELECT of that column WHERE rowid=? inside one read
// transaction. Both files are warm. The same draws on both sides.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "store/page_format.h"
#include "workload.h"

namespace {

using bench::Exec;
using bench::Fail;

const char* const kColumns[] = {"city", "amount", "note"};

bench::Workload& W() {
  static bench::Workload w({kColumns[0], kColumns[1], kColumns[2]}, "");
  return w;
}

struct Draw {
  int record;  // 0-based, in creation order (SQLite rowid record + 1)
  int field;   // index into kColumns
};

const std::vector<Draw>& Draws() {
  static const std::vector<Draw> draws = [] {
    std::mt19937 rng(17);
    std::vector<Draw> d(1 << 16);
    for (Draw& x : d)
      x = {static_cast<int>(rng() % static_cast<unsigned>(W().records)),
           static_cast<int>(rng() % 3)};
    return d;
  }();
  return draws;
}

// The records' keys (5)(id) in creation order, which is key order.
const std::vector<std::string>& RecordKeys() {
  static const std::vector<std::string> keys = [] {
    cv::Store& s = *W().store;
    const int records = s.OpenSubtree(1, cv::KeyByte(cv::cat::Records) + '\0');
    if (records < 0) Fail("no records group");
    std::vector<std::string> out;
    std::string key;
    cv::ValueKind kind;
    while (s.StoreNextKey(records, key, &kind))
      if (kind == cv::ValueKind::Group) out.push_back(cv::KeyByte(cv::cat::Records) + key);
    s.CloseSlot(records);
    if (static_cast<int>(out.size()) != W().records) Fail("the record count differs");
    return out;
  }();
  return keys;
}

void BM_GetField_Corvanta(benchmark::State& state) {
  cv::Store& s = *W().store;
  const std::vector<std::string>& keys = RecordKeys();
  std::vector<std::string> probes;
  for (const Draw& d : Draws()) probes.push_back(keys[d.record] + W().fields[d.field]);
  std::string value;
  for (const std::string& p : probes)
    if (!s.StoreGet(1, p, value)) Fail("a field value is missing");
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.StoreGet(1, probes[i], value));
    i = (i + 1) & (probes.size() - 1);
  }
}

void BM_GetField_Sqlite(benchmark::State& state) {
  bench::Sqlite& q = W().sql;
  sqlite3_stmt* select[3];
  for (int c = 0; c < 3; ++c)
    select[c] = q.Prepare(std::string("SELECT ") + kColumns[c] + " FROM t WHERE rowid=?");
  const std::vector<Draw>& draws = Draws();
  Exec(q.db, "BEGIN");
  size_t i = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = select[draws[i].field];
    sqlite3_bind_int64(st, 1, draws[i].record + 1);
    if (sqlite3_step(st) != SQLITE_ROW) Fail("sqlite: a row is missing");
    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
    i = (i + 1) & (draws.size() - 1);
  }
  Exec(q.db, "COMMIT");
  for (sqlite3_stmt* st : select) sqlite3_finalize(st);
}

BENCHMARK(BM_GetField_Corvanta)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GetField_Sqlite)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { RecordKeys(); });  // built before any timing
}
