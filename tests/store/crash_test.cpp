// Crash safety of the store as a whole. A run of "records" (groups of keys) that are
// added, modified and removed, with a commit (FlushStore) after each one, is
//   - killed with SIGKILL at random moments in a child process, 200 times, on real files;
//   - run over the fault-injecting file system with the N-th write failing, and with the
//     power failing at the N-th call (dropping, or keeping a random part of, what was not
//     synced), for every N of a run.
// After each, the file opens, passes the structure checker, holds every record whose
// commit returned, and no half record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/store_dump.h"
#include "support/e2e_process.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::KS;

constexpr int kFields = 4;

std::string Id(uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06u", id);
  return buf;
}
std::string RecordKey(uint32_t id) { return KS({"r", Id(id)}); }
std::string FieldKey(uint32_t id, int k) { return KS({"r", Id(id), "f" + std::to_string(k)}); }
const std::string kOpsKey = KS({"ops"});

// Values of varying lengths, so that records move between pages and pages split.
std::string Value(uint32_t id, uint32_t version, int k) {
  const size_t len = 20 + (id * 7 + version * 3 + static_cast<uint32_t>(k) * 11) % 160;
  std::string unit = Id(id) + ":" + std::to_string(version) + ":" + std::to_string(k) + ";";
  std::string v;
  while (v.size() < len) v += unit;
  v.resize(len);
  return v;
}

// What the file holds after a number of operations. Operation `op` depends only on the
// state before it and on its number, so any count of operations can be replayed.
struct Model {
  enum Kind { Add, Modify, Remove };
  struct Op {
    Kind kind;
    uint32_t id;
    uint32_t version;
  };

  Op Next(uint32_t op) {
    std::mt19937 rnd(op * 2654435761u + 17u);
    const unsigned kind = rnd() % 10;
    if (records.empty() || kind < 6) {
      const uint32_t id = nextId++;
      records[id] = op;
      return {Add, id, op};
    }
    auto it = records.begin();
    std::advance(it, rnd() % records.size());
    const uint32_t id = it->first;
    if (kind < 8) {
      it->second = op;
      return {Modify, id, op};
    }
    records.erase(it);
    return {Remove, id, 0};
  }

  static Model After(uint32_t ops) {
    Model m;
    for (uint32_t op = 0; op < ops; ++op) m.Next(op);
    return m;
  }

  std::map<uint32_t, uint32_t> records;  // id -> version
  uint32_t nextId = 1;
};

// A new store file: the records group and an operation count of 0, committed.
bool CreateFile(Store& s, const std::string& name) {
  if (!s.CreateStoreFile(1, name)) return false;
  s.StorePut(1, KS({"r"}) + '\0', "");
  s.StorePut(1, kOpsKey, "0");
  s.CloseStoreFile(1);
  return true;
}

uint32_t OpsDone(Store& s) {
  std::string v;
  if (!s.StoreGet(1, kOpsKey, v)) return UINT32_MAX;
  return static_cast<uint32_t>(std::stoul(v));
}

// Operation `op` on the store, then its commit. True when the commit succeeded.
bool DoOp(Store& s, Model& m, uint32_t op) {
  const Model::Op o = m.Next(op);
  switch (o.kind) {
    case Model::Add:
      s.StorePut(1, RecordKey(o.id) + '\0', "");
      [[fallthrough]];
    case Model::Modify:
      for (int k = 1; k <= kFields; ++k)
        s.StorePut(1, FieldKey(o.id, k), Value(o.id, o.version, k));
      break;
    case Model::Remove:
      s.StoreDelete(1, RecordKey(o.id));
      break;
  }
  s.StorePut(1, kOpsKey, std::to_string(op + 1));
  s.FlushStore();
  return s.FileOf(1)->status == BlockOk;
}

// Compares the store open in slot 1 with the model; empty when they agree.
std::string Differences(Store& s, const Model& m) {
  std::string out;
  for (const auto& [id, version] : m.records)
    for (int k = 1; k <= kFields; ++k) {
      std::string v;
      if (!s.StoreGet(1, FieldKey(id, k), v) || v != Value(id, version, k))
        out += "record " + Id(id) + " field " + std::to_string(k) + " wrong; ";
    }
  const int g = s.OpenSubtree(1, KS({"r"}));
  if (g < 0) return out + "no records group";
  std::string key, value;
  ValueKind kind;
  size_t seen = 0;
  while (s.StoreNext(g, key, value, &kind)) {
    ++seen;
    const std::string id = key.substr(1);
    if (kind != ValueKind::Group || !m.records.count(static_cast<uint32_t>(std::stoul(id)))) {
      out += "record " + id + " should not be there; ";
      continue;
    }
    const int r = s.OpenSubtree(g, key);
    int fields = 0;
    std::string fk, fv;
    while (s.StoreNext(r, fk, fv)) ++fields;
    s.CloseSlot(r);
    if (fields != kFields)
      out += "record " + id + " has " + std::to_string(fields) + " fields; ";
  }
  s.CloseSlot(g);
  if (seen != m.records.size()) out += "records counted: " + std::to_string(seen) + "; ";
  return out;
}

std::string CheckFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<FileHandle> h;
  if (fs.Open(path, OpenMode::ReadOnly, h) != IoStatus::Ok) return "cannot open";
  PageImage image;
  std::string error;
  if (!LoadPageImage(*h, image, error)) return error;
  std::string out;
  for (const std::string& p : CheckStoreImage(image)) out += p + "\n";
  return out;
}

// ---- SIGKILL at random moments, through a link and by the file's own name ----

[[noreturn]] void RunChild(const std::string& dir, const std::string& name, int reportFd) {
  PosixFileSystem fs(dir);
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  test::RecordingEvents events;
  try {
    // A small cache: pages are evicted, so written, in the middle of a record.
    Store s(io, events, 16);
    if (!s.OpenStoreFile(1, name)) _exit(10 + int(s.fileError()));
    const uint32_t from = OpsDone(s);
    Model m = Model::After(from);
    for (uint32_t op = from; op < from + 100000; ++op) {
      if (!DoOp(s, m, op)) _exit(4);
      const uint32_t done = op + 1;
      if (::write(reportFd, &done, sizeof done) != sizeof done) _exit(5);
    }
  } catch (...) {
    _exit(3);
  }
  _exit(0);
}

TEST(CrashLoop, AProgramKilledAtAnyMomentLosesNoCommittedRecord) {
  const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "cvcrashXXXXXX").string();
    return ::mkdtemp(t.data()) ? t : std::string();
  }();
  ASSERT_FALSE(dir.empty());
  PosixFileSystem fs(dir);
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  test::RecordingEvents events;
  // The kills come at random moments up to a few operations' time after the start (an
  // operation's time depends on the disk's syncs): measured on the first three.
  double opMs = 0;
  {
    Store s(io, events, 64);
    ASSERT_TRUE(CreateFile(s, "crash.db"));
    ASSERT_TRUE(s.OpenStoreFile(1, "crash.db"));
    Model m;
    const auto t0 = std::chrono::steady_clock::now();
    for (uint32_t op = 0; op < 3; ++op) ASSERT_TRUE(DoOp(s, m, op));
    opMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
               .count() /
           3;
    s.CloseStoreFile(1);
  }
  ASSERT_EQ(::symlink("crash.db", (dir + "/link.db").c_str()), 0);
  // On a loaded machine the children start and work more slowly than the first three
  // operations showed: a child that got nothing done makes the next delays longer, one that
  // got much done makes them shorter again.
  auto maxDelayUs = static_cast<uint32_t>(std::clamp(opMs * 4000 + 5000, 10000.0, 150000.0));
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);

  std::mt19937 rnd(4711);
  uint32_t reported = 3, maxSeen = 0;
  uint32_t lastChecked = 3;  // operations found at the last check
  uint32_t unchecked = 0;    // children since the file was last checked
  int rollbacksLeftForChild = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int kill = 0; kill < 200; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // Every other child opens the file through a link; the checks below open it by its
      // own name, and must find it rolled back all the same.
      RunChild(dir, kill % 2 ? "link.db" : "crash.db", fds[1]);
    }
    ::usleep(rnd() % maxDelayUs);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    for (uint32_t done; ::read(fds[0], &done, sizeof done) == sizeof done;)
      reported = std::max(reported, done);
    ++unchecked;
    // Now and then the next child finds the journal and rolls back itself (and may be
    // killed while it does).
    if (kill % 4 == 3 && kill != 199) {
      ++rollbacksLeftForChild;
      continue;
    }
    Store s(io, events, 64);
    ASSERT_TRUE(s.OpenStoreFile(1, "crash.db")) << int(s.fileError());
    const uint32_t ops = OpsDone(s);
    // Each child may have committed one more than it could report.
    ASSERT_TRUE(ops >= reported && ops <= reported + unchecked) << ops << " vs " << reported;
    if (ops == lastChecked)
      maxDelayUs = std::min<uint32_t>(maxDelayUs + maxDelayUs / 2, 500000);
    else if (ops > lastChecked + 10)
      maxDelayUs = std::max<uint32_t>(maxDelayUs - maxDelayUs / 3, 10000);
    lastChecked = ops;
    reported = ops;
    unchecked = 0;
    EXPECT_EQ(Differences(s, Model::After(ops)), "") << "after " << ops << " operations";
    s.CloseStoreFile(1);
    maxSeen = std::max(maxSeen, ops);
    EXPECT_FALSE(fs.Kind(dir + "/crash.db-journal") == EntryKind::File);
    EXPECT_FALSE(fs.Kind(dir + "/link.db-journal") == EntryKind::File);
    ASSERT_EQ(CheckFile(fs, dir + "/crash.db"), "");
    if (kill % 50 == 0) {
      EXPECT_TRUE(test::ChecksClean(dir, "crash.db"));
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("crash loop: 200 kills, %u operations committed (%.1f ms each), %.1f s\n",
              maxSeen, opMs, seconds);
  EXPECT_GT(maxSeen, 100u) << "the children should get work done between the kills";
  EXPECT_GT(rollbacksLeftForChild, 0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// ---- the fault-injecting file system ----

// One program over the shared memory disk, through the fault layer.
struct Program {
  explicit Program(FaultFileSystem& faults, size_t cachePages = 11)
      : io(faults, flags, handler), store(std::make_unique<Store>(io, events, cachePages)) {}
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io;
  test::RecordingEvents events;
  std::unique_ptr<Store> store;
};

constexpr uint32_t kRunOps = 16;

class StoreFaults : public ::testing::Test {
 protected:
  StoreFaults() : faults_(mem_) {
    mem_.MakeDir("/d");
    Program p(faults_);
    EXPECT_TRUE(CreateFile(*p.store, "/d/f.db"));
    mem_.GetFile("/d/f.db", initial_);
  }

  // Runs the operations from a fresh copy of the file until one fails; returns the count
  // of commits that succeeded. `inCommit` tells whether the run stopped inside a commit.
  uint32_t RunUntilFailure(const std::function<void()>& arm, bool& inCommit, bool close) {
    mem_.PutFile("/d/f.db", initial_);
    uint32_t committed = 0;
    inCommit = false;
    Program p(faults_);
    arm();
    try {
      if (!p.store->OpenStoreFile(1, "/d/f.db")) return 0;
      Model m;
      for (uint32_t op = 0; op < kRunOps; ++op) {
        if (!DoOp(*p.store, m, op)) {
          inCommit = true;
          break;
        }
        committed = op + 1;
      }
      if (close) p.store->CloseStoreFile(1);
    } catch (const test::StoreFault&) {
      // Damage reported (reads failing after the power went): the program stops.
    }
    return committed;
  }

  // Opens the file as the next program would: checked, and the operations it holds.
  uint32_t Reopened() {
    faults_.Heal();
    faults_.PowerOn();
    Program p(faults_);
    EXPECT_TRUE(p.store->OpenStoreFile(1, "/d/f.db")) << int(p.store->fileError());
    if (!p.store->IsOpen(1)) return UINT32_MAX;
    const uint32_t ops = OpsDone(*p.store);
    EXPECT_EQ(Differences(*p.store, Model::After(ops)), "") << "after " << ops;
    p.store->CloseStoreFile(1);
    EXPECT_EQ(CheckFile(mem_, "/d/f.db"), "");
    return ops;
  }

  uint64_t Count(uint64_t (FaultFileSystem::*counter)() const) {
    mem_.PutFile("/d/f.db", initial_);
    Program p(faults_);
    const uint64_t before = (faults_.*counter)();
    EXPECT_TRUE(p.store->OpenStoreFile(1, "/d/f.db"));
    Model m;
    for (uint32_t op = 0; op < kRunOps; ++op) EXPECT_TRUE(DoOp(*p.store, m, op));
    p.store->CloseStoreFile(1);
    return (faults_.*counter)() - before;
  }

  MemoryFileSystem mem_;
  FaultFileSystem faults_;
  std::string initial_;
};

TEST_F(StoreFaults, EveryFailingWriteLeavesTheLastCommit) {
  const uint64_t writes = Count(&FaultFileSystem::writes);
  ASSERT_GT(writes, kRunOps);
  for (bool close : {false, true}) {
    for (uint64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) + (close ? " close" : " crash"));
      bool inCommit = false;
      const uint32_t committed = RunUntilFailure(
          [&] { faults_.FailWrite(n, FaultFileSystem::kForever); }, inCommit, close);
      EXPECT_EQ(Reopened(), committed);
    }
  }
}

TEST_F(StoreFaults, APowerCutAtAnyCallLeavesACommittedState) {
  const uint64_t calls = Count(&FaultFileSystem::calls);
  // Every call for the plain cut; every third for each torn one, to keep the time down.
  for (int tear = 0; tear <= 2; ++tear) {
    for (uint64_t n = 1; n <= calls; n += tear == 0 ? 1 : 3) {
      SCOPED_TRACE("call " + std::to_string(n) + " tear " + std::to_string(tear));
      faults_.TearPowerCuts(tear > 0, static_cast<uint32_t>(n * 31 + tear));
      bool inCommit = false;
      const uint32_t committed =
          RunUntilFailure([&] { faults_.CutPowerAtCall(n); }, inCommit, false);
      ASSERT_TRUE(faults_.powerOff());
      faults_.TearPowerCuts(false);
      const uint32_t ops = Reopened();
      EXPECT_TRUE(ops == committed || (inCommit && ops == committed + 1))
          << ops << " vs " << committed;
    }
  }
}

}  // namespace
}  // namespace cv
