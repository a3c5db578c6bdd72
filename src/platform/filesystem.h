// The file-system door: the block file layer and everything above reach files only through
// this interface. PosixFileSystem is the real one; tests use MemoryFileSystem and the
// fault-injecting FaultFileSystem (a write failing at the N-th block, a full disk after N
// blocks, a power cut that drops what was not synced).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

// Outcome of one file-system call.
enum class IoStatus : uint8_t {
  Ok = 0,
  NotFound,      // the file does not exist
  PathNotFound,  // a directory of the path does not exist
  NoSpace,       // disk full
  ReadOnly,      // read-only file, directory or file system; permission denied
  IoError,       // device failure
  Invalid,       // the name cannot be used here
  Locked,        // another open of the file holds a conflicting lock
};

// Advisory whole-file locks, held by one open of a file until it is closed (or the lock is
// changed). Any number of shared locks, or one exclusive lock.
enum class LockMode : uint8_t { Shared, Exclusive };

// Which file a name or a handle stands for: two names of one file (links) give equal ids,
// a file put in place of another (renamed over it, or made anew) a different one.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to n bytes at offset; `got` receives the count read (short at end of file).
  virtual IoStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t& got) = 0;
  // Writes n bytes at offset (all or a failure).
  virtual IoStatus WriteAt(uint64_t offset, const void* buf, size_t n) = 0;
  virtual IoStatus Size(uint64_t& size) = 0;
  virtual IoStatus Truncate(uint64_t size) = 0;
  // Makes everything written so far durable.
  virtual IoStatus Sync() = 0;
  // Takes or changes this open's lock without waiting: Locked when another open holds a
  // conflicting one. Locks are per open, not per process: two opens of one file in the
  // same program conflict like two programs. A file system without locks grants every one.
  virtual IoStatus TryLock(LockMode mode) {
    (void)mode;
    return IoStatus::Ok;
  }
  // The identity of the open file; Invalid when the file system cannot tell.
  virtual IoStatus Id(FileId& out) {
    (void)out;
    return IoStatus::Invalid;
  }
};

enum class OpenMode : uint8_t {
  ReadWrite,  // existing file, read and write (falls back to nothing: ReadOnly status)
  ReadOnly,   // existing file, read only
  Create,     // create, or empty an existing file; read and write
};

enum class EntryKind : uint8_t { None, File, Directory, Other };

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::File;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual IoStatus Open(const std::string& path, OpenMode mode,
                        std::unique_ptr<FileHandle>& out) = 0;
  virtual EntryKind Kind(const std::string& path) = 0;
  virtual IoStatus Remove(const std::string& path) = 0;
  virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;
  // Lists a directory (without "." and "..").
  virtual IoStatus List(const std::string& dir, std::vector<DirEntry>& out) = 0;
  // The current directory (absolute) and changing it.
  virtual std::string CurrentDir() = 0;
  virtual IoStatus ChangeDir(const std::string& path) = 0;
  // Makes a directory entry change (create, remove, rename) in `dir` durable.
  virtual IoStatus SyncDir(const std::string& dir) {
    (void)dir;
    return IoStatus::Ok;
  }
  // The identity of the file `path` names now (links followed): NotFound when there is
  // none, Invalid when the file system cannot tell.
  virtual IoStatus IdAt(const std::string& path, FileId& out) {
    (void)path;
    (void)out;
    return IoStatus::Invalid;
  }
  // The absolute path of the file itself, links followed, so that every name of one file
  // gives one path; the path as given when it cannot be resolved (no such file).
  virtual std::string RealPath(const std::string& path) { return path; }
};

}  // namespace cv
