#include "store/journal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

namespace cv {

namespace {

constexpr char kMagic[8] = {'C', 'V', 'J', 'R', 'N', 'L', '1', '\n'};
constexpr size_t kHeaderCrcAt = 28;
// Entries read per call while rolling back.
constexpr size_t kEntriesPerRead = 64;

// The CRC tables for eight bytes at a time: t[0] that of one byte, t[k] that of a byte
// followed by k zero bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}
constexpr CrcTables kCrcTables = MakeCrcTables();

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint64_t OffsetOf(uint32_t block) { return uint64_t{block - 1} * kJournalBlock; }

uint32_t EntryCrc(uint32_t salt, uint32_t block, const uint8_t* data) {
  uint8_t head[8];
  Put32(head, salt);
  Put32(head + 4, block);
  return Crc32(data, kJournalBlock, Crc32(head, sizeof head));
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint32_t NewSalt() {
  try {
    std::random_device rd;
    return rd();
  } catch (...) {
    // No entropy source: the clock still makes journals of one file differ.
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}

}  // namespace

std::string JournalPathOf(const std::string& dbPath) { return dbPath + "-journal"; }

uint32_t Crc32(const void* data, size_t n, uint32_t crc) {
  const auto* p = static_cast<const uint8_t*>(data);
  const auto& t = kCrcTables;
  crc = ~crc;
  for (; n >= 8; p += 8, n -= 8) {
    const uint32_t lo = crc ^ Get32(p), hi = Get32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; n > 0; ++p, --n) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::array<uint8_t, kJournalHeaderSize> EncodeJournalHeader(const JournalHeader& h) {
  std::array<uint8_t, kJournalHeaderSize> b{};
  std::memcpy(b.data(), kMagic, sizeof kMagic);
  Put32(b.data() + 8, kJournalBlock);
  Put32(b.data() + 12, h.salt);
  Put64(b.data() + 16, h.committedLength);
  Put32(b.data() + 24, h.firstBlockCrc);
  Put32(b.data() + kHeaderCrcAt, Crc32(b.data(), kHeaderCrcAt));
  return b;
}

bool DecodeJournalHeader(const uint8_t* bytes, size_t n, JournalHeader& h) {
  if (n < kJournalHeaderSize) return false;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  if (Get32(bytes + kHeaderCrcAt) != Crc32(bytes, kHeaderCrcAt)) return false;
  if (Get32(bytes + 8) != kJournalBlock) return false;
  h.salt = Get32(bytes + 12);
  h.committedLength = Get64(bytes + 16);
  h.firstBlockCrc = Get32(bytes + 24);
  return true;
}

namespace {

// Calls `apply` for every entry of the journal whose checksum holds and whose block lies
// inside the committed length; counts the others.
template <class Apply>
IoStatus ForEachEntry(FileHandle& journal, const JournalHeader& h, size_t& skipped,
                      Apply apply) {
  skipped = 0;
  std::vector<uint8_t> chunk(kEntriesPerRead * kJournalEntrySize);
  for (uint64_t at = kJournalHeaderSize;; at += chunk.size()) {
    size_t got = 0;
    if (IoStatus st = journal.ReadAt(at, chunk.data(), chunk.size(), got); st != IoStatus::Ok)
      return st;
    const size_t whole = got / kJournalEntrySize;
    for (size_t i = 0; i < whole; ++i) {
      const uint8_t* e = chunk.data() + i * kJournalEntrySize;
      const uint32_t block = Get32(e);
      // An entry of a block past the committed length cannot be ours: such blocks are
      // never journaled.
      if (block == 0 || OffsetOf(block) >= h.committedLength ||
          Get32(e + 4) != EntryCrc(h.salt, block, e + 8)) {
        ++skipped;
        continue;
      }
      if (IoStatus st = apply(block, e + 8); st != IoStatus::Ok) return st;
    }
    if (got % kJournalEntrySize != 0) ++skipped;  // a torn last entry
    if (got < chunk.size()) return IoStatus::Ok;
  }
}

// CRC-32 of the file's first block (or less when the file is shorter) as a commit left it.
uint32_t FirstBlockCrc(const uint8_t* block, uint64_t length) {
  return Crc32(block, static_cast<size_t>(std::min<uint64_t>(kJournalBlock, length)));
}

}  // namespace

IoStatus RollBackJournal(FileSystem& fs, const std::string& dbPath, FileHandle& db,
                         RollbackReport* report) {
  RollbackReport local;
  RollbackReport& r = report ? *report : local;
  r = RollbackReport{};
  const std::string path = JournalPathOf(dbPath);
  std::unique_ptr<FileHandle> journal;
  IoStatus st = fs.Open(path, OpenMode::ReadOnly, journal);
  if (st == IoStatus::NotFound || st == IoStatus::PathNotFound) return IoStatus::Ok;
  if (st != IoStatus::Ok) return st;
  r.journalFound = true;

  std::array<uint8_t, kJournalHeaderSize> head{};
  size_t got = 0;
  if ((st = journal->ReadAt(0, head.data(), head.size(), got)) != IoStatus::Ok) return st;
  JournalHeader h;
  r.headerValid = DecodeJournalHeader(head.data(), got, h);
  if (r.headerValid) {
    r.committedLength = h.committedLength;
    // The first block as the last commit left it: from its entry, or the file when it was
    // not overwritten. When it does not match, the journal is another file's.
    std::array<uint8_t, kJournalBlock> first{};
    if ((st = db.ReadAt(0, first.data(), first.size(), got)) != IoStatus::Ok) return st;
    size_t skipped = 0;
    st = ForEachEntry(*journal, h, skipped, [&](uint32_t block, const uint8_t* data) {
      if (block == 1) std::memcpy(first.data(), data, kJournalBlock);
      return IoStatus::Ok;
    });
    if (st != IoStatus::Ok) return st;
    r.foreign = FirstBlockCrc(first.data(), h.committedLength) != h.firstBlockCrc;
  }
  if (r.headerValid && !r.foreign) {
    st = ForEachEntry(*journal, h, r.entriesSkipped, [&](uint32_t block, const uint8_t* data) {
      const uint64_t offset = OffsetOf(block);
      const size_t n =
          static_cast<size_t>(std::min<uint64_t>(kJournalBlock, h.committedLength - offset));
      IoStatus w = db.WriteAt(offset, data, n);
      if (w == IoStatus::Ok) ++r.blocksRestored;
      return w;
    });
    if (st != IoStatus::Ok) return st;
    uint64_t size = 0;
    if ((st = db.Size(size)) != IoStatus::Ok) return st;
    if (size > h.committedLength && (st = db.Truncate(h.committedLength)) != IoStatus::Ok)
      return st;
    if ((st = db.Sync()) != IoStatus::Ok) return st;
  }
  journal.reset();
  st = fs.Remove(path);
  if (st != IoStatus::Ok && st != IoStatus::NotFound) return st;
  return fs.SyncDir(ParentOf(path));
}

bool IsVoidedJournal(FileSystem& fs, const std::string& dbPath) {
  std::unique_ptr<FileHandle> journal;
  if (fs.Open(JournalPathOf(dbPath), OpenMode::ReadOnly, journal) != IoStatus::Ok) return false;
  std::array<uint8_t, kJournalHeaderSize> head{};
  size_t got = 0;
  return journal->ReadAt(0, head.data(), head.size(), got) == IoStatus::Ok &&
         got == head.size() &&
         std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0; });
}

// ---- Journal ----

Journal::Journal(FileSystem& fs, std::string dbPath, size_t pendingLimit,
                 std::unique_ptr<FileHandle> voided)
    : fs_(fs),
      dbPath_(std::move(dbPath)),
      path_(JournalPathOf(dbPath_)),
      dir_(ParentOf(path_)),
      limit_(std::max<size_t>(pendingLimit, 1)),
      journal_(std::move(voided)) {
  // Its directory entry is on the disk (a commit voided it after syncing it).
  dirSynced_ = earlier_ = journal_ != nullptr;
}

IoStatus Journal::Begin(FileHandle& db) {
  // The file has not changed since the last commit (nothing is written without a
  // journal), so its length now is its committed length.
  uint64_t size = 0;
  sizeKnown_ = false;
  if (IoStatus st = db.Size(size); st != IoStatus::Ok) return st;
  sizeKnown_ = true;
  committedLength_ = fileLength_ = size;
  std::array<uint8_t, kJournalBlock> first{};
  size_t got = 0;
  if (IoStatus st = db.ReadAt(0, first.data(), first.size(), got); st != IoStatus::Ok)
    return st;
  if (!journal_) {
    // Made empty, so that no bytes of an older file's entries lie in it; its directory
    // entry is synced with the first header.
    if (IoStatus st = fs_.Open(path_, OpenMode::Create, journal_); st != IoStatus::Ok)
      return st;
    dirSynced_ = false;
    salt_ = NewSalt();
  } else if (earlier_) {
    // A voided journal of an earlier session: emptied, so that none of its entries lies
    // past this session's (their salts are not known).
    if (IoStatus st = journal_->Truncate(0); st != IoStatus::Ok) return st;
    earlier_ = false;
    salt_ = NewSalt();
  } else {
    // Entries of earlier transactions stay in the file past the new ones: each
    // transaction of this file's journal has a salt of its own, so none of them passes.
    ++salt_;
  }
  header_ = EncodeJournalHeader(JournalHeader{salt_, size, FirstBlockCrc(first.data(), size)});
  headerSynced_ = false;
  active_ = true;
  journalEnd_ = kJournalHeaderSize;
  journaled_.clear();
  return IoStatus::Ok;
}

IoStatus Journal::WriteHeaderWith(const std::vector<uint8_t>& entries) {
  if (!journal_) return IoStatus::IoError;  // a rollback failed: nothing more may change
  std::vector<uint8_t> bytes(header_.begin(), header_.end());
  bytes.insert(bytes.end(), entries.begin(), entries.end());
  IoStatus st = journal_->WriteAt(0, bytes.data(), bytes.size());
  if (st == IoStatus::Ok) st = journal_->Sync();
  if (st == IoStatus::Ok && !dirSynced_) st = fs_.SyncDir(dir_);
  if (st != IoStatus::Ok) return st;  // the file has not changed: written again next time
  dirSynced_ = true;
  headerSynced_ = true;
  ++journalSyncs_;
  return IoStatus::Ok;
}

void Journal::Stash(uint32_t block, const uint8_t* data) {
  Block& b = pending_[block];
  std::memcpy(b.data(), data, kJournalBlock);
}

IoStatus Journal::Write(FileHandle& db, uint32_t block, const uint8_t* data) {
  if (block == 0) return IoStatus::Invalid;
  const uint64_t offset = OffsetOf(block);
  if (!active_) {
    if (IoStatus st = Begin(db); st != IoStatus::Ok) {
      // Kept for the commit when it lies inside the file. When the file's length is
      // unknown the block may be lost, and this transaction must never be committed.
      if (!sizeKnown_)
        lost_ = true;
      else if (offset < fileLength_)
        Stash(block, data);
      return st;
    }
  }
  if (offset < committedLength_ && !Journaled(block)) {
    Stash(block, data);
    if (pending_.size() >= limit_) return FlushPending(db);
    return IoStatus::Ok;
  }
  IoStatus st = headerSynced_ ? IoStatus::Ok : WriteHeaderWith({});
  if (st == IoStatus::Ok) st = db.WriteAt(offset, data, kJournalBlock);
  if (st == IoStatus::Ok) {
    pending_.erase(block);  // an older copy waiting for a retry is out of date now
    fileLength_ = std::max(fileLength_, offset + kJournalBlock);
    return st;
  }
  // A block inside the file is kept for the next flush; a block that was to extend the
  // file is the caller's to give up (its page is not allocated).
  if (offset < fileLength_) Stash(block, data);
  return st;
}

bool Journal::ReadPending(uint32_t block, uint8_t* out) const {
  auto it = pending_.find(block);
  if (it == pending_.end()) return false;
  std::memcpy(out, it->second.data(), kJournalBlock);
  return true;
}

IoStatus Journal::FlushPending(FileHandle& db) {
  if (pending_.empty()) return IoStatus::Ok;
  // The originals of blocks not journaled yet, appended and synced in one go.
  std::vector<uint8_t> entries;
  std::vector<uint32_t> added;
  // The originals are read a run of neighbouring blocks at a time.
  std::vector<uint8_t> originals(kEntriesPerRead * kJournalBlock);
  for (auto it = pending_.begin(); it != pending_.end();) {
    const uint32_t first = it->first;
    if (OffsetOf(first) >= committedLength_ || Journaled(first)) {
      ++it;
      continue;
    }
    size_t run = 1;
    for (auto next = std::next(it);
         next != pending_.end() && run < kEntriesPerRead && next->first == first + run &&
         OffsetOf(next->first) < committedLength_ && !Journaled(next->first);
         ++next)
      ++run;
    size_t got = 0;
    if (IoStatus st = db.ReadAt(OffsetOf(first), originals.data(), run * kJournalBlock, got);
        st != IoStatus::Ok)
      return st;
    for (size_t i = 0; i < run; ++i) {
      const auto& [block, data] = *it;
      const uint8_t* original = originals.data() + i * kJournalBlock;
      const size_t have =
          got > i * kJournalBlock ? std::min(got - i * kJournalBlock, kJournalBlock) : 0;
      if (have == kJournalBlock && std::memcmp(original, data.data(), kJournalBlock) == 0) {
        // Changed and changed back: the block is as committed, nothing to keep or write.
        it = pending_.erase(it);
        continue;
      }
      const size_t at = entries.size();
      entries.resize(at + kJournalEntrySize, 0);
      uint8_t* e = entries.data() + at;
      std::memcpy(e + 8, original, have);
      Put32(e, block);
      Put32(e + 4, EntryCrc(salt_, block, e + 8));
      added.push_back(block);
      ++it;
    }
  }
  if (pending_.empty()) return IoStatus::Ok;
  if (!headerSynced_) {
    // The header goes with the first batch, in one write and one sync.
    if (IoStatus st = WriteHeaderWith(entries); st != IoStatus::Ok) return st;
  } else if (!entries.empty()) {
    if (!journal_) return IoStatus::IoError;  // a rollback failed: nothing more may change
    IoStatus st = journal_->WriteAt(journalEnd_, entries.data(), entries.size());
    if (st == IoStatus::Ok) st = journal_->Sync();
    if (st != IoStatus::Ok) return st;  // written again at the same place next time
    ++journalSyncs_;
  }
  if (!entries.empty()) {
    journalEnd_ += entries.size();
    for (uint32_t block : added) {
      if (journaled_.size() <= block) journaled_.resize(block + 1, false);
      journaled_[block] = true;
    }
  }
  // The blocks go out a run of neighbours at a time; a run whose write fails stays pending.
  std::vector<uint8_t> runBytes;
  for (auto it = pending_.begin(); it != pending_.end();) {
    const uint32_t first = it->first;
    auto end = it;
    runBytes.clear();
    for (; end != pending_.end() && end->first == first + runBytes.size() / kJournalBlock &&
           runBytes.size() < kEntriesPerRead * kJournalBlock;
         ++end)
      runBytes.insert(runBytes.end(), end->second.begin(), end->second.end());
    const uint64_t offset = OffsetOf(first);
    if (IoStatus st = db.WriteAt(offset, runBytes.data(), runBytes.size()); st != IoStatus::Ok)
      return st;
    fileLength_ = std::max(fileLength_, offset + runBytes.size());
    it = pending_.erase(it, end);
  }
  return IoStatus::Ok;
}

IoStatus Journal::Commit(FileHandle& db) {
  if (lost_) return IoStatus::IoError;  // a block was lost: only a rollback is sound
  if (!active_) {
    if (pending_.empty()) return IoStatus::Ok;
    if (IoStatus st = Begin(db); st != IoStatus::Ok) return st;
  }
  if (!journal_) return IoStatus::IoError;  // a rollback failed: there is nothing to commit
  if (IoStatus st = FlushPending(db); st != IoStatus::Ok) return st;
  // Nothing is written before the header is on the disk: without it, the file is as the
  // last commit left it, and there is nothing to sync.
  if (!headerSynced_) {
    active_ = false;
    journaled_.clear();
    return IoStatus::Ok;
  }
  if (IoStatus st = db.Sync(); st != IoStatus::Ok) return st;
  // The file is durable: from here the journal may go. It stays for the next transaction
  // with a header that does not hold, which voids it just as removing it would (and costs
  // one sync instead of a removal and a directory sync, and the next transaction's
  // creation and directory sync).
  if (headerSynced_) {
    const std::array<uint8_t, kJournalHeaderSize> blank{};
    IoStatus st = journal_->WriteAt(0, blank.data(), blank.size());
    if (st == IoStatus::Ok) st = journal_->Sync();
    if (st != IoStatus::Ok) {
      // Not durable, so the commit failed: the header is put back, and the next open
      // rolls the file back just as after any other failed commit.
      journal_->WriteAt(0, header_.data(), header_.size());
      return st;
    }
  }
  active_ = false;
  headerSynced_ = false;
  committed_ = true;
  journaled_.clear();
  return IoStatus::Ok;
}

IoStatus Journal::Abandon(FileHandle& db) {
  pending_.clear();
  if (!active_) {
    // Committed: the voided journal stays for the next session's first change when this
    // one changed the file; a session that changed nothing leaves none behind. The
    // directory need not be synced: a voided journal that a power cut brings back is used
    // again or removed like this one.
    if (!journal_) return IoStatus::Ok;
    journal_.reset();
    if (committed_) return IoStatus::Ok;
    const IoStatus st = fs_.Remove(path_);
    return st == IoStatus::NotFound ? IoStatus::Ok : st;
  }
  journal_.reset();
  IoStatus st = RollBackJournal(fs_, dbPath_, db);
  if (st == IoStatus::Ok) {
    active_ = false;
    headerSynced_ = false;
    lost_ = false;
    journaled_.clear();
  }
  return st;
}

// ---- CommitPacer ----

CommitPacer::CommitPacer(size_t records, std::chrono::milliseconds interval, Clock clock)
    : records_(std::max<size_t>(records, 1)),
      interval_(interval),
      clock_(std::move(clock)),
      last_(clock_()) {}

bool CommitPacer::RecordDone() {
  ++count_;
  const auto now = clock_();
  if (count_ < records_ && now - last_ < interval_) return false;
  count_ = 0;
  last_ = now;
  return true;
}

}  // namespace cv
