// One record added and committed, as the Add screen does when a record is finished, on the
// generated workload (workload.h), against SQLite in the same run:
//   Corvanta  a new record of 10 values, every field indexed (AddRecordToIndexes), then
//             FlushStore: the commit through the rollback journal, synced
//   SQLite    one INSERT into t, which has an index on each of its 10 columns and an FTS5
//             index over all of them (its row inserted in the same transaction), in
//             journal_mode=DELETE with synchronous=FULL
// Both files are real files in the workload's directory; every iteration adds a record to
// each, and the counters give each side's time a record and the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "database/record_index.h"
#include "workload.h"

namespace {

using bench::Exec;
using bench::Fail;

const std::vector<std::string> kColumns = {"name", "city", "state", "zip",      "amount",
                                           "date", "time", "note",  "category", "qty"};

bench::Workload& W() {
  static bench::Workload w(kColumns, [] {
    std::string setup;
    for (const std::string& c : kColumns) setup += "CREATE INDEX t_" + c + " ON t(" + c + ");";
    setup +=
        "CREATE VIRTUAL TABLE f USING fts5(name, city, state, zip, amount, date, time,"
        " note, category, qty, content='t', content_rowid='rowid');"
        "INSERT INTO f(f) VALUES('rebuild');"
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";
    return setup;
  }());
  return w;
}

// The values of the n-th added record, shaped like the workload's.
std::vector<std::string> Values(int n) {
  const std::string s = std::to_string(n);
  return {"Alex Benchmark " + s,
          "Springfield",
          "IL",
          std::to_string(10000 + n % 90000),
          std::to_string(n % 9000) + ".25",
          "2024-03-15",
          "09:15",
          "quick note " + s + " about the dalamo order and its delivery",
          "retail",
          std::to_string(n % 50)};
}

// Adds the n-th record to the corvanta file and commits.
void CorvantaAdd(bench::Workload& w, int n) {
  cv::Store& s = *w.store;
  const std::vector<std::string> values = Values(n);
  const cv::RecordKey record = cv::CreateRecord(s, 1);
  for (size_t f = 0; f < w.fields.size(); ++f)
    cv::PutFieldValue(s, 1, record, w.fields[f], values[f]);
  cv::AddRecordToIndexes(s, 1, record);
  s.FlushStore();
}

// Inserts the n-th record into SQLite's table and its full-text index in one transaction.
struct SqliteAdd {
  explicit SqliteAdd(bench::Workload& w)
      : db(w.sql.db),
        insert(w.sql.Prepare("INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)")),
        fts(w.sql.Prepare(
            "INSERT INTO f(rowid, name, city, state, zip, amount, date, time, note,"
            " category, qty) SELECT rowid, * FROM t WHERE rowid = ?")) {}
  ~SqliteAdd() {
    sqlite3_finalize(fts);
    sqlite3_finalize(insert);
  }
  void operator()(int n) {
    const std::vector<std::string> values = Values(n);
    Exec(db, "BEGIN");
    for (int c = 0; c < 10; ++c) {
      const std::string& v = values[static_cast<size_t>(c)];
      if (c == 4)
        sqlite3_bind_double(insert, c + 1, std::atof(v.c_str()));
      else if (c == 9)
        sqlite3_bind_int(insert, c + 1, std::atoi(v.c_str()));
      else
        sqlite3_bind_text(insert, c + 1, v.data(), static_cast<int>(v.size()),
                          SQLITE_TRANSIENT);
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite: insert failed");
    sqlite3_reset(insert);
    sqlite3_bind_int64(fts, 1, sqlite3_last_insert_rowid(db));
    if (sqlite3_step(fts) != SQLITE_DONE) Fail("sqlite: fts insert failed");
    sqlite3_reset(fts);
    Exec(db, "COMMIT");
  }
  sqlite3* db;
  sqlite3_stmt* insert;
  sqlite3_stmt* fts;
};

// A sync's time on a shared disk varies by an order of magnitude from one second to the
// next, so the two take turns, record by record, and each is timed on its own: the times
// and their ratio come from the same moments of the disk.
void BM_AddAndCommit(benchmark::State& state) {
  bench::Workload& w = W();
  SqliteAdd sqliteAdd(w);
  using Clock = std::chrono::steady_clock;
  Clock::duration corvanta{}, sqlite{};
  int n = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CorvantaAdd(w, n);
    const auto t1 = Clock::now();
    sqliteAdd(n);
    corvanta += t1 - t0;
    sqlite += Clock::now() - t1;
    ++n;
  }
  const double c = std::chrono::duration<double, std::milli>(corvanta).count() / n;
  const double q = std::chrono::duration<double, std::milli>(sqlite).count() / n;
  state.counters["corvanta_ms"] = c;
  state.counters["sqlite_ms"] = q;
  state.counters["ratio"] = c / q;
}

BENCHMARK(BM_AddAndCommit)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });
}
