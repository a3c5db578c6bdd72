// Replacing a database file from outside the store (corvanta-make), or one the store has
// open (an import into an empty file, store/file_swap.h). The new contents are
// written to a temporary file beside OUT ("OUT.part") and put in OUT's place by a rename,
// under OUT's exclusive lock, the lock a running program holds while it has the file open:
// a file in use is never replaced. Before the rename, a journal left beside OUT by a
// program that stopped between two commits is dealt with (OUT is rolled back with it, so
// that an interruption leaves a whole old file, and it is removed): left there, it would
// roll the new file back at its next open.
//
// REQUIRES: the FileSystem outlives the object.
#pragma once
#include <memory>
#include <string>

#include "platform/filesystem.h"

namespace cv {

class DatabaseReplacement {
 public:
  DatabaseReplacement(FileSystem& fs, std::string outPath);
  // Removes the temporary file unless Finish succeeded, and lets go of OUT's lock.
  ~DatabaseReplacement();
  DatabaseReplacement(const DatabaseReplacement&) = delete;
  DatabaseReplacement& operator=(const DatabaseReplacement&) = delete;

  // Locks OUT when it exists and creates the temporary file. False with a message
  // ("OUT: the file is in use by another program", "OUT.part: cannot create the file").
  bool Begin(std::string& error);
  // The same for an OUT this program has open in its store, which holds OUT's lock and
  // closes it before Finish (store/file_swap.h): only the temporary file is created.
  bool BeginForOpenFile(std::string& error);
  // The temporary file, to be written. REQUIRES: Begin succeeded.
  FileHandle& temp() { return *temp_; }
  const std::string& tempPath() const { return tempPath_; }
  // Syncs the temporary file, removes OUT's journal and renames the temporary file to
  // OUT. False with a message ("OUT: ..."); the temporary file is removed then.
  bool Finish(std::string& error);

 private:
  bool Fail(std::string& error, const std::string& what);
  void DropTemp();  // closes and removes the temporary file, unless it became OUT
  // Rolls OUT back with its journal when it has one, and removes the journal.
  IoStatus RemoveStaleJournal();

  FileSystem& fs_;
  std::string outPath_;
  std::string tempPath_;
  std::string dir_;
  std::unique_ptr<FileHandle> out_;  // OUT while locked (nothing when it did not exist)
  bool outWritable_ = false;
  std::unique_ptr<FileHandle> temp_;
  bool created_ = false;
  bool done_ = false;
};

}  // namespace cv
