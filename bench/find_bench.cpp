// Find over the generated workload (gen.py, 100,000 records of 10 fields by default; the
// RECORDS setting changes the count), against SQLite in the same run:
//   CityAmount  city "=Springfield" and amount ">5000" in one request; SQLite: a column
//               index on each of the two columns, city = 'Springfield' AND amount > 5000
//   NoteWord    the word "=dalamo" in the note field; SQLite: an FTS5 index over note,
//               note MATCH 'dalamo'
// Both sides do what F10 on the Find screen does: the found set is made afresh and filled
// with the identifiers of the matching records (SQLite: DELETE and INSERT ... SELECT into
// a table of record ids in memory). The *_Query variants of SQLite only collect the
// matching rowids, without writing them anywhere.
//
// The files and the settings are those of workload.h.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "database/record_index.h"
#include "database/search.h"
#include "store/page_format.h"
#include "workload.h"

namespace {

using bench::Exec;
using bench::Fail;
using bench::Sqlite;

// The fields city, amount and note; SQLite's column indexes and full-text index.
bench::Workload& W() {
  static bench::Workload w(
      {"city", "amount", "note"},
      "CREATE INDEX t_city ON t(city); CREATE INDEX t_amount ON t(amount);"
      "CREATE VIRTUAL TABLE f USING fts5(note, content='t', content_rowid='rowid');"
      "INSERT INTO f(f) VALUES('rebuild'); ANALYZE;"
      "CREATE TEMP TABLE found(id INTEGER PRIMARY KEY);");
  return w;
}

// Puts one find page (6)(5)(1) with the given criteria and returns a slot on (6)(5).
int PutRequest(const std::vector<std::pair<cv::FieldKey, std::string>>& criteria) {
  cv::Store& s = *W().store;
  const std::string requests = cv::KeyByte(6) + cv::KeyByte(5);
  s.StoreDelete(1, requests);
  s.StorePutEmpty(1, requests + '\0');
  const std::string page = requests + cv::KeyByte(1);
  s.StorePutEmpty(1, page + '\0');
  for (const auto& [field, text] : criteria) s.StorePut(1, page + field, text);
  return s.OpenSubtree(1, requests);
}

// What F10 on the Find screen does with the store: (7) afresh, then RunFind into it.
void CorvantaFind(benchmark::State& state,
                  const std::vector<std::pair<cv::FieldKey, std::string>>& criteria) {
  cv::Store& s = *W().store;
  const int requests = PutRequest(criteria);
  const int result = s.AllocSlot();
  const std::string found = cv::KeyByte(7);
  const auto never = [] { return false; };
  uint32_t count = 0;
  for (auto _ : state) {
    s.StoreDelete(1, found);
    s.CreateSubtreeInto(1, found + '\0', result);
    if (cv::RunFind(s, requests, cv::MatchMode::Find, 1, result, never, &count) !=
        cv::kFindDone)
      Fail("RunFind did not finish");
  }
  state.counters["found"] = count;
  s.CloseSlot(result);
  s.CloseSlot(requests);
}

// The search alone: the matching record identifiers collected in memory.
void CorvantaSearch(benchmark::State& state,
                    const std::vector<std::pair<cv::FieldKey, std::string>>& criteria) {
  cv::Store& s = *W().store;
  const int requests = PutRequest(criteria);
  const auto never = [] { return false; };
  std::vector<cv::RecordKey> found;
  for (auto _ : state) {
    if (cv::FindMatches(s, requests, cv::MatchMode::Find, 1, found, never) != cv::kFindDone)
      Fail("FindMatches did not finish");
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(found.size());
  s.CloseSlot(requests);
}

void SqliteFill(benchmark::State& state, const std::string& select) {
  Sqlite& q = W().sql;
  sqlite3_stmt* clear = q.Prepare("DELETE FROM found");
  sqlite3_stmt* fill = q.Prepare("INSERT INTO found " + select);
  sqlite3_stmt* count = q.Prepare("SELECT count(*) FROM found");
  for (auto _ : state) {
    Exec(q.db, "BEGIN");
    if (sqlite3_step(clear) != SQLITE_DONE || sqlite3_step(fill) != SQLITE_DONE)
      Fail("sqlite: fill failed");
    sqlite3_reset(clear);
    sqlite3_reset(fill);
    Exec(q.db, "COMMIT");
  }
  sqlite3_step(count);
  state.counters["found"] = sqlite3_column_int(count, 0);
  sqlite3_finalize(clear);
  sqlite3_finalize(fill);
  sqlite3_finalize(count);
}

void SqliteQuery(benchmark::State& state, const std::string& select) {
  Sqlite& q = W().sql;
  sqlite3_stmt* st = q.Prepare(select);
  std::vector<int64_t> ids;
  for (auto _ : state) {
    ids.clear();
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["found"] = static_cast<double>(ids.size());
  sqlite3_finalize(st);
}

const std::string kCityAmountSql =
    "SELECT rowid FROM t WHERE city = 'Springfield' AND amount > 5000";
const std::string kNoteWordSql = "SELECT rowid FROM f WHERE f MATCH 'dalamo'";

const std::vector<std::pair<cv::FieldKey, std::string>> CityAmount() {
  return {{W().fields[0], "=Springfield"}, {W().fields[1], ">5000"}};
}
const std::vector<std::pair<cv::FieldKey, std::string>> NoteWord() {
  return {{W().fields[2], "=dalamo"}};
}

void BM_CityAmount_Corvanta(benchmark::State& state) { CorvantaFind(state, CityAmount()); }
void BM_CityAmount_CorvantaSearch(benchmark::State& state) {
  CorvantaSearch(state, CityAmount());
}
void BM_CityAmount_Sqlite(benchmark::State& state) { SqliteFill(state, kCityAmountSql); }
void BM_CityAmount_SqliteQuery(benchmark::State& state) { SqliteQuery(state, kCityAmountSql); }
void BM_NoteWord_Corvanta(benchmark::State& state) { CorvantaFind(state, NoteWord()); }
void BM_NoteWord_CorvantaSearch(benchmark::State& state) { CorvantaSearch(state, NoteWord()); }
void BM_NoteWord_Sqlite(benchmark::State& state) { SqliteFill(state, kNoteWordSql); }
void BM_NoteWord_SqliteQuery(benchmark::State& state) { SqliteQuery(state, kNoteWordSql); }

BENCHMARK(BM_CityAmount_Corvanta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityAmount_CorvantaSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityAmount_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityAmount_SqliteQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteWord_Corvanta)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteWord_CorvantaSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteWord_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteWord_SqliteQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });  // both files built before any timing
}
