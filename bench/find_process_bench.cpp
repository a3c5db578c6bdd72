// The whole program against the sqlite3 program, a process each, over the generated workload
// (workload.h, 100,000 records of 10 fields, every field indexed): corvanta opens the file
// headless, goes to Find, types "=dalamo" into the note field, presses F10 (866 records
// found) and ends with the script, which closes the file; sqlite3 runs the same search with
// FTS5 over note and writes the rowids to /dev/null.
//
// The two take turns, run by run, inside one benchmark and each is timed on its own, so
// that the elapsed times and their ratio come from the same moments of the shared disk (a
// sync there takes from 0.2 to 5 ms): the counters are the elapsed and CPU (user + system)
// milliseconds of a run of each and both ratios. The programs are started directly, without
// a shell. Two cases:
//   /0  again: every run of corvanta works on the file the run before left (the pattern and
//       the found set of the run before are there already, as when a user searches again)
//   /1  fresh: the file as it was made is put back before each run (outside the times), so
//       that the run stores its pattern and its found set and commits them
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "workload.h"

extern char** environ;

namespace {

using bench::Fail;

bench::Workload& W() {
  static bench::Workload* w = [] {
    auto* made = new bench::Workload(
        bench::kAllFields,
        "CREATE VIRTUAL TABLE f USING fts5(note, content='t', content_rowid='rowid');"
        "INSERT INTO f(f) VALUES('rebuild');");
    bench::PutExportLayout(*made, bench::kAllFields);
    // Committed and closed: the programs read the files on the disk.
    if (!made->store->CloseStoreFile(1)) Fail("cannot close records.db");
    made->store.reset();
    sqlite3_close(made->sql.db);
    made->sql.db = nullptr;
    std::filesystem::copy_file(made->dir + "/records.db", made->dir + "/records.made.db",
                               std::filesystem::copy_options::overwrite_existing);
    return made;
  }();
  return *w;
}

struct Times {
  double elapsedMs = 0;
  double cpuMs = 0;
};

// Runs the program with its arguments, its output to /dev/null; fails unless it exits 0.
Times RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Fail("cannot start " + args[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail(args[0] + " failed");
  Times t;
  t.elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
          .count();
  const auto ms = [](const timeval& tv) { return tv.tv_sec * 1e3 + tv.tv_usec / 1e3; };
  t.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  return t;
}

void BM_FindWordProcess(benchmark::State& state) {
  const bench::Workload& w = W();
  // Layout 1 holds the fields in the workload's order: note is the eighth.
  const std::vector<std::string> corvanta = {
      std::string(CORVANTA_BIN_DIR) + "/corvanta",
      "--keys",
      "<F2>f<Enter><Tab><Tab><Tab><Tab><Tab><Tab><Tab>=dalamo<F10>",
      "--screen-out",
      "/dev/null",
      w.dir + "/records.db"};
  const std::vector<std::string> sqlite = {"sqlite3", w.dir + "/records.sqlite",
                                           "SELECT rowid FROM f WHERE f MATCH 'note:dalamo'"};
  const bool fresh = state.range(0) == 1;
  // The copy is synced, so that the run's syncs write its own pages and not the copy's.
  const auto putBack = [&w] {
    const std::string path = w.dir + "/records.db";
    std::filesystem::copy_file(w.dir + "/records.made.db", path,
                               std::filesystem::copy_options::overwrite_existing);
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0 || fsync(fd) != 0) Fail("cannot sync " + path);
    close(fd);
  };
  putBack();
  RunProcess(corvanta);  // the first run makes the pattern and the found set
  Times c, q;
  int n = 0;
  for (auto _ : state) {
    if (fresh) putBack();
    const Times a = RunProcess(corvanta);
    const Times b = RunProcess(sqlite);
    c.elapsedMs += a.elapsedMs;
    c.cpuMs += a.cpuMs;
    q.elapsedMs += b.elapsedMs;
    q.cpuMs += b.cpuMs;
    ++n;
  }
  state.counters["corvanta_ms"] = c.elapsedMs / n;
  state.counters["sqlite3_ms"] = q.elapsedMs / n;
  state.counters["ratio"] = c.elapsedMs / q.elapsedMs;
  state.counters["corvanta_cpu_ms"] = c.cpuMs / n;
  state.counters["sqlite3_cpu_ms"] = q.cpuMs / n;
  state.counters["cpu_ratio"] = c.cpuMs / q.cpuMs;
}

BENCHMARK(BM_FindWordProcess)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [] { W(); });
}
