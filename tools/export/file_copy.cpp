/*
 * Decides whether a database file on the disk may be read and copies it whole into the memory file
 * system. OpenReadable holds the conditions, shared by the check alone and by the copy.
 * LookupFileCopies uses the same copy routine when a linked file is first missed in memory.
 */
#include "file_copy.h"

#include <memory>

#include "../common/io_status_text.h"
#include "platform/posixfs.h"
#include "store/journal.h"

namespace cv::tools {

namespace {

// Opens `path` for reading when CheckReadable would pass.
bool OpenReadable(PosixFileSystem& fs, const std::string& path,
                  std::unique_ptr<FileHandle>& file, std::string& error) {
  const IoStatus s = fs.Open(path, OpenMode::ReadOnly, file);
  if (s != IoStatus::Ok) {
    error = path + ": " + WhyNotOpened(s);
    return false;
  }
  // Only Locked refuses the file; any other answer lets the read go on.
  if (file->TryLock(LockMode::Shared) == IoStatus::Locked) {
    error = path + ": in use by another program; export it when that program has closed it";
    return false;
  }
  // A voided journal is what a commit leaves for the next change: nothing unfinished.
  if (fs.Kind(JournalPathOf(fs.RealPath(path))) == EntryKind::File &&
      !IsVoidedJournal(fs, fs.RealPath(path))) {
    error = path +
            ": a change to it did not finish (its journal lies beside it); open it "
            "with corvanta once to roll the change back";
    return false;
  }
  return true;
}

}  // namespace

bool CheckReadable(const std::string& path, std::string& error) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> file;
  return OpenReadable(fs, path, file, error);
}

bool CopyIntoMemory(const std::string& path, MemoryFileSystem& memory, std::string& copyPath,
                    std::string& error) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> file;
  if (!OpenReadable(fs, path, file, error)) return false;
  uint64_t size = 0;
  size_t got = 0;
  std::string bytes;
  if (file->Size(size) != IoStatus::Ok) {
    error = path + ": cannot read the file";
    return false;
  }
  bytes.resize(size);
  // An empty file has nothing to read and passes with no bytes; for any other, a short read counts
  // as a failure, so no truncated copy is stored.
  if (size > 0 &&
      (file->ReadAt(0, bytes.data(), bytes.size(), got) != IoStatus::Ok || got != size)) {
    error = path + ": cannot read the file";
    return false;
  }
  copyPath = fs.RealPath(path);
  memory.PutFile(copyPath, bytes);
  return true;
}

bool LookupFileCopies::Retry(std::string& name, FileError error) {
  std::string copyPath, why;
  // Only a file absent from memory is fetched. One that is there and still fails to open is given
  // up, which keeps the same name from being copied again and again.
  if (error == FileError::NotFound && memory_.Kind(name) == EntryKind::None) {
    if (CopyIntoMemory(name, memory_, copyPath, why)) {
      // The copy lies under its resolved path, so a name that goes through a link must be replaced
      // for the next try to find it.
      name = copyPath;
      return true;
    }
  } else {
    why = name + ": " + WhyNotOpened(error);
  }
  problems_.push_back(why + "; its lookup fields are exported empty");
  return false;
}

}  // namespace cv::tools
