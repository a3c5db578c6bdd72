// corvanta-export of the generated workload (workload.h, 100,000 records of 10 fields), a
// whole process each time, against the sqlite3 program on the same table:
//   ToolCsv        corvanta-export --format csv of all records through a layout of the
//                  ten fields
//   Sqlite3Csv     sqlite3 -csv "SELECT * FROM t" > out.csv
//   ToolSqlite     corvanta-export --format sqlite: the table, an index per field and the
//                  FTS5 table over the text fields
//   Sqlite3Import  sqlite3's own `.import --csv` of ToolCsv's csv into a new database (the
//                  table alone, no index)
//   Sqlite3ImportIndexed  the same, then the indexes and the FTS5 table ToolSqlite makes:
//                  the same database made by sqlite3
// Each iteration writes its file afresh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "workload.h"

namespace {

using bench::Fail;

const std::vector<std::string> kFields = {"name", "city", "state", "zip",      "amount",
                                          "date", "time", "note",  "category", "qty"};

bench::Workload& W() {
  static bench::Workload* w = [] {
    auto* made = new bench::Workload(kFields, "");
    bench::PutExportLayout(*made, kFields);
    // Committed and closed: the tool reads the file on the disk.
    if (!made->store->CloseStoreFile(1)) Fail("cannot close records.db");
    made->store.reset();
    return made;
  }();
  return *w;
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) Fail("failed: " + command);
}

std::string Tool() { return std::string(CORVANTA_BIN_DIR) + "/corvanta-export"; }
std::string In(const std::string& name) { return "'" + W().dir + "/" + name + "'"; }

void BM_Csv_Tool(benchmark::State& state) {
  const std::string command =
      Tool() + " " + In("records.db") + " --format csv -o " + In("tool.csv");
  for (auto _ : state) Run(command);
}

void BM_Csv_Sqlite3(benchmark::State& state) {
  const std::string command =
      bench::SqliteShellCommand(W(), "-csv", "SELECT * FROM t", W().dir + "/sqlite3.csv");
  for (auto _ : state) Run(command);
}

void BM_Sqlite_Tool(benchmark::State& state) {
  const std::string command =
      Tool() + " " + In("records.db") + " --format sqlite -o " + In("tool.sqlite");
  for (auto _ : state) Run(command);
}

void BM_Sqlite_Sqlite3Import(benchmark::State& state) {
  Run(Tool() + " " + In("records.db") + " --format csv -o " + In("import.csv"));
  const std::string command = "rm -f " + In("import.sqlite") + " && sqlite3 " +
                              In("import.sqlite") + " '.import --csv " + W().dir +
                              "/import.csv t'";
  for (auto _ : state) Run(command);
}

// The indexes and the full-text table of ToolSqlite, as SQL over the imported table r.
std::string IndexStatements() {
  std::string sql;
  for (const std::string& f : kFields) sql += "CREATE INDEX r_" + f + " ON r(" + f + ");\n";
  sql +=
      "CREATE VIRTUAL TABLE r_fts USING fts5(name, city, state, zip, time, note, category, "
      "content='r', content_rowid=rowid);\n"
      "INSERT INTO r_fts(r_fts) VALUES('rebuild');\n";
  return sql;
}

void BM_Sqlite_Sqlite3ImportIndexed(benchmark::State& state) {
  Run(Tool() + " " + In("records.db") + " --format csv -o " + In("import.csv"));
  const std::string script = W().dir + "/import.sql";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) Fail("cannot write " + script);
  std::fprintf(f, ".import --csv %s/import.csv r\n%s", W().dir.c_str(),
               IndexStatements().c_str());
  std::fclose(f);
  const std::string command = "rm -f " + In("indexed.sqlite") + " && sqlite3 " +
                              In("indexed.sqlite") + " < '" + script + "'";
  for (auto _ : state) Run(command);
}

BENCHMARK(BM_Csv_Tool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_Sqlite3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Tool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Sqlite3Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_Sqlite3ImportIndexed)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });
}
