#include "store/block_file.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace cv {

namespace {

constexpr size_t kMaxNameLength = 80;
constexpr size_t kMaxTextChunk = 255;

// Saves criticalCancelled, clears it for the call, and puts it back on every way out
// (a handler that abandons the command throws).
class CriticalFrame {
 public:
  explicit CriticalFrame(CriticalFlags& flags)
      : flags_(flags), saved_(flags.criticalCancelled) {
    flags_.criticalCancelled = false;
  }
  ~CriticalFrame() { flags_.criticalCancelled = saved_; }
  CriticalFrame(const CriticalFrame&) = delete;
  CriticalFrame& operator=(const CriticalFrame&) = delete;

 private:
  CriticalFlags& flags_;
  bool saved_;
};

// A failure the user may retry or cancel, as a disk error prompt would have offered.
bool IsCritical(IoStatus st) { return st == IoStatus::ReadOnly || st == IoStatus::IoError; }

// Asks the handler about a critical failure. True: try again. False: cancelled.
bool AskRetry(CriticalErrorHandler& handler, CriticalFlags& flags, IoStatus st, bool writing) {
  int code = st == IoStatus::ReadOnly ? critical::WriteProtect
             : writing                ? critical::WriteFault
                                      : critical::ReadFault;
  if (flags.failCriticalErrors && flags.criticalCancelled) return false;
  if (handler.Retry(code, flags)) return true;
  flags.criticalCancelled = true;
  return false;
}

bool Finish(BlockFile& file, uint8_t status, IoStatus io) {
  file.status = status;
  file.lastIo = io;
  return status == BlockOk;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The name as a path with "/" separators, blanks around it removed; nothing when the name
// cannot name a file: longer than 80 characters (cut, it would name another file), blank,
// wildcards, a drive letter, a NUL byte, or a final separator.
std::optional<std::string> ParseName(std::string_view name) {
  if (name.size() > kMaxNameLength) return std::nullopt;
  size_t first = 0;
  while (first < name.size() && IsBlank(name[first])) ++first;
  size_t last = name.size();
  while (last > first && IsBlank(name[last - 1])) --last;
  std::string path(name.substr(first, last - first));
  if (path.empty()) return std::nullopt;
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') return std::nullopt;
  for (char& c : path) {
    if (c == '*' || c == '?' || c == '\0') return std::nullopt;
    if (c == '\\') c = '/';
  }
  if (path.back() == '/') return std::nullopt;
  return path;
}

std::string Join(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  return dir.back() == '/' ? dir + part : dir + "/" + part;
}

std::string ParentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The entry of `dir` equal to `part` without regard to case, of the wanted kind; the
// first in byte order when several match; empty when none does.
std::string FindNoCase(FileSystem& fs, const std::string& dir, const std::string& part,
                       EntryKind kind) {
  std::vector<DirEntry> entries;
  if (fs.List(dir, entries) != IoStatus::Ok) return {};
  std::string best;
  for (const auto& e : entries) {
    if (e.kind != kind || !EqualNoCase(e.name, part)) continue;
    if (best.empty() || e.name < best) best = e.name;
  }
  return best;
}

// Makes a path absolute and replaces every component that does not exist as typed with
// an entry of its directory that matches without regard to case. Components after the
// first one that cannot be found stay as typed (the open then reports what is missing).
std::string ResolvePath(FileSystem& fs, const std::string& path) {
  std::vector<std::string> parts;
  for (size_t i = 0; i <= path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  std::string result = path[0] == '/' ? std::string("/") : fs.CurrentDir();
  bool lost = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    std::string exact = Join(result, part);
    if (lost || part == "." || part == ".." || fs.Kind(exact) != EntryKind::None) {
      result = std::move(exact);
      continue;
    }
    bool lastPart = k + 1 == parts.size();
    std::string found =
        FindNoCase(fs, result, part, lastPart ? EntryKind::File : EntryKind::Directory);
    if (found.empty()) {
      lost = true;
      result = std::move(exact);
    } else {
      result = Join(result, found);
    }
  }
  return result;
}

// Prepares the record for an open or create: any previous file is let go, the name is kept,
// parsed and found on the file system (file.path). False with status 2 when the name is not
// usable.
bool StartOpen(FileSystem& fs, BlockFile& file, std::string_view name) {
  file.journal.reset();
  file.handle.reset();
  file.name = std::string(name);
  file.path.clear();
  file.readOnly = false;
  file.textPos = 0;
  file.lastIo = IoStatus::Ok;
  file.replaced = false;
  const std::optional<std::string> parsed = ParseName(file.name);
  if (!parsed) return Finish(file, BlockInvalidName, IoStatus::Invalid);
  file.path = ResolvePath(fs, *parsed);
  return true;
}

}  // namespace

bool BlockIo::ValidName(std::string_view name) { return ParseName(name).has_value(); }

bool BlockIo::OpenBlockFile(BlockFile& file, std::string_view name, bool writable) {
  CriticalFrame frame(flags_);
  if (!StartOpen(fs_, file, name)) return false;
  std::unique_ptr<FileHandle> handle;
  IoStatus st;
  for (;;) {
    st = fs_.Open(file.path, writable ? OpenMode::ReadWrite : OpenMode::ReadOnly, handle);
    file.readOnly = !writable;
    if (st == IoStatus::ReadOnly && writable) {
      // No write access: the file is still usable for reading.
      st = fs_.Open(file.path, OpenMode::ReadOnly, handle);
      file.readOnly = true;
    }
    // Without read access the file cannot be used at all: not found, as DOS says of a
    // file it may not open.
    if (st != IoStatus::IoError) break;
    if (!AskRetry(handler_, flags_, st, false)) return Finish(file, BlockCancelled, st);
  }
  if (st != IoStatus::Ok) {
    file.readOnly = false;
    return Finish(file, BlockNotFound, st);
  }
  file.handle = std::move(handle);
  return Finish(file, BlockOk, st);
}

bool BlockIo::CreateBlockFile(BlockFile& file, std::string_view name) {
  CriticalFrame frame(flags_);
  if (!StartOpen(fs_, file, name)) return false;
  std::unique_ptr<FileHandle> handle;
  IoStatus st;
  while (IsCritical(st = fs_.Open(file.path, OpenMode::Create, handle))) {
    if (!AskRetry(handler_, flags_, st, true)) return Finish(file, BlockCancelled, st);
  }
  if (st != IoStatus::Ok) return Finish(file, BlockRefused, st);
  // The new directory entry is made durable at once, so that a later commit of the
  // contents cannot leave a file that has data but no name.
  fs_.SyncDir(ParentDir(file.path));
  file.handle = std::move(handle);
  return Finish(file, BlockOk, st);
}

template <class Step>
bool BlockIo::Retrying(Step step, bool writing, IoStatus& st) {
  // A read-only file, directory or disk is final for a database file: refused, not asked
  // about. Only device failures are worth a retry.
  while ((st = step()) == IoStatus::IoError) {
    if (!AskRetry(handler_, flags_, st, writing)) return false;
  }
  return true;
}

IoStatus BlockIo::OpenLocked(const std::string& path, bool writable,
                             std::unique_ptr<FileHandle>& out) {
  IoStatus st = fs_.Open(path, writable ? OpenMode::ReadWrite : OpenMode::ReadOnly, out);
  if (st != IoStatus::Ok) return st;
  st = out->TryLock(writable ? LockMode::Exclusive : LockMode::Shared);
  if (st != IoStatus::Ok) out.reset();
  return st;
}

bool BlockIo::FailDatabase(BlockFile& file, IoStatus st, uint8_t otherwise) {
  file.journal.reset();
  file.handle.reset();
  file.readOnly = false;
  switch (st) {
    case IoStatus::ReadOnly:
      return Finish(file, BlockReadOnly, st);
    case IoStatus::Locked:
      return Finish(file, BlockLocked, st);
    default:
      return Finish(file, otherwise, st);
  }
}

// Rolls back what a program that stopped between two commits left. The lock held shows
// that no running program owns the journal. A reader that finds one reopens the file for
// writing (and with the exclusive lock) to roll it back, then goes back to reading.
bool BlockIo::RecoverDatabase(BlockFile& file, bool writable, const std::string& asNamed,
                              std::unique_ptr<FileHandle>& voided) {
  // The journal lies beside the file itself; a build that named it after a link left it
  // beside the link, where it is rolled back too (the journal's tie to its file keeps a
  // journal of another file from being applied). A voided journal beside the file has
  // nothing to roll back: a writer keeps it open to use it again (journal.h).
  const bool keep = IsVoidedJournal(fs_, file.path) &&
                    (!writable || fs_.Open(JournalPathOf(file.path), OpenMode::ReadWrite,
                                           voided) == IoStatus::Ok);
  if (!keep) voided.reset();
  std::vector<std::string> journaled;
  for (const std::string& path : {file.path, asNamed})
    if (!(keep && path == file.path) && fs_.Kind(JournalPathOf(path)) == EntryKind::File &&
        (journaled.empty() || journaled.front() != path))
      journaled.push_back(path);
  if (journaled.empty()) return true;
  IoStatus st;
  if (!writable) {
    file.handle.reset();
    if (!Retrying([&] { return OpenLocked(file.path, true, file.handle); }, false, st))
      return FailDatabase(file, st, BlockCancelled);
    if (st != IoStatus::Ok) return FailDatabase(file, st, BlockNotFound);
  }
  for (const std::string& path : journaled) {
    if (!Retrying([&] { return RollBackJournal(fs_, path, *file.handle); }, true, st))
      return FailDatabase(file, st, BlockCancelled);
    if (st != IoStatus::Ok) return FailDatabase(file, st, BlockRefused);
  }
  if (!writable) {
    file.handle.reset();
    if (!Retrying([&] { return OpenLocked(file.path, false, file.handle); }, false, st))
      return FailDatabase(file, st, BlockCancelled);
    if (st != IoStatus::Ok) return FailDatabase(file, st, BlockNotFound);
  }
  return true;
}

// A file that is to be changed needs its journal beside it: refused now, rather than at
// the first write, when its directory does not take new files.
bool BlockIo::ProbeJournal(BlockFile& file) {
  const std::string path = JournalPathOf(file.path);
  IoStatus st;
  auto probe = [&] {
    std::unique_ptr<FileHandle> h;
    IoStatus r = fs_.Open(path, OpenMode::Create, h);
    h.reset();
    if (r == IoStatus::Ok) fs_.Remove(path);
    return r;
  };
  if (!Retrying(probe, true, st)) return FailDatabase(file, st, BlockCancelled);
  if (st == IoStatus::NoSpace) return FailDatabase(file, st, BlockRefused);
  if (st != IoStatus::Ok) return FailDatabase(file, IoStatus::ReadOnly, BlockReadOnly);
  return true;
}

bool BlockIo::OpenDatabaseFile(BlockFile& file, std::string_view name, bool writable) {
  CriticalFrame frame(flags_);
  if (!StartOpen(fs_, file, name)) return false;
  IoStatus st;
  if (!Retrying([&] { return OpenLocked(file.path, writable, file.handle); }, false, st))
    return FailDatabase(file, st, BlockCancelled);
  // Not found as for OpenBlockFile: also a file that may not be read at all.
  if (st != IoStatus::Ok) return FailDatabase(file, st, BlockNotFound);
  const std::string asNamed = file.path;
  file.path = fs_.RealPath(file.path);
  file.readOnly = !writable;
  std::unique_ptr<FileHandle> voided;
  if (!RecoverDatabase(file, writable, asNamed, voided)) return false;
  if (writable) {
    // A voided journal open for writing shows that the journal can be written.
    if (!voided && !ProbeJournal(file)) return false;
    if (options_.journal)
      file.journal =
          std::make_unique<Journal>(fs_, file.path, options_.pendingPages, std::move(voided));
  }
  return Finish(file, BlockOk, IoStatus::Ok);
}

bool BlockIo::CreateDatabaseFile(BlockFile& file, std::string_view name) {
  CriticalFrame frame(flags_);
  if (!StartOpen(fs_, file, name)) return false;
  IoStatus st;
  // An existing file is locked before it is emptied, so that a file in use stays whole.
  bool existed = false;
  auto create = [&] {
    IoStatus r = OpenLocked(file.path, true, file.handle);
    existed = r == IoStatus::Ok;
    if (r == IoStatus::NotFound) {
      r = fs_.Open(file.path, OpenMode::Create, file.handle);
      if (r == IoStatus::Ok) r = file.handle->TryLock(LockMode::Exclusive);
      if (r != IoStatus::Ok) file.handle.reset();
    }
    return r;
  };
  if (!Retrying(create, true, st)) return FailDatabase(file, st, BlockCancelled);
  if (st != IoStatus::Ok) return FailDatabase(file, st, BlockRefused);
  file.path = fs_.RealPath(file.path);  // the file exists now: a link is followed
  if (existed) {
    // The old contents go, and with them any journal of theirs: removed first, so that
    // it can never be rolled back into the new file.
    auto empty = [&] {
      IoStatus r = fs_.Remove(JournalPathOf(file.path));
      if (r == IoStatus::NotFound) r = IoStatus::Ok;
      if (r == IoStatus::Ok) r = fs_.SyncDir(ParentDir(file.path));
      if (r == IoStatus::Ok) r = file.handle->Truncate(0);
      return r;
    };
    if (!Retrying(empty, true, st)) return FailDatabase(file, st, BlockCancelled);
    if (st != IoStatus::Ok) return FailDatabase(file, st, BlockRefused);
  }
  // The new directory entry is made durable at once (as CreateBlockFile does).
  fs_.SyncDir(ParentDir(file.path));
  if (!ProbeJournal(file)) return false;
  if (options_.journal)
    file.journal = std::make_unique<Journal>(fs_, file.path, options_.pendingPages);
  return Finish(file, BlockOk, IoStatus::Ok);
}

void BlockIo::CloseBlockFile(BlockFile& file) {
  if (file.journal && file.handle) {
    // Not committed: rolled back now. Should that fail, the journal stays on the disk and
    // the next open rolls back.
    CriticalFrame frame(flags_);
    file.journal->Abandon(*file.handle);
  }
  file.journal.reset();
  file.handle.reset();
}

bool BlockIo::ReadBlock(BlockFile& file, uint32_t block, uint8_t* buffer512) {
  CriticalFrame frame(flags_);
  if (!file.isOpen() || block == 0 || block > kMaxBlocks)
    return Finish(file, BlockRefused, IoStatus::Ok);
  if (file.journal && file.journal->ReadPending(block, buffer512))
    return Finish(file, BlockOk, IoStatus::Ok);
  const uint64_t offset = uint64_t{block - 1} * kBlockSize;
  size_t got = 0;
  IoStatus st;
  while (IsCritical(st = file.handle->ReadAt(offset, buffer512, kBlockSize, got))) {
    if (!AskRetry(handler_, flags_, st, false)) return Finish(file, BlockCancelled, st);
  }
  if (st != IoStatus::Ok || got < static_cast<size_t>(kBlockSize))
    return Finish(file, BlockRefused, st);
  return Finish(file, BlockOk, st);
}

bool BlockIo::WriteBlock(BlockFile& file, uint32_t block, const uint8_t* buffer512) {
  CriticalFrame frame(flags_);
  if (!file.isOpen() || block == 0 || block > kMaxBlocks)
    return Finish(file, BlockRefused, IoStatus::Ok);
  const uint64_t offset = uint64_t{block - 1} * kBlockSize;
  IoStatus st;
  auto write = [&] {
    return file.journal ? file.journal->Write(*file.handle, block, buffer512)
                        : file.handle->WriteAt(offset, buffer512, kBlockSize);
  };
  while (IsCritical(st = write())) {
    if (!AskRetry(handler_, flags_, st, true)) return Finish(file, BlockCancelled, st);
  }
  return Finish(file, st == IoStatus::Ok ? BlockOk : BlockRefused, st);
}

bool BlockIo::ReadTextChunk(BlockFile& file, std::string& buffer) {
  CriticalFrame frame(flags_);
  const size_t wanted = std::min(buffer.size(), kMaxTextChunk);
  if (wanted == 0) {
    buffer.clear();
    return Finish(file, BlockCancelled, IoStatus::Ok);
  }
  if (!file.isOpen()) {
    buffer.clear();
    return Finish(file, BlockRefused, IoStatus::Ok);
  }
  buffer.resize(wanted);
  size_t got = 0;
  IoStatus st;
  while (IsCritical(st = file.handle->ReadAt(file.textPos, buffer.data(), wanted, got))) {
    if (!AskRetry(handler_, flags_, st, false)) {
      buffer.clear();
      return Finish(file, BlockCancelled, st);
    }
  }
  if (st != IoStatus::Ok) got = 0;
  buffer.resize(got);
  file.textPos += got;
  return Finish(file, got > 0 ? BlockOk : BlockCancelled, st);
}

bool BlockIo::WriteTextChunk(BlockFile& file, std::string_view bytes) {
  CriticalFrame frame(flags_);
  if (bytes.empty()) return Finish(file, BlockOk, IoStatus::Ok);
  if (!file.isOpen()) return Finish(file, BlockRefused, IoStatus::Ok);
  IoStatus st;
  while (IsCritical(st = file.handle->WriteAt(file.textPos, bytes.data(), bytes.size()))) {
    if (!AskRetry(handler_, flags_, st, true)) return Finish(file, BlockCancelled, st);
  }
  if (st != IoStatus::Ok) return Finish(file, BlockRefused, st);
  file.textPos += bytes.size();
  return Finish(file, BlockOk, st);
}

bool BlockIo::Replaced(BlockFile& file) {
  FileId opened, now;
  if (file.handle->Id(opened) != IoStatus::Ok) return false;  // cannot tell
  const IoStatus st = fs_.IdAt(file.path, now);
  if (st == IoStatus::NotFound || st == IoStatus::PathNotFound) return true;
  return st == IoStatus::Ok && !(now == opened);
}

void BlockIo::CommitBlockFile(BlockFile& file) {
  CriticalFrame frame(flags_);
  if (!file.isOpen()) return;
  // Committing into a file that no name leads to any more would end in a silent loss:
  // the caller tells the user instead. The journal stays with the file it was made for.
  file.replaced = file.journal && Replaced(file);
  if (file.replaced) {
    Finish(file, BlockRefused, IoStatus::Invalid);
    return;
  }
  IoStatus st;
  auto commit = [&] {
    return file.journal ? file.journal->Commit(*file.handle) : file.handle->Sync();
  };
  while (IsCritical(st = commit())) {
    if (!AskRetry(handler_, flags_, st, true)) {
      Finish(file, BlockCancelled, st);
      return;
    }
  }
  // A failed commit is not silent: the status tells the caller the data may not be on
  // the disk.
  Finish(file, st == IoStatus::Ok ? BlockOk : BlockRefused, st);
}

}  // namespace cv
