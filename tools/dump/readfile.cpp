#include <cstdio>

#include "../common/io_status_text.h"
#include "modes.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/journal.h"

namespace cv::tools {

namespace {

bool ReadAll(FileHandle& file, std::string& bytes) {
  uint64_t size = 0;
  if (file.Size(size) != IoStatus::Ok) return false;
  bytes.resize(size);
  size_t got = 0;
  return size == 0 ||
         (file.ReadAt(0, bytes.data(), bytes.size(), got) == IoStatus::Ok && got == size);
}

// The file as its next open will see it: a copy of the file and its journal in memory,
// rolled back there by the program's own rollback. Nothing on the disk changes.
bool LoadRolledBack(const std::string& path, FileHandle& file, FileHandle& journal,
                    PageImage& image) {
  std::string fileBytes, journalBytes;
  if (!ReadAll(file, fileBytes) || !ReadAll(journal, journalBytes)) {
    std::fprintf(stderr, "corvanta-dump: %s: cannot read the file and its journal\n",
                 path.c_str());
    return false;
  }
  MemoryFileSystem memory;
  const std::string copy = "/copy.db";
  memory.PutFile(copy, fileBytes);
  memory.PutFile(JournalPathOf(copy), journalBytes);
  std::unique_ptr<FileHandle> handle;
  RollbackReport report;
  if (memory.Open(copy, OpenMode::ReadWrite, handle) != IoStatus::Ok ||
      RollBackJournal(memory, copy, *handle, &report) != IoStatus::Ok) {
    std::fprintf(stderr, "corvanta-dump: %s: its journal cannot be applied\n", path.c_str());
    return false;
  }
  if (report.headerValid && !report.foreign) {
    std::fprintf(
        stderr,
        "corvanta-dump: %s has a journal: it will be rolled back to its last commit when "
        "it is next opened; read here as rolled back (nothing on the disk changes)\n",
        path.c_str());
  } else if (!report.headerValid) {
    // A header that does not hold and is no voided one: torn by a crash before any change.
    std::fprintf(
        stderr,
        "corvanta-dump: %s has a journal of changes already committed: it will be "
        "removed, not applied, when the file is next opened; the file is read as it is\n",
        path.c_str());
  } else {
    std::fprintf(stderr,
                 "corvanta-dump: %s has a journal that is not its own: it will be removed, not "
                 "applied, when the file is next opened; the file is read as it is\n",
                 path.c_str());
  }
  std::string error;
  if (!LoadPageImage(*handle, image, error)) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> file;
  return fs.Open(path, OpenMode::ReadOnly, file) == IoStatus::Ok && ReadAll(*file, bytes);
}

bool ReadStoreFile(const std::string& path, PageImage& image) {
  PosixFileSystem fs;
  std::unique_ptr<FileHandle> file;
  const IoStatus s = fs.Open(path, OpenMode::ReadOnly, file);
  if (s != IoStatus::Ok) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), WhyNotOpened(s));
    return false;
  }
  // A program that has the file open for writing holds its lock, and its journal holds
  // changes not yet committed: the rolled-back file is then its last commit.
  if (file->TryLock(LockMode::Shared) == IoStatus::Locked)
    std::fprintf(stderr,
                 "corvanta-dump: %s is in use by another program; what it has not saved yet is "
                 "not shown\n",
                 path.c_str());
  std::unique_ptr<FileHandle> journal;
  // The journal lies beside the file itself, also when `path` is a link to it.
  // A voided journal (what a commit leaves, kept for the next change) holds nothing to
  // apply: the file is read as it is, without a word.
  const std::string journalPath = JournalPathOf(fs.RealPath(path));
  if (fs.Kind(journalPath) == EntryKind::File && !IsVoidedJournal(fs, fs.RealPath(path))) {
    const IoStatus js = fs.Open(journalPath, OpenMode::ReadOnly, journal);
    if (js != IoStatus::Ok) {
      std::fprintf(stderr, "corvanta-dump: %s: %s\n", journalPath.c_str(), WhyNotOpened(js));
      return false;
    }
    return LoadRolledBack(path, *file, *journal, image);
  }
  std::string error;
  if (!LoadPageImage(*file, image, error)) {
    std::fprintf(stderr, "corvanta-dump: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace cv::tools
