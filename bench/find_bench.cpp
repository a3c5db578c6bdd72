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
// The files are built once, outside the timed part: the corvanta file by the definition
// builder (the same as corvanta-make) from gen.py's CSV, the SQLite file from the same
// rows. Both stores are warm: the corvanta page cache and SQLite's cache hold the files.
//
// Settings: RECORDS (default 100000), CORVANTA_GEN (gen.py; default: shared/bench/gen.py
// beside the source tree), CORVANTA_BENCH_DIR (where the files go; default a fresh
// directory under /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/block_file.h"
#include "database/catalogue.h"
#include "database/record_index.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "store/store.h"
#include "store/page_format.h"
#include "database/search.h"
#include "database/field_definitions.h"
#include "platform/critical.h"
#include "platform/posixfs.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "find_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string Setting(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

int RecordCount() { return std::atoi(Setting("RECORDS", "100000").c_str()); }

std::string GenScript() {
  for (const std::string& candidate :
       {Setting("CORVANTA_GEN", ""), std::string(CORVANTA_SOURCE_DIR) + "/../shared/bench/gen.py"})
    if (!candidate.empty() && access(candidate.c_str(), R_OK) == 0) return candidate;
  Fail("gen.py not found (set CORVANTA_GEN)");
}

std::string WorkDir() {
  std::string dir = Setting("CORVANTA_BENCH_DIR", "");
  if (dir.empty()) {
    char name[] = "/tmp/corvanta-find-bench-XXXXXX";
    if (!mkdtemp(name)) Fail("cannot make a work directory");
    dir = name;
  }
  return dir;
}

std::string RunGen(int records) {
  const std::string command =
      "python3 '" + GenScript() + "' -n " + std::to_string(records) + " --format csv";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) Fail("cannot run " + command);
  std::string text;
  char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  if (pclose(pipe) != 0) Fail(command + " failed");
  return text;
}

// The CSV split into rows of fields (gen.py quotes no field of this workload except
// names with commas, which it does not make; quoted fields are unquoted all the same).
std::vector<std::vector<std::string>> SplitCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

constexpr const char* kDefinition = R"([fields]
name      text
city      text
state     text
zip       text
amount    number
date      date
time      text
note      text
category  text
qty       number

[records file="records.csv"]
)";

class QuietEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { Fail("error in the file"); }
  [[noreturn]] void FileDamaged() override { Fail("the file is damaged"); }
  void DiskFull() override { Fail("disk full"); }
  [[noreturn]] void CompressFailed() override { Fail("compress failed"); }
  [[noreturn]] void TooManyFiles() override { Fail("too many files"); }
  [[noreturn]] void InternalError(std::string_view what) override {
    Fail("internal error: " + std::string(what));
  }
  bool KeyWaiting() override { return false; }
};

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    Fail("sqlite: " + std::string(error ? error : "?") + " in " + sql);
}

struct Sqlite {
  sqlite3* db = nullptr;
  ~Sqlite() { sqlite3_close(db); }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      Fail("sqlite: cannot prepare " + sql);
    return st;
  }
};

// Both databases, built once.
struct Workload {
  Workload() {
    const int records = RecordCount();
    dir = WorkDir();
    const std::string csv = RunGen(records);
    const auto rows = SplitCsv(csv);
    if (rows.size() != static_cast<size_t>(records) + 1) Fail("unexpected CSV");
    BuildCorvanta(csv);
    BuildSqlite(rows);
    std::fprintf(stderr, "find_bench: %d records in %s\n", records, dir.c_str());
  }

  void BuildCorvanta(const std::string& csv) {
    cv::Definition def;
    cv::DefinitionProblems problems;
    auto readFile = [&csv](const std::string&, std::string& text, std::string&) {
      text = csv;
      return true;
    };
    if (!cv::ParseDefinition(kDefinition, "records.def", readFile, def, problems))
      Fail("the definition does not read");
    std::string error;
    if (!cv::BuildDatabaseFile(def, fs, dir + "/records.db", error)) Fail(error);
    store = std::make_unique<cv::Store>(io, events, 65536);
    if (!cv::OpenDatabase(*store, 1, dir + "/records.db")) Fail("cannot open records.db");
    for (const char* name : {"city", "amount", "note"}) {
      cv::FieldKey key;
      if (!cv::FindFieldByName(*store, 1, name, key)) Fail("no field " + std::string(name));
      fields.push_back(key);
    }
  }

  void BuildSqlite(const std::vector<std::vector<std::string>>& rows) {
    const std::string path = dir + "/records.sqlite";
    std::remove(path.c_str());
    if (sqlite3_open(path.c_str(), &sql.db) != SQLITE_OK) Fail("cannot open " + path);
    Exec(sql.db, "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;"
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(sql.db,
         "CREATE TABLE t(name TEXT, city TEXT, state TEXT, zip TEXT, amount REAL, date TEXT,"
         " time TEXT, note TEXT, category TEXT, qty INTEGER); BEGIN;");
    sqlite3_stmt* insert = sql.Prepare("INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (size_t r = 1; r < rows.size(); ++r) {
      for (int c = 0; c < 10; ++c) {
        const std::string& v = rows[r][static_cast<size_t>(c)];
        if (c == 4) sqlite3_bind_double(insert, c + 1, std::atof(v.c_str()));
        else if (c == 9) sqlite3_bind_int(insert, c + 1, std::atoi(v.c_str()));
        else sqlite3_bind_text(insert, c + 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      }
      if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite: insert failed");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(sql.db,
         "COMMIT; CREATE INDEX t_city ON t(city); CREATE INDEX t_amount ON t(amount);"
         "CREATE VIRTUAL TABLE f USING fts5(note, content='t', content_rowid='rowid');"
         "INSERT INTO f(f) VALUES('rebuild'); ANALYZE;"
         "CREATE TEMP TABLE found(id INTEGER PRIMARY KEY);");
  }

  std::string dir;
  cv::PosixFileSystem fs;
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io{fs, flags, handler};
  QuietEvents events;
  std::unique_ptr<cv::Store> store;
  std::vector<cv::FieldKey> fields;  // city, amount, note
  Sqlite sql;
};

Workload& W() {
  static Workload w;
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  W();  // build both files before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
