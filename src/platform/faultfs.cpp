/*
 * Puts a counting and failing layer between a caller and another file system. Open wraps the inner
 * handle in a Handle, which consults the counters, fault windows and space budget of its
 * FaultFileSystem before it passes work on. A counted call first moves the call counter, where a
 * cut armed by call number fires, and is then refused if the power is off; the other faults are
 * looked at after that. All handles share this one state, so a write to one file brings an armed
 * fault nearer for the others.
 */
#include "platform/faultfs.h"

#include "platform/memoryfs.h"

namespace cv {

namespace {

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Keeps the path as it was opened, because read faults are matched by path suffix; a later Rename
// does not change it.
class FaultFileSystem::Handle : public FileHandle {
 public:
  Handle(FaultFileSystem& fs, std::unique_ptr<FileHandle> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}

  IoStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t& got) override {
    got = 0;
    if (IoStatus st = fs_.BeforeRead(path_, offset, n); st != IoStatus::Ok) return st;
    return inner_->ReadAt(offset, buf, n, got);
  }

  IoStatus WriteAt(uint64_t offset, const void* buf, size_t n) override {
    uint64_t grow = 0;
    // BeforeWrite has already taken grow bytes from the budget when it returns Ok, so a failure of
    // the inner write must hand them back.
    if (IoStatus st = fs_.BeforeWrite(*inner_, offset, n, grow); st != IoStatus::Ok) return st;
    IoStatus st = inner_->WriteAt(offset, buf, n);
    if (st != IoStatus::Ok) fs_.Shrunk(grow);  // the space was not used after all
    return st;
  }

  IoStatus Size(uint64_t& size) override {
    fs_.Count();
    size = 0;
    if (fs_.powerOff_) return IoStatus::IoError;
    return inner_->Size(size);
  }

  IoStatus Truncate(uint64_t size) override {
    fs_.Count();
    if (fs_.powerOff_) return IoStatus::IoError;
    if (fs_.readOnly_) return IoStatus::ReadOnly;
    uint64_t before = 0;
    if (IoStatus st = inner_->Size(before); st != IoStatus::Ok) return st;
    // Growing by truncation draws on the same budget as writing past the end: from 1000 to 1500
    // bytes costs 500.
    if (size > before && fs_.limited_) {
      if (size - before > fs_.budget_) return IoStatus::NoSpace;
      fs_.budget_ -= size - before;
    }
    IoStatus st = inner_->Truncate(size);
    if (st == IoStatus::Ok && size < before) fs_.Shrunk(before - size);
    return st;
  }

  IoStatus Sync() override {
    if (IoStatus st = fs_.BeforeSync(); st != IoStatus::Ok) return st;
    return inner_->Sync();
  }

  IoStatus TryLock(LockMode mode) override {
    fs_.Count();
    if (fs_.powerOff_) return IoStatus::IoError;
    return inner_->TryLock(mode);
  }

  // Not counted, so asking for an identity does not shift a cut armed by call number.
  IoStatus Id(FileId& out) override {
    if (fs_.powerOff_) return IoStatus::IoError;
    return inner_->Id(out);
  }

 private:
  FaultFileSystem& fs_;
  std::unique_ptr<FileHandle> inner_;
  std::string path_;
};

// The same object is held twice: memory_ keeps its concrete type, through which CutPowerNow
// reaches the power-cut calls.
FaultFileSystem::FaultFileSystem(MemoryFileSystem& inner) : inner_(inner), memory_(&inner) {}

// Decides whether a write may go ahead and reserves the space it needs. The counter moves even for
// refused writes, so write numbers stay in step with the attempts made. On any failure grow is 0
// and the budget is untouched.
IoStatus FaultFileSystem::BeforeWrite(FileHandle& inner, uint64_t offset, size_t n,
                                      uint64_t& grow) {
  Count();
  ++writes_;
  grow = 0;
  if (powerOff_) return IoStatus::IoError;
  if (powerCutAt_ != 0 && writes_ == powerCutAt_) {
    CutPowerNow();
    return IoStatus::IoError;
  }
  if (readOnly_) return IoStatus::ReadOnly;
  if (writeFault_.Hits(writes_)) return writeFault_.status;
  if (limited_ && n > 0) {
    uint64_t size = 0;
    if (IoStatus st = inner.Size(size); st != IoStatus::Ok) return st;
    // Only the part past the end costs space: 512 bytes at offset 900 of a 1000-byte file grow it
    // by 412. Overwriting costs nothing, so it still works on a full disk.
    if (offset + n > size) {
      grow = offset + n - size;
      if (grow > budget_) {
        grow = 0;
        return IoStatus::NoSpace;
      }
      budget_ -= grow;
    }
  }
  return IoStatus::Ok;
}

IoStatus FaultFileSystem::BeforeRead(const std::string& path, uint64_t offset, size_t n) {
  Count();
  ++reads_;
  if (powerOff_) return IoStatus::IoError;
  // The read covers offset up to offset + n - 1. With the bad byte at 1000, a 512-byte read at 512
  // hits (488 < 512) and one at 1024 does not. Testing offset first keeps the unsigned subtraction
  // from wrapping.
  if (readFailures_ > 0 && offset <= readOffset_ && readOffset_ - offset < n &&
      EndsWith(path, readSuffix_)) {
    if (readFailures_ != kForever) --readFailures_;
    return IoStatus::IoError;
  }
  return IoStatus::Ok;
}

IoStatus FaultFileSystem::BeforeSync() {
  Count();
  ++syncs_;
  if (powerOff_) return IoStatus::IoError;
  if (syncFault_.Hits(syncs_)) return syncFault_.status;
  return IoStatus::Ok;
}

// Must run before the caller tests powerOff_, so that the very call at which the power fails is
// refused too.
void FaultFileSystem::Count() {
  ++calls_;
  if (callCutAt_ != 0 && calls_ == callCutAt_) CutPowerNow();
}

void FaultFileSystem::Shrunk(uint64_t bytes) {
  if (limited_) budget_ += bytes;
}

IoStatus FaultFileSystem::Open(const std::string& path, OpenMode mode,
                               std::unique_ptr<FileHandle>& out) {
  Count();
  out.reset();
  if (powerOff_) return IoStatus::IoError;
  if (openFailures_ > 0) {
    if (openFailures_ != kForever) --openFailures_;
    return openStatus_;
  }
  // Comes after the armed open failures, which therefore win over read-only mode and are used up
  // by it.
  if (readOnly_ && mode != OpenMode::ReadOnly) {
    // A missing file is reported as missing; only changes are refused.
    if (mode == OpenMode::Create || inner_.Kind(path) == EntryKind::File)
      return IoStatus::ReadOnly;
    return inner_.Open(path, OpenMode::ReadOnly, out);
  }
  std::unique_ptr<FileHandle> inner;
  uint64_t before = 0;
  // The old size has to be read before the Create open, which empties the file. The probe goes
  // straight to the inner file system and so is not counted.
  if (mode == OpenMode::Create && limited_ && inner_.Kind(path) == EntryKind::File) {
    std::unique_ptr<FileHandle> probe;
    if (inner_.Open(path, OpenMode::ReadOnly, probe) == IoStatus::Ok) probe->Size(before);
  }
  IoStatus st = inner_.Open(path, mode, inner);
  if (st != IoStatus::Ok) return st;
  if (mode == OpenMode::Create) Shrunk(before);  // emptying a file frees its blocks
  out = std::make_unique<Handle>(*this, std::move(inner), path);
  return IoStatus::Ok;
}

// There is no status to return here, so with the power off everything looks absent.
EntryKind FaultFileSystem::Kind(const std::string& path) {
  Count();
  if (powerOff_) return EntryKind::None;
  return inner_.Kind(path);
}

IoStatus FaultFileSystem::Remove(const std::string& path) {
  Count();
  if (powerOff_) return IoStatus::IoError;
  if (readOnly_) return IoStatus::ReadOnly;
  return inner_.Remove(path);
}

IoStatus FaultFileSystem::Rename(const std::string& from, const std::string& to) {
  Count();
  if (powerOff_) return IoStatus::IoError;
  if (readOnly_) return IoStatus::ReadOnly;
  return inner_.Rename(from, to);
}

IoStatus FaultFileSystem::List(const std::string& dir, std::vector<DirEntry>& out) {
  Count();
  out.clear();
  if (powerOff_) return IoStatus::IoError;
  return inner_.List(dir, out);
}

std::string FaultFileSystem::CurrentDir() {
  Count();
  return inner_.CurrentDir();
}

IoStatus FaultFileSystem::ChangeDir(const std::string& path) {
  Count();
  if (powerOff_) return IoStatus::IoError;
  return inner_.ChangeDir(path);
}

IoStatus FaultFileSystem::IdAt(const std::string& path, FileId& out) {
  if (powerOff_) return IoStatus::IoError;
  return inner_.IdAt(path, out);
}

std::string FaultFileSystem::RealPath(const std::string& path) { return inner_.RealPath(path); }

IoStatus FaultFileSystem::SyncDir(const std::string& dir) {
  Count();
  if (powerOff_) return IoStatus::IoError;
  return inner_.SyncDir(dir);
}

// Turns the relative n into an absolute count: after 10 writes, FailWrite(3, 2) fails writes 13
// and 14. An n of 0 disarms the fault.
void FaultFileSystem::FailWrite(uint64_t n, uint64_t count, IoStatus status) {
  writeFault_ = Window{n == 0 ? 0 : writes_ + n, count, status};
}

void FaultFileSystem::FailSync(uint64_t n, uint64_t count, IoStatus status) {
  syncFault_ = Window{n == 0 ? 0 : syncs_ + n, count, status};
}

void FaultFileSystem::FailOpen(uint64_t count, IoStatus status) {
  openFailures_ = count;
  openStatus_ = status;
}

// The budget is kept in bytes, so 4 blocks allow 2048 bytes of growth, with no rounding per file.
void FaultFileSystem::LimitSpace(uint64_t blocks) {
  limited_ = true;
  budget_ = blocks * 512;
}

void FaultFileSystem::FailReadAt(uint64_t offset, uint64_t count, std::string pathSuffix) {
  readOffset_ = offset;
  readFailures_ = count;
  readSuffix_ = std::move(pathSuffix);
}

void FaultFileSystem::CutPowerAt(uint64_t n) { powerCutAt_ = n == 0 ? 0 : writes_ + n; }

void FaultFileSystem::CutPowerAtCall(uint64_t n) { callCutAt_ = n == 0 ? 0 : calls_ + n; }

// Both cut points are cleared, so a second one still armed cannot fire after PowerOn. Each torn
// cut takes the next seed, so repeated cuts in one run use different seeds, yet the run can be
// repeated from the same start.
void FaultFileSystem::CutPowerNow() {
  powerOff_ = true;
  powerCutAt_ = 0;
  callCutAt_ = 0;
  if (memory_ != nullptr) {
    if (torn_)
      memory_->TornPowerCut(tornSeed_++);
    else
      memory_->PowerCut();
  }
}

// Does not restore the power: after a cut, PowerOn is still needed. The choice of torn cuts and
// its seed are kept as well.
void FaultFileSystem::Heal() {
  writeFault_ = Window{};
  syncFault_ = Window{};
  openFailures_ = 0;
  limited_ = false;
  readFailures_ = 0;
  readOnly_ = false;
  powerCutAt_ = 0;
  callCutAt_ = 0;
}

}  // namespace cv
