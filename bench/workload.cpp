/*
 * Builds one generated data set twice, as a corvanta file and as an SQLite table, so that
 * benchmarks can run the same queries over both. The Workload constructor drives it: it runs the
 * generator, keeps the CSV in memory and in the work directory, then hands the raw text to
 * BuildCorvanta and the split rows to BuildSqlite. Failures on this path go through Fail, which
 * ends the program, so callers get no half-built workload. The remaining functions work on a
 * finished Workload or wrap the benchmark library's start and end.
 */
#include "workload.h"

#include <benchmark/benchmark.h>
#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"

namespace bench {

namespace {

std::string Setting(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return v && *v ? v : fallback;
}

int RecordCount() { return std::atoi(Setting("RECORDS", "100000").c_str()); }

std::string GenScript() {
  // Tried in order: a CORVANTA_GEN that cannot be read falls through to the script beside the
  // source tree.
  for (const std::string& candidate :
       {Setting("CORVANTA_GEN", ""),
        std::string(CORVANTA_SOURCE_DIR) + "/../shared/bench/gen.py"})
    if (!candidate.empty() && access(candidate.c_str(), R_OK) == 0) return candidate;
  Fail("gen.py not found (set CORVANTA_GEN)");
}

std::string WorkDir() {
  std::string dir = Setting("CORVANTA_BENCH_DIR", "");
  if (dir.empty()) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/corvanta-bench-XXXXXX";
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
  // The exit status is known only here; without this test, a script that died halfway would pass
  // its partial output on.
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
  // For example, the line "a ""b"", c",5 gives two fields: a "b", c and then 5. The comma inside
  // the quotes is kept as text.
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote stands for one quote; the extra step over its second half keeps that from
      // closing the field.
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
  // Rows are stored at a newline only, so text after the last newline is dropped, and the
  // constructor's row count relies on a final newline.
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

}  // namespace

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

void QuietEvents::ErrorInFile() { Fail("error in the file"); }
void QuietEvents::FileDamaged() { Fail("the file is damaged"); }
void QuietEvents::DiskFull() { Fail("disk full"); }
void QuietEvents::CompressFailed() { Fail("compress failed"); }
void QuietEvents::TooManyFiles() { Fail("too many files"); }
void QuietEvents::InternalError(std::string_view what) {
  Fail("internal error: " + std::string(what));
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    Fail("sqlite: " + std::string(error ? error : "?") + " in " + sql);
}

// The caller owns the statement and must finalize it before the Sqlite object goes, as
// sqlite3_close refuses a connection that still has statements.
sqlite3_stmt* Sqlite::Prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
    Fail("sqlite: cannot prepare " + sql);
  return st;
}

Workload::Workload(const std::vector<std::string>& fieldNames, const std::string& sqliteSetup) {
  records = RecordCount();
  dir = WorkDir();
  const std::string csv = RunGen(records);
  csvPath = dir + "/records.csv";
  if (FILE* f = std::fopen(csvPath.c_str(), "wb")) {
    std::fwrite(csv.data(), 1, csv.size(), f);
    std::fclose(f);
  } else {
    Fail("cannot write " + csvPath);
  }
  const auto rows = SplitCsv(csv);
  // The header is a row too: 100000 records must give 100001 rows.
  if (rows.size() != static_cast<size_t>(records) + 1) Fail("unexpected CSV");
  BuildCorvanta(csv, fieldNames);
  BuildSqlite(rows);
  if (!sqliteSetup.empty()) Exec(sql.db, sqliteSetup);
  std::fprintf(stderr, "%s: %d records in %s\n", program_invocation_short_name, records,
               dir.c_str());
}

void Workload::BuildCorvanta(const std::string& csv,
                             const std::vector<std::string>& fieldNames) {
  cv::Definition def;
  cv::DefinitionProblems problems;
  // Whatever file name the definition gives, the parser receives the CSV already in memory.
  auto readFile = [&csv](const std::string&, std::string& text, std::string&) {
    text = csv;
    return true;
  };
  if (!cv::ParseDefinition(kDefinition, "records.def", readFile, def, problems))
    Fail("the definition does not read");
  std::string error;
  if (!cv::BuildDatabaseFile(def, fs, dir + "/records.db", error)) Fail(error);
  OpenStore(true);
  // Keys are appended in the order of the names, so fields[i] belongs to fieldNames[i];
  // PutExportLayout depends on that.
  for (const std::string& name : fieldNames) {
    cv::FieldKey key;
    if (!cv::FindFieldByName(*store, 1, name, key)) Fail("no field " + name);
    fields.push_back(key);
  }
}

void Workload::OpenStore(bool journal) {
  // The old store works on the old BlockIo, so it must be destroyed before io is replaced.
  // Pointers to the old store are invalid afterwards.
  store.reset();
  io = std::make_unique<cv::BlockIo>(fs, flags, handler, cv::BlockIoOptions{journal});
  store = std::make_unique<cv::Store>(*io, events, cv::CachePagesFromEnvironment());
  if (!cv::OpenDatabase(*store, 1, dir + "/records.db")) Fail("cannot open records.db");
}

void Workload::BuildSqlite(const std::vector<std::vector<std::string>>& rows) {
  const std::string path = dir + "/records.sqlite";
  // A reused work directory may hold the table of an earlier run, on which CREATE TABLE would
  // fail.
  std::remove(path.c_str());
  if (sqlite3_open(path.c_str(), &sql.db) != SQLITE_OK) Fail("cannot open " + path);
  // A negative cache_size counts KiB, so -262144 is 256 MiB. These settings come before BEGIN
  // because SQLite does not change the journal or synchronous mode inside a transaction.
  Exec(sql.db,
       "PRAGMA cache_size=-262144; PRAGMA temp_store=MEMORY;"
       "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  // The transaction left open here spans all the inserts until COMMIT below; otherwise each insert
  // would be a transaction of its own.
  Exec(sql.db,
       "CREATE TABLE t(name TEXT, city TEXT, state TEXT, zip TEXT, amount REAL, date TEXT,"
       " time TEXT, note TEXT, category TEXT, qty INTEGER); BEGIN;");
  sqlite3_stmt* insert = sql.Prepare("INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)");
  // Row 0 is the CSV header.
  for (size_t r = 1; r < rows.size(); ++r) {
    // Columns count from 0 but parameters from 1: amount is column 4 and binds to parameter 5.
    // Amount and qty are bound as numbers, the rest as text.
    for (int c = 0; c < 10; ++c) {
      const std::string& v = rows[r][static_cast<size_t>(c)];
      if (c == 4)
        sqlite3_bind_double(insert, c + 1, std::atof(v.c_str()));
      else if (c == 9)
        sqlite3_bind_int(insert, c + 1, std::atoi(v.c_str()));
      else
        sqlite3_bind_text(insert, c + 1, v.data(), static_cast<int>(v.size()),
                          SQLITE_TRANSIENT);
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite: insert failed");
    // A stepped statement must be reset before it can be bound again; the old bindings stay, but
    // the next row replaces all ten.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Exec(sql.db, "COMMIT");
}

void PutExportLayout(Workload& w, const std::vector<std::string>& fieldNames) {
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    cv::LayoutItem item;
    item.line = static_cast<uint16_t>(i + 1);
    item.column = 1;
    item.width = 24;
    item.attribute = cv::kFieldAttribute;
    item.field = w.fields[i];
    // Fields other than these three, time and zip among them, are laid out as text.
    item.type = fieldNames[i] == "amount" || fieldNames[i] == "qty" ? cv::FieldType::Number
                : fieldNames[i] == "date"                           ? cv::FieldType::Date
                                                                    : cv::FieldType::Text;
    if (fieldNames[i] == "amount") item.format = 0xD2;
    if (fieldNames[i] == "qty") item.format = 0xD0;
    cv::PutLayoutItem(*w.store, 1, 1, item);
  }
}

// Options are checked before prepare, so a mistyped one returns 1 without the cost of building a
// workload.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& prepare) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

size_t FileSize(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

// The query goes between single quotes and so must contain none itself; options are left unquoted,
// so the shell splits them into separate arguments.
std::string SqliteShellCommand(const Workload& w, const std::string& options,
                               const std::string& query, const std::string& out) {
  return "sqlite3 " + options + " '" + w.dir + "/records.sqlite' '" + query + "' > '" + out +
         "'";
}

}  // namespace bench
