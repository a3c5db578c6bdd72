// The generated workload of the benchmarks that compare with SQLite: gen.py's records
// (100,000 of 10 fields by default) as a corvanta file, built by the definition builder as
// corvanta-make builds it, and as one SQLite table t of the same rows, both built once,
// outside the timed part, and both warm afterwards.
//
// Settings: RECORDS (default 100000), CORVANTA_GEN (gen.py; default: shared/bench/gen.py
// beside the source tree), CORVANTA_BENCH_DIR (where the files go; default a fresh
// directory under /tmp), CORVANTA_CACHE_PAGES (the store's cache, as for the program).
#pragma once
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "platform/critical.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_events.h"

namespace bench {

// The ten fields of gen.py's records, in the order of its columns.
inline const std::vector<std::string> kAllFields = {
    "name", "city", "state", "zip", "amount", "date", "time", "note", "category", "qty"};

// Prints the program's name and `what`, and ends the program.
[[noreturn]] void Fail(const std::string& what);

// Reports every store event that is not the busy mark as a failure.
class QuietEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override;
  [[noreturn]] void FileDamaged() override;
  void DiskFull() override;
  [[noreturn]] void CompressFailed() override;
  [[noreturn]] void TooManyFiles() override;
  [[noreturn]] void InternalError(std::string_view what) override;
  bool KeyWaiting() override { return false; }
};

void Exec(sqlite3* db, const std::string& sql);

struct Sqlite {
  sqlite3* db = nullptr;
  ~Sqlite() { sqlite3_close(db); }
  sqlite3_stmt* Prepare(const std::string& sql);
};

struct Workload {
  // `fieldNames` are looked up into `fields`; `sqliteSetup` runs once the table is filled.
  Workload(const std::vector<std::string>& fieldNames, const std::string& sqliteSetup);
  // Opens the corvanta file afresh in slot 1, with the rollback journal or without it.
  void OpenStore(bool journal);

  int records = 0;
  std::string dir;
  std::string csvPath;  // gen.py's text, with its header line, in dir
  cv::PosixFileSystem fs;
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  std::unique_ptr<cv::BlockIo> io;
  QuietEvents events;
  std::unique_ptr<cv::Store> store;  // the corvanta file open in slot 1
  std::vector<cv::FieldKey> fields;
  Sqlite sql;

 private:
  void BuildCorvanta(const std::string& csv, const std::vector<std::string>& fieldNames);
  void BuildSqlite(const std::vector<std::vector<std::string>>& rows);
};

// The size of a file; 0 when it cannot be read.
size_t FileSize(const std::string& path);
// The shell command that runs the sqlite3 program with `options` and `query` over the
// workload's table and writes its output to `out`.
std::string SqliteShellCommand(const Workload& w, const std::string& options,
                               const std::string& query, const std::string& out);
// Layout 1 of the corvanta file gets one item a field of `fieldNames` (the workload's
// fields, in the same order), a line each, 24 columns wide; "amount" with 2 decimals, "qty"
// with none, so that both export as numbers.
void PutExportLayout(Workload& w, const std::vector<std::string>& fieldNames);

// The benchmark program's main: reads the options, runs `prepare`, then the benchmarks.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& prepare);

}  // namespace bench
