/*
 * Has a new file written beside the target and renames it over the target as the last step that
 * can fail. Begin keeps the target's lock in out_ for the object's lifetime; BeginForOpenFile
 * alone leaves out_ empty. The caller writes through temp() and then calls Finish. created_ and
 * done_ tell DropTemp, which both Fail and the destructor use, whether the temporary file still
 * has to go.
 */
#include "store/file_replacement.h"

#include "store/journal.h"

namespace cv {

namespace {

std::string DirectoryOf(const std::string& path) {
  // "data/a" gives "data", "/a" gives "/" and "a" gives ".".
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

DatabaseReplacement::DatabaseReplacement(FileSystem& fs, std::string outPath)
    : fs_(fs),
      outPath_(std::move(outPath)),
      tempPath_(outPath_ + ".part"),
      dir_(DirectoryOf(outPath_)) {}

DatabaseReplacement::~DatabaseReplacement() { DropTemp(); }

void DatabaseReplacement::DropTemp() {
  temp_.reset();
  if (created_ && !done_) fs_.Remove(tempPath_);
  created_ = false;
}

bool DatabaseReplacement::Fail(std::string& error, const std::string& what) {
  error = what;
  DropTemp();
  return false;
}

bool DatabaseReplacement::Begin(std::string& error) {
  IoStatus st = fs_.Open(outPath_, OpenMode::ReadWrite, out_);
  // Remembered because rolling back changes the target, which a read-only handle does not allow.
  outWritable_ = st == IoStatus::Ok;
  // A file this program may not change can still be locked (and replaced: the rename
  // changes the directory, not the file).
  if (st == IoStatus::ReadOnly) st = fs_.Open(outPath_, OpenMode::ReadOnly, out_);
  if (st == IoStatus::Ok) {
    if (out_->TryLock(LockMode::Exclusive) != IoStatus::Ok) {
      out_.reset();
      error = outPath_ + ": the file is in use by another program";
      return false;
    }
  } else {
    out_.reset();  // no file there (or none this program can open): nothing to lock
  }
  return BeginForOpenFile(error);
}

bool DatabaseReplacement::BeginForOpenFile(std::string& error) {
  if (fs_.Open(tempPath_, OpenMode::Create, temp_) != IoStatus::Ok) {
    temp_.reset();
    error = tempPath_ + ": cannot create the file";
    return false;
  }
  created_ = true;
  return true;
}

IoStatus DatabaseReplacement::RemoveStaleJournal() {
  const std::string journal = JournalPathOf(outPath_);
  if (fs_.Kind(journal) == EntryKind::None) return IoStatus::Ok;
  // Rolled back first: should this run stop before the rename, OUT is whole again.
  if (out_ && outWritable_ && RollBackJournal(fs_, outPath_, *out_) == IoStatus::Ok &&
      fs_.Kind(journal) == EntryKind::None)
    return IoStatus::Ok;
  // Also reached when the rollback failed or could not be tried. The directory is synced so that
  // the removal is on disk before the rename.
  IoStatus st = fs_.Remove(journal);
  if (st == IoStatus::NotFound) st = IoStatus::Ok;
  if (st == IoStatus::Ok) st = fs_.SyncDir(dir_);
  return st;
}

bool DatabaseReplacement::Finish(std::string& error) {
  // The contents must be on disk before the rename, or a crash could leave the target's name on
  // incomplete data.
  if (temp_->Sync() != IoStatus::Ok) return Fail(error, outPath_ + ": cannot write the file");
  temp_.reset();
  if (RemoveStaleJournal() != IoStatus::Ok)
    return Fail(error, outPath_ + ": cannot remove its old journal " + JournalPathOf(outPath_));
  if (fs_.Rename(tempPath_, outPath_) != IoStatus::Ok)
    return Fail(error, outPath_ + ": cannot rename " + tempPath_ + " to it");
  fs_.SyncDir(dir_);
  // From here on DropTemp leaves tempPath_ alone.
  done_ = true;
  return true;
}

}  // namespace cv
