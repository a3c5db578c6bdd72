// PosixFileSystem: the real file system, on POSIX file descriptors. Files are opened with
// O_CLOEXEC; reads and writes are positioned (pread/pwrite) and loop over interrupted and
// short transfers, so a WriteAt either writes everything or reports a failure. Sync uses
// fdatasync, SyncDir an fsync of the directory. TryLock is flock(2) without waiting; it
// belongs to the open file description, and closing the handle lets it go.
// The current directory belongs to the object, not to the process: relative paths are
// taken from it and ChangeDir never calls chdir, so several objects (and tests) can each
// have their own. It starts as the process's working directory.
// A write past the process's file-size limit (ulimit -f) fails with EFBIG, a full disk:
// making one of these ignores SIGXFSZ, which would otherwise end the process.
// Only regular files and character devices are opened; a directory, FIFO or socket is
// Invalid (a FIFO would otherwise block the program in open).
#pragma once
#include <string>

#include "platform/filesystem.h"

namespace cv {

// errno of a failed call as an IoStatus (without the NotFound/PathNotFound distinction,
// which needs a look at the path: ENOENT gives NotFound).
IoStatus IoStatusFromErrno(int err);

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  // Starts in the given directory (made absolute against the process's directory).
  explicit PosixFileSystem(const std::string& currentDir);

  IoStatus Open(const std::string& path, OpenMode mode,
                std::unique_ptr<FileHandle>& out) override;
  EntryKind Kind(const std::string& path) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override;
  std::string CurrentDir() override { return cwd_; }
  IoStatus ChangeDir(const std::string& path) override;
  IoStatus SyncDir(const std::string& dir) override;
  // Device and inode number, by stat(2) and fstat(2).
  IoStatus IdAt(const std::string& path, FileId& out) override;
  // realpath(3).
  std::string RealPath(const std::string& path) override;

  IoStatus MakeDir(const std::string& path);

  // The path as the kernel is given it: relative paths are put under the current directory.
  std::string Absolute(const std::string& path) const;

 private:
  static void IgnoreFileSizeSignal();
  // A failure of a call on `abs`: ENOENT and ENOTDIR become PathNotFound when a directory
  // on the way is missing, NotFound otherwise.
  IoStatus Failure(int err, const std::string& abs) const;

  std::string cwd_;
};

}  // namespace cv
