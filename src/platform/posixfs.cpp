/*
 * Puts file operations straight onto POSIX system calls. Calls that take a path first place it
 * under the object's own current directory, then turn a failed errno into an IoStatus, looking at
 * the path again where a missing entry must be told from a missing directory. Opening yields a
 * handle that owns one descriptor, and its reads, writes, syncs and locks work on that descriptor
 * without needing the path again. errno is overwritten easily, so it is used at once or saved
 * before the next system call.
 */
#include "platform/posixfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace cv {

namespace {

// Retries a system call that was interrupted by a signal.
template <class Call>
auto NoIntr(Call call) {
  // Tests errno only after a negative result, since a successful call leaves an old value there.
  // The callable runs again in full, so it must be harmless to repeat after EINTR.
  for (;;) {
    auto r = call();
    if (r >= 0 || errno != EINTR) return r;
  }
}

// Doubles the buffer from 256 bytes while getcwd reports ERANGE. The size test comes after a
// failed try, so 2 MiB is the last size tried before settling for "/". The result is cut at its
// first NUL, or the string would carry the unused padding.
std::string ProcessDir() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return buf;
    }
    if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives
// ".".
std::string ParentOf(const std::string& abs) {
  size_t slash = abs.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return abs.substr(0, slash);
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// A change through a descriptor opened for reading only fails with EBADF (or EINVAL for
// ftruncate): the file is read-only to this handle.
IoStatus WriteFailure(int err) {
  return err == EBADF || err == EINVAL ? IoStatus::ReadOnly : IoStatusFromErrno(err);
}

// Owns the descriptor. Copying is deleted because two destructors would close the same number,
// which might by then belong to another open file.
class PosixHandle : public FileHandle {
 public:
  explicit PosixHandle(int fd) : fd_(fd) {}
  ~PosixHandle() override { ::close(fd_); }
  PosixHandle(const PosixHandle&) = delete;
  PosixHandle& operator=(const PosixHandle&) = delete;

  // Reaching the end of the file is Ok with got below n, so callers must compare the two. After a
  // failure, got still counts the bytes already stored in buf.
  IoStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t& got) override {
    got = 0;
    auto* p = static_cast<char*>(buf);
    while (got < n) {
      ssize_t r = NoIntr(
          [&] { return ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got)); });
      if (r < 0) return IoStatusFromErrno(errno);
      if (r == 0) break;  // end of file
      got += static_cast<size_t>(r);
    }
    return IoStatus::Ok;
  }

  IoStatus WriteAt(uint64_t offset, const void* buf, size_t n) override {
    // Subtracts n from the limit, as offset + n could pass the range of off_t. An offset 10 below
    // the limit with n = 20 is refused before anything is written.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - n)
      return IoStatus::NoSpace;
    const auto* p = static_cast<const char*>(buf);
    size_t done = 0;
    while (done < n) {
      ssize_t r = NoIntr(
          [&] { return ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done)); });
      if (r < 0) return WriteFailure(errno);
      // A write that moves nothing would loop for ever; a device that takes no more
      // bytes is full.
      if (r == 0) return IoStatus::NoSpace;
      done += static_cast<size_t>(r);
    }
    return IoStatus::Ok;
  }

  IoStatus Size(uint64_t& size) override {
    size = 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return IoStatusFromErrno(errno);
    size = static_cast<uint64_t>(st.st_size);
    return IoStatus::Ok;
  }

  IoStatus Truncate(uint64_t size) override {
    // A larger size would turn negative in the cast, and the resulting EINVAL would be reported as
    // ReadOnly.
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
      return IoStatus::NoSpace;
    if (NoIntr([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); }) != 0)
      return WriteFailure(errno);
    return IoStatus::Ok;
  }

  IoStatus Sync() override {
    if (NoIntr([&] { return ::fdatasync(fd_); }) == 0) return IoStatus::Ok;
    // Character devices (a terminal, /dev/null) have nothing to sync.
    if (errno == EINVAL || errno == EROFS) return IoStatus::Ok;
    return IoStatusFromErrno(errno);
  }

  IoStatus TryLock(LockMode mode) override {
    // LOCK_NB makes a conflicting lock fail at once with EWOULDBLOCK. A second call on the same
    // handle converts the lock it has instead of conflicting with it.
    const int op = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (NoIntr([&] { return ::flock(fd_, op); }) == 0) return IoStatus::Ok;
    if (errno == EWOULDBLOCK) return IoStatus::Locked;
    // A file system without locks (some network ones): nothing to hold.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return IoStatus::Ok;
    return IoStatusFromErrno(errno);
  }

  IoStatus Id(FileId& out) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return IoStatusFromErrno(errno);
    // Inode numbers are unique only within one device, so both parts are needed to compare files.
    out = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return IoStatus::Ok;
  }

 private:
  int fd_;
};

}  // namespace

IoStatus IoStatusFromErrno(int err) {
  switch (err) {
    case 0:
      return IoStatus::Ok;
    case ENOENT:
      return IoStatus::NotFound;
    case ENOTDIR:
      return IoStatus::PathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoStatus::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return IoStatus::ReadOnly;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ENXIO:
    case EEXIST:
    case ENOTEMPTY:
    case EXDEV:
      return IoStatus::Invalid;
    default:
      return IoStatus::IoError;  // EIO, ENOMEM, EMFILE, ...
  }
}

PosixFileSystem::PosixFileSystem() : cwd_(ProcessDir()) { IgnoreFileSizeSignal(); }

// cwd_ must hold the process's directory first, because ChangeDir resolves a relative argument
// against it. If ChangeDir fails, that directory stays current.
PosixFileSystem::PosixFileSystem(const std::string& currentDir) : cwd_(ProcessDir()) {
  IgnoreFileSizeSignal();
  ChangeDir(currentDir);
}

// The signal setting is process-wide and outlasts the object.
void PosixFileSystem::IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

// Leaves "." and ".." inside the path for the kernel, which resolves them through symbolic links.
// From "/home", "a/../b" becomes "/home/a/../b". The root is a special case to avoid a doubled
// slash.
std::string PosixFileSystem::Absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  if (path.empty() || path == ".") return cwd_;
  return cwd_ == "/" ? "/" + path : cwd_ + "/" + path;
}

// Takes the error as an argument because the stat here overwrites errno. For "/a/b/c" and ENOENT,
// the answer is NotFound if "/a/b" is a directory and PathNotFound if it is not.
IoStatus PosixFileSystem::Failure(int err, const std::string& abs) const {
  if (err == ENOENT || err == ENOTDIR) {
    struct stat st {};
    std::string parent = ParentOf(abs);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return IoStatus::PathNotFound;
    return err == ENOENT ? IoStatus::NotFound : IoStatus::PathNotFound;
  }
  return IoStatusFromErrno(err);
}

IoStatus PosixFileSystem::Open(const std::string& path, OpenMode mode,
                               std::unique_ptr<FileHandle>& out) {
  // Closes any handle the caller passed in, and guarantees that out is empty after every failure.
  out.reset();
  // c_str() would end at the NUL and name a different file.
  if (path.find('\0') != std::string::npos) return IoStatus::Invalid;
  std::string abs = Absolute(path);
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::ReadOnly:
      flags |= O_RDONLY;
      break;
    case OpenMode::Create:
      // An existing file is emptied by open itself, before TryLock can be called on the new
      // handle.
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  int fd = NoIntr([&] { return ::open(abs.c_str(), flags, 0666); });
  if (fd < 0) return Failure(errno, abs);
  auto handle = std::make_unique<PosixHandle>(fd);  // closes the descriptor on every return
  struct stat st {};
  if (::fstat(fd, &st) != 0) return IoStatusFromErrno(errno);
  // Checks the opened descriptor, not the path, so the answer holds even if the path now names
  // something else.
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return IoStatus::Invalid;
  // Blocking transfers from here on (O_NONBLOCK only kept open() from waiting).
  int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) < 0) return IoStatusFromErrno(errno);
  out = std::move(handle);
  return IoStatus::Ok;
}

// Every stat failure gives None, including a dangling link or a directory that may not be
// searched.
EntryKind PosixFileSystem::Kind(const std::string& path) {
  struct stat st {};
  if (::stat(Absolute(path).c_str(), &st) != 0) return EntryKind::None;
  return KindOfMode(st.st_mode);
}

IoStatus PosixFileSystem::Remove(const std::string& path) {
  std::string abs = Absolute(path);
  struct stat st {};
  // lstat looks at a link itself, so a link to a directory is unlinked; stat would choose rmdir,
  // which fails on a link.
  if (::lstat(abs.c_str(), &st) != 0) return Failure(errno, abs);
  int r = S_ISDIR(st.st_mode) ? ::rmdir(abs.c_str()) : ::unlink(abs.c_str());
  if (r != 0) return Failure(errno, abs);
  return IoStatus::Ok;
}

IoStatus PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string src = Absolute(from);
  std::string dst = Absolute(to);
  if (::rename(src.c_str(), dst.c_str()) == 0) return IoStatus::Ok;
  int err = errno;
  if (err == ENOENT || err == ENOTDIR) {
    struct stat st {};
    // rename gives the same errno for either side, so the source is looked up to tell which is
    // missing. lstat lets a dangling link count as an existing source.
    if (::lstat(src.c_str(), &st) != 0) return Failure(errno, src);
    return IoStatus::PathNotFound;  // the source exists: the target's directory does not
  }
  return IoStatusFromErrno(err);
}

IoStatus PosixFileSystem::List(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  std::string abs = Absolute(dir);
  DIR* d = ::opendir(abs.c_str());
  if (d == nullptr) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      struct stat st {};
      if (::stat(abs.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return IoStatus::Invalid;
      return IoStatus::PathNotFound;
    }
    return IoStatusFromErrno(err);
  }
  std::string prefix = abs == "/" ? abs : abs + "/";
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero beforehand.
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::Other;
    switch (e->d_type) {
      case DT_REG:
        kind = EntryKind::File;
        break;
      case DT_DIR:
        kind = EntryKind::Directory;
        break;
      case DT_UNKNOWN:
      case DT_LNK: {
        // Follow links and ask when the directory does not tell.
        struct stat st {};
        // A dangling link is still listed, as Other, although Kind gives None for it.
        kind = ::stat((prefix + name).c_str(), &st) == 0 ? KindOfMode(st.st_mode)
                                                         : EntryKind::Other;
        break;
      }
      default:
        break;
    }
    out.push_back(DirEntry{std::move(name), kind});
    // The stat above may have left an error that would otherwise look like a failed readdir.
    errno = 0;
  }
  // Saved before closedir can change it. Entries read before a failure stay in out.
  int err = errno;
  ::closedir(d);
  return err == 0 ? IoStatus::Ok : IoStatusFromErrno(err);
}

// cwd_ is replaced only after every check has passed, so a failure leaves the current directory as
// it was.
IoStatus PosixFileSystem::ChangeDir(const std::string& path) {
  std::string abs = Absolute(path);
  struct stat st {};
  if (::stat(abs.c_str(), &st) != 0) {
    int err = errno;
    return err == ENOENT || err == ENOTDIR ? IoStatus::PathNotFound : IoStatusFromErrno(err);
  }
  if (!S_ISDIR(st.st_mode)) return IoStatus::Invalid;
  if (::access(abs.c_str(), X_OK) != 0) return IoStatusFromErrno(errno);
  // Stored without "." and ".." so that CurrentDir shows a clean path.
  char* real = ::realpath(abs.c_str(), nullptr);
  if (real == nullptr) return IoStatusFromErrno(errno);
  cwd_ = real;
  std::free(real);
  return IoStatus::Ok;
}

IoStatus PosixFileSystem::SyncDir(const std::string& dir) {
  std::string abs = Absolute(dir);
  int fd = NoIntr([&] { return ::open(abs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return Failure(errno, abs);
  int r = NoIntr([&] { return ::fsync(fd); });
  int err = errno;
  ::close(fd);
  // r is tested first because err holds a stale value after a successful fsync.
  if (r == 0 || err == EINVAL)
    return IoStatus::Ok;  // some file systems cannot sync directories
  return IoStatusFromErrno(err);
}

// Follows links and builds the same pair as PosixHandle::Id, so a path can be compared with an
// open handle. out is reset first and stays so on failure.
IoStatus PosixFileSystem::IdAt(const std::string& path, FileId& out) {
  out = FileId{};
  const std::string abs = Absolute(path);
  struct stat st {};
  if (::stat(abs.c_str(), &st) != 0) return Failure(errno, abs);
  out = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return IoStatus::Ok;
}

std::string PosixFileSystem::RealPath(const std::string& path) {
  char* real = ::realpath(Absolute(path).c_str(), nullptr);
  // Falls back to the path exactly as given, which may be relative.
  if (real == nullptr) return path;
  std::string out = real;
  std::free(real);
  return out;
}

// Creates one level only. An entry already there gives Invalid, through EEXIST.
IoStatus PosixFileSystem::MakeDir(const std::string& path) {
  std::string abs = Absolute(path);
  if (::mkdir(abs.c_str(), 0777) == 0) return IoStatus::Ok;
  return Failure(errno, abs);
}

}  // namespace cv
