// Block files: every file the program reads or writes. Database files are read and
// written in whole 512-byte blocks addressed by a 1-based block number (block n at byte
// (n-1)*512); text files as runs of bytes from a current position. Every outcome is a
// BlockStatus in the file record; nothing here shows a message.
// I/O failures that the user may retry go to the CriticalErrorHandler; a cancelled one
// ends the call with status 1 (Cancelled). criticalCancelled is the same after every call
// as before it.
//
// Database files are opened with OpenDatabaseFile / CreateDatabaseFile: they are locked
// against other programs (exclusive for writing, shared for reading), refused when they
// cannot be changed, rolled back to their last commit when a journal shows that a program
// stopped between two commits, and written through a rollback journal (store/journal.h):
// CommitBlockFile is the commit point, and closing a file drops what was not committed.
// Text files (import, export, print) use OpenBlockFile / CreateBlockFile, without any of it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/critical.h"
#include "platform/filesystem.h"
#include "store/journal.h"

namespace cv {

constexpr int kBlockSize = 512;
constexpr uint32_t kMaxBlocks = 65535;

enum BlockStatus : uint8_t {
  BlockOk = 0,
  BlockCancelled = 1,    // a critical error was cancelled; a text read that got no bytes
  BlockInvalidName = 2,  // wildcards, a drive letter, a blank name, over 80 characters
  BlockRefused = 3,      // create failed, a block read past the end, a write failed (disk full)
  BlockNotFound = 4,     // open: no such file
  BlockReadOnly = 5,     // a database file that cannot be changed (file, directory or disk)
  BlockLocked = 6,       // a database file in use by another program
};

struct BlockFile {
  uint8_t status = BlockOk;
  bool written = false;  // a block was written since the last commit
  std::string name;      // as passed to open or create (usable: at most 80 characters)
  // The path actually opened: after the case-insensitive lookup, and for a database file
  // the file's own path with links followed (its journal lies beside the file itself).
  std::string path;
  bool readOnly = false;           // opened without write access
  uint64_t textPos = 0;            // position of the next text read or write
  IoStatus lastIo = IoStatus::Ok;  // the last file-system failure, for messages
  // A commit found that the path no longer names the file opened (another file was
  // renamed over it, or it was removed): what was written since cannot reach that name.
  bool replaced = false;
  std::unique_ptr<FileHandle> handle;
  std::unique_ptr<Journal> journal;  // database files open for writing
  bool isOpen() const { return handle != nullptr; }
};

struct BlockIoOptions {
  bool journal = true;  // database files open for writing get a rollback journal
  size_t pendingPages = Journal::kDefaultPendingLimit;  // overwrites gathered per journal sync
};

// The block layer over one file system. Holds no state of its own besides its references.
class BlockIo {
 public:
  BlockIo(FileSystem& fs, CriticalFlags& flags, CriticalErrorHandler& handler,
          BlockIoOptions options = {})
      : fs_(fs), flags_(flags), handler_(handler), options_(options) {}

  bool OpenBlockFile(BlockFile& file, std::string_view name, bool writable = true);
  bool CreateBlockFile(BlockFile& file, std::string_view name);
  // A database file: status 0, 1, 2, 4, 5 (writable, but the file, its directory or the
  // disk cannot be changed; or a journal needs rolling back and cannot be) or 6 (another
  // open holds the lock). A journal left by a program that stopped is rolled back first.
  bool OpenDatabaseFile(BlockFile& file, std::string_view name, bool writable = true);
  // Creates a database file, or empties an existing one that is not in use: status 0, 1,
  // 2, 3, 5 or 6.
  bool CreateDatabaseFile(BlockFile& file, std::string_view name);
  // Lets the file go. A database file's changes since the last commit are rolled back.
  void CloseBlockFile(BlockFile& file);
  bool ReadBlock(BlockFile& file, uint32_t block, uint8_t* buffer512);
  bool WriteBlock(BlockFile& file, uint32_t block, const uint8_t* buffer512);
  // `buffer`'s size on entry is the number of bytes wanted (1..255); on success it holds the
  // bytes actually read.
  bool ReadTextChunk(BlockFile& file, std::string& buffer);
  bool WriteTextChunk(BlockFile& file, std::string_view bytes);
  // Makes the file's contents durable (the directory entry current). For a database file
  // this is the commit: pending blocks written, the file synced, the journal removed. A
  // failure leaves status 3 (or 1) and the journal, so that nothing is lost silently.
  // A database file whose path names another file by now is not committed: status 3 and
  // `replaced` set.
  void CommitBlockFile(BlockFile& file);
  void ResetDisks() {}

  // Name rules shared with the callers: true when the name is a usable plain file name or
  // path ("/" and "\" both separate; no wildcards, no drive letter, not blank, at most 80
  // characters: a longer name is refused, never cut into another file's name).
  static bool ValidName(std::string_view name);

  FileSystem& fs() { return fs_; }
  CriticalFlags& flags() { return flags_; }
  const BlockIoOptions& options() const { return options_; }

 private:
  // Runs a file-system step, asking the handler about critical failures until it works,
  // fails otherwise, or the user cancels (then Cancelled comes back, not an IoStatus).
  template <class Step>
  bool Retrying(Step step, bool writing, IoStatus& st);
  IoStatus OpenLocked(const std::string& path, bool writable, std::unique_ptr<FileHandle>& out);
  // Final status of a database open or create that failed with `st`.
  bool FailDatabase(BlockFile& file, IoStatus st, uint8_t otherwise);
  // `asNamed`: the path as it was named, before links were followed.
  bool RecoverDatabase(BlockFile& file, bool writable, const std::string& asNamed,
                       std::unique_ptr<FileHandle>& voided);
  bool ProbeJournal(BlockFile& file);
  bool Replaced(BlockFile& file);

  FileSystem& fs_;
  CriticalFlags& flags_;
  CriticalErrorHandler& handler_;
  BlockIoOptions options_;
};

}  // namespace cv
