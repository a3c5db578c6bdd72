// Importing the generated workload (workload.h: gen.py's 100,000 records of 10 fields, as
// comma-separated text without its header line) into an empty file of the same ten fields,
// against SQLite in the same run:
//   Screen           the whole program: `corvanta --keys` through Add > Import from file
//                    (ASCII), every record calculated, checked and added to the field indexes,
//                    commits paced through the journal
//   Sqlite3Fts5      the sqlite3 program's `.import` of the same file into an FTS5 table of
//                    the ten columns (a whole process, as the screen run is)
//   Journal          ImportRecords in process, through the rollback journal
//   NoJournal        the same without the journal: Journal / NoJournal is what it costs
//   AtOnce           ImportRecordsAtOnce in process, as the screen runs it into the empty
//                    file: the records and their indexes written bottom-up into a new file
//                    at the end (Journal and NoJournal are the record-by-record path)
//   SqliteInProcess  the rows inserted through the C interface into a table of the ten
//                    columns with a rollback journal, one transaction (the anchor of the two
//                    above)
// Each iteration starts from a fresh copy of the empty file (or a new SQLite file).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/calculations.h"
#include "database/catalogue.h"
#include "database/layout_model.h"
#include "database/links.h"
#include "database/record_validation.h"
#include "output/import_run.h"
#include "workload.h"

namespace {

using bench::Fail;

const std::vector<std::string>& kFields = bench::kAllFields;

bench::Workload& W() {
  static bench::Workload w(kFields, "");
  return w;
}

std::string Path(const std::string& name) { return W().dir + "/" + name; }

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) Fail(command + " failed");
}

// empty.db: the ten fields and a layout of them, no records; records.asc: the workload's
// rows without the header line.
void Prepare() {
  W();
  std::string def = "[fields]\n";
  for (const std::string& f : kFields)
    def += f + (f == "amount" || f == "qty" ? " number\n"
                : f == "date"               ? " date\n"
                                            : " text\n");
  def += "\n[layout 1]\n";
  for (size_t i = 0; i < kFields.size(); ++i)
    def += "field " + std::to_string(i + 1) + ",1 " + kFields[i] + " width=24\n";
  FILE* f = std::fopen(Path("empty.def").c_str(), "wb");
  if (!f) Fail("cannot write empty.def");
  std::fputs(def.c_str(), f);
  std::fclose(f);
  Run("cd '" + W().dir + "' && '" CORVANTA_BIN_DIR "/corvanta-make' empty.def empty.db");
  Run("tail -n +2 '" + W().csvPath + "' > '" + Path("records.asc") + "'");
}

void FreshCopy() { Run("cp '" + Path("empty.db") + "' '" + Path("imp.db") + "'"); }

void BM_Import_Screen(benchmark::State& state) {
  const std::string keys =
      "<F2>A<Enter><F2>I<Enter><Enter><Right><Enter><Down><Enter>records.asc<Enter><F2><Enter>";
  const std::string command = "cd '" + W().dir +
                              "' && '" CORVANTA_BIN_DIR "/corvanta' --keys '" + keys +
                              "' imp.db > /dev/null 2>&1";
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy();
    state.ResumeTiming();
    Run(command);
  }
  state.counters["records"] = W().records;
}

void BM_Import_Sqlite3Fts5(benchmark::State& state) {
  std::string columns;
  for (const std::string& f : kFields) columns += (columns.empty() ? "" : ", ") + f;
  const std::string command = "cd '" + W().dir +
                              "' && rm -f fts.sqlite && sqlite3 fts.sqlite "
                              "'CREATE VIRTUAL TABLE t USING fts5(" +
                              columns +
                              ")' "
                              "'.mode csv' '.import records.asc t' > /dev/null";
  for (auto _ : state) Run(command);
}

class Quiet final : public cv::ImportProgress {
 public:
  void Advance(int64_t) override {}
  bool CancelRequested() override { return false; }
  void RecordChecked(uint32_t, bool) override {}
};

void ImportInProcess(benchmark::State& state, bool journal, bool atOnce = false) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy();
    cv::PosixFileSystem fs(W().dir);
    cv::CriticalFlags flags;
    cv::CancellingCriticalHandler handler;
    cv::BlockIo io(fs, flags, handler, cv::BlockIoOptions{journal});
    bench::QuietEvents events;
    cv::Store store(io, events, 65536);
    if (!cv::OpenDatabase(store, 1, "imp.db")) Fail("cannot open imp.db");
    state.ResumeTiming();
    cv::LayoutModel layout;
    cv::ReadLayout(store, 1, 1, layout);
    const std::vector<cv::FieldKey> targets = cv::ImportTargetFields(layout);
    cv::NoLinks links;
    cv::NoCalculations calculations;
    cv::RecordValidation validation;
    const int items = store.OpenSubtree(1, cv::LayoutItemsPath(1));
    cv::ImportSource source(store, io);
    if (source.Open(cv::ExportType::Ascii, "records.asc", targets.size()) !=
        cv::ImportOpenFailure::None)
      Fail("cannot open records.asc");
    Quiet quiet;
    const cv::ImportWorld world{store, 1, io, calculations, validation, links, items};
    const cv::ImportResult r =
        atOnce ? cv::ImportRecordsAtOnce(world, source.reader(), targets, 0, quiet)
               : cv::ImportRecords(world, source.reader(), targets, 0, quiet);
    if (r.read != static_cast<uint32_t>(W().records)) Fail("the import missed records");
    source.Close();
    store.CloseSlot(items);
    store.CloseStoreFile(1);
  }
  state.counters["records"] = W().records;
}

void BM_Import_Journal(benchmark::State& state) { ImportInProcess(state, true); }
void BM_Import_NoJournal(benchmark::State& state) { ImportInProcess(state, false); }
void BM_Import_AtOnce(benchmark::State& state) { ImportInProcess(state, true, true); }

void BM_Import_SqliteInProcess(benchmark::State& state) {
  const std::string path = Path("anchor.sqlite");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(path.c_str());
    state.ResumeTiming();
    bench::Sqlite q;
    if (sqlite3_open(path.c_str(), &q.db) != SQLITE_OK) Fail("cannot open " + path);
    bench::Exec(q.db,
                "CREATE TABLE t(name, city, state, zip, amount, date, time, note, "
                "category, qty); BEGIN;");
    sqlite3_stmt* insert = q.Prepare("INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)");
    FILE* f = std::fopen(Path("records.asc").c_str(), "rb");
    if (!f) Fail("cannot read records.asc");
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
      std::string_view rest(line);
      while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.remove_suffix(1);
      for (int c = 1; c <= 10; ++c) {
        const size_t comma = rest.find(',');
        const std::string_view v = rest.substr(0, comma);
        sqlite3_bind_text(insert, c, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      }
      if (sqlite3_step(insert) != SQLITE_DONE) Fail("sqlite: insert failed");
      sqlite3_reset(insert);
    }
    std::fclose(f);
    sqlite3_finalize(insert);
    bench::Exec(q.db, "COMMIT");
  }
}

BENCHMARK(BM_Import_Screen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_Sqlite3Fts5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_Journal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_NoJournal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_AtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import_SqliteInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, Prepare); }
