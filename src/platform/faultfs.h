// FaultFileSystem: wraps another file system and injects failures, for fault and crash
// tests. Everything passes through unchanged until a fault is armed:
//   - the n-th write from now fails (once, a number of times, or for ever);
//   - the disk fills: writes that grow files beyond a budget of blocks fail with NoSpace;
//   - reads that cover a given byte offset fail with IoError (a bad sector);
//   - the next opens fail; syncs fail;
//   - read-only mode: every change is refused with ReadOnly;
//   - a power cut at the n-th write, or at the n-th call of any kind (only over a
//     MemoryFileSystem): that call and all data not synced are lost, and every call fails
//     with IoError until PowerOn().
// Locks pass through to the inner file system.
// Every call is counted (writes, reads, syncs, all calls), so a test can run a workload
// once, read the count, and then fail each write from 1 to N in turn.
// Counts of "the n-th" are 1-based and counted from the moment the fault is armed.
// REQUIRES: the inner file system outlives this one, and this one outlives its handles.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace cv {

class MemoryFileSystem;

class FaultFileSystem : public FileSystem {
 public:
  static constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

  explicit FaultFileSystem(FileSystem& inner) : inner_(inner) {}
  // Over a memory file system, power cuts are possible too.
  explicit FaultFileSystem(MemoryFileSystem& inner);

  IoStatus Open(const std::string& path, OpenMode mode,
                std::unique_ptr<FileHandle>& out) override;
  EntryKind Kind(const std::string& path) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override;
  std::string CurrentDir() override;
  IoStatus ChangeDir(const std::string& path) override;
  IoStatus SyncDir(const std::string& dir) override;
  // Queries that change nothing: passed on, not counted as calls.
  IoStatus IdAt(const std::string& path, FileId& out) override;
  std::string RealPath(const std::string& path) override;

  // The n-th write from now and the `count` - 1 writes after it fail with `status`.
  void FailWrite(uint64_t n, uint64_t count = 1, IoStatus status = IoStatus::IoError);
  // The same for handle syncs.
  void FailSync(uint64_t n, uint64_t count = 1, IoStatus status = IoStatus::IoError);
  // The next `count` opens fail with `status`.
  void FailOpen(uint64_t count = 1, IoStatus status = IoStatus::IoError);
  // From now on files may grow by `blocks` blocks of 512 bytes in all; a write that would
  // grow them further fails with NoSpace and writes nothing. Shrinking gives space back.
  void LimitSpace(uint64_t blocks);
  // The next `count` reads that cover byte `offset` fail with IoError. With a path suffix,
  // only reads of files whose opened path ends with it.
  void FailReadAt(uint64_t offset, uint64_t count = kForever, std::string pathSuffix = {});
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // The power fails at the n-th write from now (that write is lost).
  // REQUIRES: constructed over a MemoryFileSystem.
  void CutPowerAt(uint64_t n);
  // The power fails at the n-th call of any kind from now (that call does not happen):
  // syncs, removals and directory syncs too.
  // REQUIRES: constructed over a MemoryFileSystem.
  void CutPowerAtCall(uint64_t n);
  void CutPowerNow();
  // On: from now on power cuts keep a part of the unsynced data, chosen by the seed
  // (MemoryFileSystem::TornPowerCut). Off (the start): they keep none of it.
  void TearPowerCuts(bool on, uint32_t seed = 0) {
    torn_ = on;
    tornSeed_ = seed;
  }
  bool powerOff() const { return powerOff_; }
  // Back to work after a power cut; faults stay as armed.
  void PowerOn() { powerOff_ = false; }
  // Disarms every fault (the counters go on).
  void Heal();

  uint64_t writes() const { return writes_; }  // block and text writes, failed ones too
  uint64_t reads() const { return reads_; }
  uint64_t syncs() const { return syncs_; }  // handle syncs
  uint64_t calls() const { return calls_; }  // every call on the file system or a handle

 private:
  class Handle;
  struct Window {        // the failing stretch of a counted operation
    uint64_t first = 0;  // 1-based count at which failures start; 0 = none
    uint64_t count = 0;
    IoStatus status = IoStatus::IoError;
    bool Hits(uint64_t n) const { return first != 0 && n >= first && n - first < count; }
  };

  IoStatus BeforeWrite(FileHandle& inner, uint64_t offset, size_t n, uint64_t& grow);
  IoStatus BeforeRead(const std::string& path, uint64_t offset, size_t n);
  IoStatus BeforeSync();
  void Shrunk(uint64_t bytes);
  // Counts a call; the power fails here when a cut is armed for it.
  void Count();

  FileSystem& inner_;
  MemoryFileSystem* memory_ = nullptr;

  uint64_t writes_ = 0, reads_ = 0, syncs_ = 0, calls_ = 0;
  Window writeFault_, syncFault_;
  uint64_t openFailures_ = 0;
  IoStatus openStatus_ = IoStatus::IoError;
  bool limited_ = false;
  uint64_t budget_ = 0;  // bytes files may still grow by
  uint64_t readOffset_ = 0, readFailures_ = 0;
  std::string readSuffix_;
  uint64_t powerCutAt_ = 0;  // absolute write count; 0 = none
  uint64_t callCutAt_ = 0;   // absolute call count; 0 = none
  bool readOnly_ = false;
  bool powerOff_ = false;
  bool torn_ = false;
  uint32_t tornSeed_ = 0;
};

}  // namespace cv
