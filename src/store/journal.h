// The rollback journal of a database file: a crash, a kill or a power cut never leaves a
// file whose pages belong to different moments, and the file format stays as it is.
//
// While a database file is open for writing, every change since the last commit can be
// undone. Before a block that existed at the last commit is overwritten for the first time,
// its original bytes are in the journal (the file's path with "-journal" added, a name
// that DOS naming rules cannot produce) and the journal is on the disk. A commit writes
// every pending block, syncs the file and voids the journal's header (zeros, synced); the
// journal file stays for the next transaction, which writes its header and entries over
// it. Closing a file that was committed in this session leaves the voided journal for the
// next session's first change (no new file, no directory sync); closing one that was not
// removes it. A journal with a valid header found when the file is opened means that the
// program stopped between two commits: the file is rolled back to its last commit before
// anything reads it.
//
// Journal layout (integers little-endian):
//   header, 512 bytes at offset 0
//     0   8  magic "CVJRNL1\n" (the 1 is the layout version)
//     8   4  block size, 512
//     12  4  salt: a random number of this journal, part of every entry's checksum, so that
//            stale bytes of an older journal never pass as entries of this one
//     16  8  the file's length in bytes at the last commit
//     24  4  CRC-32 of the file's first block (its first bytes when shorter) at the last
//            commit: the journal's tie to its file
//     28  4  CRC-32 of bytes 0..27
//     32..511 zero
//   entries, 520 bytes each from offset 512
//     0   4  block number (1-based; block n is file bytes (n-1)*512 ..)
//     4   4  CRC-32 of the salt, the block number and the 512 bytes
//     8 512  the block as it was at the last commit (zero-padded past the end of the file)
//
// Ordering rules that make rollback sound:
//   1. the header (and, the first time, the journal's directory entry) is synced before
//      the file changes for the first time after a commit; with the first batch of
//      entries when that batch comes first;
//   2. an entry is synced before its block is overwritten; blocks at or past the committed
//      length are not journaled (rollback truncates them away);
//   3. a commit syncs the file before it voids the header; the commit has succeeded only
//      once the voided header is synced.
// Each transaction of one journal file has its own salt (one more than the last), so the
// entries of earlier transactions left past the current ones never pass.
// A voided journal (its first 512 bytes zero) found at the open is kept and used again:
// zeros there are only written by a commit, after rule 1 synced the journal's directory
// entry (or after a crash, when what is found on the disk is on the disk), so the entry
// needs no new sync; the file is emptied before its first new header, so that no entry of
// an earlier session lies in it.
// Rollback applies every entry whose checksum holds, truncates the file to the committed
// length, syncs it and removes the journal. A journal whose header does not hold (too
// short, wrong magic, wrong checksum) is removed without being applied: by rule 1 no block
// of the file was written after such a header, or (rule 3) the file was already durable.
// So is a journal whose first-block checksum does not match the file's first block as the
// journal would restore it: it was left by another file of that name (made by another
// program after a crash, or copied in).
//
// Overwrites are gathered in a bounded buffer of pending blocks (reads must look there
// first) so that one journal sync covers many blocks. A pending block found to hold the
// bytes the file has (changed and changed back) is dropped unwritten and unjournaled; a
// commit with nothing written since the last one syncs nothing. Nothing accepted is dropped: a
// block whose write fails stays pending until a later flush or commit writes it, and a failed
// commit leaves the journal, so the file rolls back at the next open.
//
// REQUIRES: the FileSystem outlives the Journal; one Journal per open database file, and
// the caller holds the file's exclusive lock while it writes or rolls back.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace cv {

constexpr size_t kJournalBlock = 512;
constexpr size_t kJournalHeaderSize = 512;
constexpr size_t kJournalEntrySize = 8 + kJournalBlock;

// The journal's path for a database file's path.
std::string JournalPathOf(const std::string& dbPath);

// CRC-32 (the polynomial of zip and PNG), continued from `crc` (0 to start).
uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0);

struct JournalHeader {
  uint32_t salt = 0;
  uint64_t committedLength = 0;
  uint32_t firstBlockCrc = 0;
};
// The 512-byte header; Decode is false when the bytes are not a valid header.
std::array<uint8_t, kJournalHeaderSize> EncodeJournalHeader(const JournalHeader& h);
bool DecodeJournalHeader(const uint8_t* bytes, size_t n, JournalHeader& h);

struct RollbackReport {
  bool journalFound = false;
  bool headerValid = false;
  bool foreign = false;  // another file's journal: removed, not applied
  size_t blocksRestored = 0;
  size_t entriesSkipped = 0;  // torn or foreign entries
  uint64_t committedLength = 0;
};

// Rolls `db` back to its last commit with the journal beside `dbPath` and removes the
// journal. Ok (nothing done) when there is no journal. On failure the journal stays.
IoStatus RollBackJournal(FileSystem& fs, const std::string& dbPath, FileHandle& db,
                         RollbackReport* report = nullptr);

// Whether the journal beside `dbPath` is one that a commit voided: at least a header's
// length, the header all zeros.
bool IsVoidedJournal(FileSystem& fs, const std::string& dbPath);

class Journal {
 public:
  static constexpr size_t kDefaultPendingLimit = 1024;

  // `dbPath` is the path the database file was opened by (the journal lies beside it).
  // `voided` is the voided journal found beside it at the open, open for writing, to be
  // used again (IsVoidedJournal).
  Journal(FileSystem& fs, std::string dbPath, size_t pendingLimit = kDefaultPendingLimit,
          std::unique_ptr<FileHandle> voided = nullptr);
  // Lets the journal's handle go and leaves the files as they are: changes not committed
  // are rolled back at the next open.
  ~Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Accepts block `block` (1-based) of the file. A block that existed at the last commit
  // and is not journaled yet becomes pending; any other is written at once (so that a
  // full disk shows when the file grows). A failure is returned; the block is kept
  // pending unless it was to extend the file.
  IoStatus Write(FileHandle& db, uint32_t block, const uint8_t* data);
  // Copies a pending block into `out`; false when the block is not pending.
  bool ReadPending(uint32_t block, uint8_t* out) const;
  // Writes what is pending, syncs the file, removes the journal. On failure nothing is
  // lost and the journal stays; calling again continues.
  IoStatus Commit(FileHandle& db);
  // Drops what is pending and rolls the file back to the last commit. A voided journal
  // stays when a commit of this session wrote something, and is removed otherwise.
  IoStatus Abandon(FileHandle& db);

  bool active() const { return active_; }  // the journal is on the disk
  size_t pendingCount() const { return pending_.size(); }
  const std::string& path() const { return path_; }
  uint64_t journalSyncs() const { return journalSyncs_; }

 private:
  using Block = std::array<uint8_t, kJournalBlock>;

  // Starts a transaction: the file's committed length and first block learned, the
  // journal opened (made the first time) and its header made, not yet written.
  IoStatus Begin(FileHandle& db);
  // Writes the header and `entries` after it from the journal's start and syncs them (the
  // directory too the first time): before the file changes for the first time.
  IoStatus WriteHeaderWith(const std::vector<uint8_t>& entries);
  IoStatus FlushPending(FileHandle& db);
  void Stash(uint32_t block, const uint8_t* data);
  bool Journaled(uint32_t block) const {
    return block < journaled_.size() && journaled_[block];
  }

  FileSystem& fs_;
  std::string dbPath_;
  std::string path_;
  std::string dir_;
  size_t limit_;
  std::unique_ptr<FileHandle> journal_;
  bool active_ = false;
  bool sizeKnown_ = false;     // Begin learned the file's length
  bool lost_ = false;          // a block was not kept: no commit until a rollback
  bool headerSynced_ = false;  // this transaction's header is on the disk
  bool dirSynced_ = false;     // the journal's directory entry is on the disk
  bool earlier_ = false;       // the journal file holds an earlier session's bytes
  bool committed_ = false;     // a commit of this session made a change durable
  std::array<uint8_t, kJournalHeaderSize> header_{};
  uint32_t salt_ = 0;
  uint64_t committedLength_ = 0;
  uint64_t fileLength_ = 0;  // the file's length as this journal has made it
  uint64_t journalEnd_ = 0;  // where the next entry goes
  std::vector<bool> journaled_;
  std::map<uint32_t, Block> pending_;  // in block order, written in that order
  uint64_t journalSyncs_ = 0;
};

// When a long run (an import, a change of many records) commits: after every `records`
// finished records, or at the first record finished once `interval` has passed since the
// last commit, whichever comes first.
class CommitPacer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit CommitPacer(
      size_t records = 200,
      std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
      Clock clock = [] { return std::chrono::steady_clock::now(); });
  // Counts one finished record; true when the caller should commit now.
  bool RecordDone();

 private:
  size_t records_;
  std::chrono::milliseconds interval_;
  Clock clock_;
  size_t count_ = 0;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace cv
