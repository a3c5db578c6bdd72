// The rollback journal under the block layer: its bytes on the disk, rollback of torn and
// foreign journals, and the promise that whatever fails (any write, any sync, the power at
// any call) the file opens at a state it had at a commit. Also the locks and the refusal
// of files that cannot be changed.
#include "store/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "support/critical_stub.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

const std::string kDb = "/d/t.db";
const std::string kJournal = "/d/t.db-journal";

std::string Blocks(std::initializer_list<char> fills) {
  std::string s;
  for (char c : fills) s += std::string(kBlockSize, c);
  return s;
}

std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

std::string Bytes(const std::array<uint8_t, kBlockSize>& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// A critical-error handler that always asks for a retry: a passing fault is ridden out.
class RetryingHandler : public CriticalErrorHandler {
 public:
  bool Retry(int, CriticalFlags&) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// One program's view: a block layer over the shared (fault-injecting) file system.
struct Program {
  Program(FileSystem& fs, CriticalErrorHandler& handler, size_t pendingPages = 3)
      : io(fs, flags, handler, BlockIoOptions{true, pendingPages}) {
    flags.failCriticalErrors = true;
  }
  CriticalFlags flags;
  BlockIo io;
  std::unique_ptr<BlockFile> file = std::make_unique<BlockFile>();
};

// A run of block writes and commits over a file of six blocks, with overwrites, rewrites
// of one block, and blocks that extend the file. `images` holds the file after each
// commit of a run without faults (images[0]: before the run).
struct Step {
  bool commit = false;
  uint32_t block = 0;
  char fill = 0;
};

class Workload {
 public:
  Workload() {
    std::mt19937 rnd(12345);
    uint32_t blocks = 6;
    std::string image = Blocks({'a', 'b', 'c', 'd', 'e', 'f'});
    images.push_back(image);
    char fill = 'A';
    for (int t = 0; t < 7; ++t) {
      const int writes = 2 + static_cast<int>(rnd() % 5);
      for (int w = 0; w < writes; ++w) {
        uint32_t block = 1 + rnd() % (blocks + 1);
        if (w == 1) block = steps.back().block;  // the same block twice in one commit
        if (block > blocks) ++blocks;
        steps.push_back(Step{false, block, fill});
        image.resize(size_t{blocks} * kBlockSize);
        image.replace(size_t{block - 1} * kBlockSize, kBlockSize, kBlockSize, fill);
        fill = fill == 'Z' ? 'A' : static_cast<char>(fill + 1);
      }
      steps.push_back(Step{true});
      images.push_back(image);
    }
  }
  std::vector<Step> steps;
  std::vector<std::string> images;
};

struct Outcome {
  size_t commits = 0;  // commits that returned success
  bool stoppedInCommit = false;
  bool stopped = false;
};

// Runs the workload until the first step that fails; or, as the page cache does, goes on
// past block writes that fail and stops only when a commit fails.
Outcome RunSteps(Program& p, const Workload& w, bool pastFailedWrites = false) {
  Outcome out;
  for (const Step& s : w.steps) {
    std::array<uint8_t, kBlockSize> b;
    b.fill(static_cast<uint8_t>(s.fill));
    bool ok;
    if (s.commit) {
      p.io.CommitBlockFile(*p.file);
      ok = p.file->status == BlockOk;
      if (ok) ++out.commits;
    } else {
      ok = p.io.WriteBlock(*p.file, s.block, b.data()) || pastFailedWrites;
    }
    if (!ok) {
      out.stopped = true;
      out.stoppedInCommit = s.commit;
      break;
    }
  }
  return out;
}

class JournalWorld : public ::testing::Test {
 protected:
  JournalWorld() : faults_(mem_) { mem_.PutFile(kDb, Blocks({'a', 'b', 'c', 'd', 'e', 'f'})); }

  std::string Disk(const std::string& path = kDb) {
    std::string s;
    return mem_.GetFile(path, s) ? s : "<missing>";
  }
  // A journal that the next open would act on: a commit leaves the file beside the
  // database with a header that does not hold, and a close removes it.
  bool JournalThere() {
    std::string j;
    JournalHeader h;
    return mem_.GetFile(kJournal, j) &&
           DecodeJournalHeader(reinterpret_cast<const uint8_t*>(j.data()), j.size(), h);
  }

  // Opens the file as the next program would and gives back what it holds.
  std::string Reopened() {
    Program p(faults_, cancel_);
    EXPECT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb)) << int(p.file->status);
    EXPECT_FALSE(JournalThere());
    p.io.CloseBlockFile(*p.file);
    return Disk();
  }

  MemoryFileSystem mem_;
  FaultFileSystem faults_;
  CancellingCriticalHandler cancel_;
  Workload work_;
};

// ---- the journal's bytes ----

TEST_F(JournalWorld, HeaderAndEntriesHaveTheirLayout) {
  Program p(faults_, cancel_, /*pendingPages=*/1);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  EXPECT_FALSE(JournalThere()) << "no journal before the first change";
  std::array<uint8_t, kBlockSize> x;
  x.fill('X');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 2, x.data()));

  const std::string j = Disk(kJournal);
  ASSERT_EQ(j.size(), kJournalHeaderSize + kJournalEntrySize);
  EXPECT_EQ(j.substr(0, 8), "CVJRNL1\n");
  EXPECT_EQ(j.substr(8, 4), std::string("\x00\x02\x00\x00", 4));                   // 512
  EXPECT_EQ(j.substr(16, 8), std::string("\x00\x0c\x00\x00\x00\x00\x00\x00", 8));  // 3072
  const std::string first(kBlockSize, 'a');
  EXPECT_EQ(j.substr(24, 4), Le32(Crc32(first.data(), first.size())));  // the file's tie
  EXPECT_EQ(j.substr(28, 4), Le32(Crc32(j.data(), 28)));
  EXPECT_EQ(j.substr(32, 480), std::string(480, '\0'));
  JournalHeader h;
  ASSERT_TRUE(DecodeJournalHeader(reinterpret_cast<const uint8_t*>(j.data()), j.size(), h));
  EXPECT_EQ(h.committedLength, 3072u);
  // The entry: block 2 as it was, with its checksum over salt, number and bytes.
  EXPECT_EQ(j.substr(512, 4), std::string("\x02\x00\x00\x00", 4));
  EXPECT_EQ(j.substr(520), std::string(kBlockSize, 'b'));
  uint8_t head[8] = {0, 0, 0, 0, 2, 0, 0, 0};
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(h.salt >> (8 * i));
  const uint32_t crc = Crc32(j.data() + 520, kBlockSize, Crc32(head, 8));
  EXPECT_EQ(j.substr(516, 4), Le32(crc));
  // The block itself is on the disk only after its original.
  EXPECT_EQ(Disk().substr(512, 512), std::string(kBlockSize, 'X'));
}

TEST(JournalCrc, IsTheZipCrc) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xCBF43926u);
  // Longer runs, eight bytes at a time and the rest, from any start (zlib's crc32 values).
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 7 + 3) % 256);
  EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 0x17bc2a46u);
  EXPECT_EQ(Crc32(bytes.data() + 3, 997), 0xacdfef91u);
  EXPECT_EQ(Crc32(bytes.data(), 13), 0xa97ad5c1u);
  EXPECT_EQ(Crc32(bytes.data() + 13, 987, Crc32(bytes.data(), 13)), 0x17bc2a46u);
}

TEST(JournalHeaderCodec, RejectsWhatIsNotAHeader) {
  const auto good = EncodeJournalHeader(JournalHeader{77, 1024, 0xA1B2C3D4u});
  JournalHeader h;
  ASSERT_TRUE(DecodeJournalHeader(good.data(), good.size(), h));
  EXPECT_EQ(h.salt, 77u);
  EXPECT_EQ(h.committedLength, 1024u);
  EXPECT_EQ(h.firstBlockCrc, 0xA1B2C3D4u);
  EXPECT_FALSE(DecodeJournalHeader(good.data(), good.size() - 1, h)) << "short";
  for (size_t at : {0u, 7u, 8u, 12u, 16u, 23u, 24u, 27u, 28u, 31u}) {
    auto bad = good;
    bad[at] ^= 0x40;
    EXPECT_FALSE(DecodeJournalHeader(bad.data(), bad.size(), h)) << "byte " << at;
  }
  const std::array<uint8_t, kJournalHeaderSize> zero{};
  EXPECT_FALSE(DecodeJournalHeader(zero.data(), zero.size(), h));
}

// ---- rollback of journals found on the disk ----

struct Entry {
  uint32_t block;
  char fill;
  uint32_t salt;
  size_t keep = kJournalEntrySize;  // bytes of it that reached the disk
};

// The files of these tests begin with a block of 'a' at every commit.
const std::string kFirstBlock(kBlockSize, 'a');

std::string MakeJournal(uint32_t salt, uint64_t length, const std::vector<Entry>& entries,
                        const std::string& first = kFirstBlock) {
  const auto h = EncodeJournalHeader(JournalHeader{
      salt, length, Crc32(first.data(), std::min<uint64_t>(first.size(), length))});
  std::string j(reinterpret_cast<const char*>(h.data()), h.size());
  for (const Entry& e : entries) {
    std::string data(kBlockSize, e.fill);
    uint8_t head[8];
    for (int i = 0; i < 4; ++i) {
      head[i] = static_cast<uint8_t>(e.salt >> (8 * i));
      head[4 + i] = static_cast<uint8_t>(e.block >> (8 * i));
    }
    const uint32_t crc = Crc32(data.data(), data.size(), Crc32(head, 8));
    std::string bytes = Le32(e.block) + Le32(crc);
    bytes += data;
    j += bytes.substr(0, e.keep);
  }
  return j;
}

TEST_F(JournalWorld, RollbackAppliesEveryValidEntryAndTruncates) {
  struct Case {
    const char* name;
    std::string journal;
    std::string expect;
    size_t restored;
    size_t skipped;
  };
  // The file as a crash left it: blocks 2 and 3 overwritten, block 7 added.
  const std::string crashed = Blocks({'a', 'X', 'Y', 'd', 'e', 'f', 'Z'});
  const std::string committed = Blocks({'a', 'b', 'c', 'd', 'e', 'f'});
  const std::vector<Case> cases = {
      {"all entries whole", MakeJournal(9, 3072, {{2, 'b', 9}, {3, 'c', 9}}), committed, 2, 0},
      // The last entry tore: its block was never written (its sync had not returned).
      {"torn last entry", MakeJournal(9, 3072, {{2, 'b', 9}, {3, 'Q', 9, 300}}),
       Blocks({'a', 'b', 'Y', 'd', 'e', 'f'}), 1, 1},
      {"entry of an older journal", MakeJournal(9, 3072, {{2, 'b', 9}, {3, 'Q', 8}}),
       Blocks({'a', 'b', 'Y', 'd', 'e', 'f'}), 1, 1},
      {"entry past the committed end", MakeJournal(9, 3072, {{2, 'b', 9}, {7, 'Q', 9}}),
       Blocks({'a', 'b', 'Y', 'd', 'e', 'f'}), 1, 1},
      {"no entries: only the added block goes", MakeJournal(9, 3072, {}),
       Blocks({'a', 'X', 'Y', 'd', 'e', 'f'}), 0, 0},
      {"a partial last block", MakeJournal(9, 2600, {{6, 'f', 9}}),
       Blocks({'a', 'X', 'Y', 'd', 'e'}) + std::string(40, 'f'), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mem_.PutFile(kDb, crashed);
    mem_.PutFile(kJournal, c.journal);
    std::unique_ptr<FileHandle> db;
    ASSERT_EQ(mem_.Open(kDb, OpenMode::ReadWrite, db), IoStatus::Ok);
    RollbackReport r;
    ASSERT_EQ(RollBackJournal(mem_, kDb, *db, &r), IoStatus::Ok);
    EXPECT_TRUE(r.journalFound);
    EXPECT_TRUE(r.headerValid);
    EXPECT_EQ(r.blocksRestored, c.restored);
    EXPECT_EQ(r.entriesSkipped, c.skipped);
    EXPECT_EQ(Disk(), c.expect);
    EXPECT_FALSE(JournalThere());
    // Made durable: a power cut now changes nothing.
    mem_.PowerCut();
    EXPECT_EQ(Disk(), c.expect);
    EXPECT_FALSE(JournalThere());
  }
}

TEST_F(JournalWorld, AnOverwrittenFirstBlockIsTiedByItsEntry) {
  mem_.PutFile(kDb, Blocks({'X', 'b', 'c', 'd', 'e', 'f'}));
  mem_.PutFile(kJournal, MakeJournal(3, 3072, {{1, 'a', 3}}));
  EXPECT_EQ(Reopened(), Blocks({'a', 'b', 'c', 'd', 'e', 'f'}));
}

// Without a valid header, or with the tie to another file (its first block differs from
// this one's as the journal would restore it).
TEST_F(JournalWorld, AJournalWithoutAValidHeaderOrOfAnotherFileIsRemovedUnapplied) {
  const std::string crashed = Blocks({'a', 'X', 'c', 'd', 'e', 'f', 'Z'});
  std::string torn = MakeJournal(9, 3072, {{2, 'b', 9}});
  torn[3] ^= 1;
  for (const std::string& journal :
       {std::string(), std::string(100, '\0'), torn, MakeJournal(9, 3072, {}).substr(0, 511),
        MakeJournal(9, 3072, {{2, 'b', 9}}, std::string(kBlockSize, 'q')),
        MakeJournal(9, 3072, {{1, 'q', 9}, {2, 'b', 9}})}) {
    mem_.PutFile(kDb, crashed);
    mem_.PutFile(kJournal, journal);
    EXPECT_EQ(Reopened(), crashed) << journal.size();
  }
}

TEST_F(JournalWorld, OpeningRollsBackAHotJournalEvenForReading) {
  mem_.PutFile(kDb, Blocks({'a', 'X', 'c', 'd', 'e', 'f', 'Z'}));
  mem_.PutFile(kJournal, MakeJournal(5, 3072, {{2, 'b', 5}}));
  Program p(faults_, cancel_);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb, /*writable=*/false));
  EXPECT_TRUE(p.file->readOnly);
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_FALSE(JournalThere());
}

TEST_F(JournalWorld, AHotJournalOnAFileThatCannotBeWrittenRefusesTheOpen) {
  mem_.PutFile(kJournal, MakeJournal(5, 3072, {{2, 'b', 5}}));
  mem_.SetReadOnly(kDb, true);
  for (bool writable : {true, false}) {
    Program p(faults_, cancel_);
    EXPECT_FALSE(p.io.OpenDatabaseFile(*p.file, kDb, writable));
    EXPECT_EQ(p.file->status, BlockReadOnly);
    EXPECT_FALSE(p.file->isOpen());
    EXPECT_TRUE(JournalThere()) << "kept for an open that can roll it back";
  }
}

// ---- commits, pending blocks, closing ----

TEST_F(JournalWorld, ReadsSeePendingBlocksAndCommitWritesThem) {
  Program p(faults_, cancel_, /*pendingPages=*/8);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  std::array<uint8_t, kBlockSize> x, back;
  x.fill('X');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 3, x.data()));
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'c', 'd', 'e', 'f'})) << "pending, not written";
  ASSERT_TRUE(p.io.ReadBlock(*p.file, 3, back.data()));
  EXPECT_EQ(Bytes(back), Bytes(x));
  p.io.CommitBlockFile(*p.file);
  ASSERT_EQ(p.file->status, BlockOk);
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'X', 'd', 'e', 'f'}));
  EXPECT_FALSE(JournalThere());
  mem_.PowerCut();
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'X', 'd', 'e', 'f'})) << "the commit is durable";
}

TEST_F(JournalWorld, EachBlockIsJournaledOnceAndSyncsComeInBatches) {
  Program p(faults_, cancel_, /*pendingPages=*/4);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  std::array<uint8_t, kBlockSize> x;
  for (int round = 0; round < 3; ++round)
    for (uint32_t b = 1; b <= 6; ++b) {
      x.fill(static_cast<uint8_t>('0' + round));
      ASSERT_TRUE(p.io.WriteBlock(*p.file, b, x.data()));
    }
  // Blocks 1-4 filled the buffer once (one sync for their originals); 5 and 6 are still
  // pending and not journaled; rewrites of journaled blocks add nothing.
  EXPECT_EQ(Disk(kJournal).size(), kJournalHeaderSize + 4 * kJournalEntrySize);
  EXPECT_EQ(p.file->journal->journalSyncs(), 1u);  // the header with the first batch
  // Added blocks are written at once, without an entry.
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 7, x.data()));
  EXPECT_EQ(Disk().size(), 7u * kBlockSize);
  EXPECT_EQ(Disk(kJournal).size(), kJournalHeaderSize + 4 * kJournalEntrySize);
  p.io.CommitBlockFile(*p.file);
  EXPECT_EQ(Disk(), Blocks({'2', '2', '2', '2', '2', '2', '2'}));
}

TEST_F(JournalWorld, BlocksWrittenBackAsCommittedAreNeitherJournaledNorWritten) {
  Program p(faults_, cancel_, /*pendingPages=*/8);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  std::array<uint8_t, kBlockSize> x;
  x.fill('c');  // block 3 as it is
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 3, x.data()));
  const uint64_t writes = faults_.writes(), syncs = faults_.syncs();
  p.io.CommitBlockFile(*p.file);
  ASSERT_EQ(p.file->status, BlockOk);
  EXPECT_EQ(faults_.writes(), writes) << "nothing to write";
  EXPECT_EQ(faults_.syncs(), syncs) << "nothing to sync";
  // Beside a real change, only the changed block is journaled and written.
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 3, x.data()));
  x.fill('Z');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 5, x.data()));
  p.io.CommitBlockFile(*p.file);
  ASSERT_EQ(p.file->status, BlockOk);
  EXPECT_EQ(Disk(kJournal).size(), kJournalHeaderSize + kJournalEntrySize);
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'c', 'd', 'Z', 'f'}));
}

// A commit keeps the journal file and voids its header; the next transaction writes its
// own header and entries over it. Entries of the earlier transaction left past the new
// ones must not be applied when the later one is rolled back.
TEST_F(JournalWorld, ACommitVoidsTheJournalAndTheNextTransactionReusesIt) {
  std::array<uint8_t, kBlockSize> x;
  {
    Program p(faults_, cancel_, /*pendingPages=*/1);
    ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    x.fill('X');
    for (uint32_t b : {2u, 3u, 4u}) ASSERT_TRUE(p.io.WriteBlock(*p.file, b, x.data()));
    p.io.CommitBlockFile(*p.file);
    ASSERT_EQ(p.file->status, BlockOk);
    const std::string j = Disk(kJournal);
    ASSERT_EQ(j.size(), kJournalHeaderSize + 3 * kJournalEntrySize) << "kept";
    EXPECT_EQ(j.substr(0, kJournalHeaderSize), std::string(kJournalHeaderSize, '\0'));
    x.fill('Y');
    ASSERT_TRUE(p.io.WriteBlock(*p.file, 5, x.data()));
    EXPECT_TRUE(JournalThere());
    // The program stops here, without a commit or a close.
  }
  EXPECT_EQ(Reopened(), Blocks({'a', 'X', 'X', 'X', 'e', 'f'}));
  EXPECT_EQ(Disk(kJournal), "<missing>");
}

// The file system's calls that make or sync a directory entry, counted.
class DirectoryCalls : public FileSystem {
 public:
  explicit DirectoryCalls(FileSystem& inner) : inner_(inner) {}
  IoStatus Open(const std::string& path, OpenMode mode,
                std::unique_ptr<FileHandle>& out) override {
    if (mode == OpenMode::Create) ++creates;
    return inner_.Open(path, mode, out);
  }
  EntryKind Kind(const std::string& path) override { return inner_.Kind(path); }
  IoStatus Remove(const std::string& path) override { return inner_.Remove(path); }
  IoStatus Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override {
    return inner_.List(dir, out);
  }
  std::string CurrentDir() override { return inner_.CurrentDir(); }
  IoStatus ChangeDir(const std::string& path) override { return inner_.ChangeDir(path); }
  IoStatus SyncDir(const std::string& dir) override {
    ++dirSyncs;
    return inner_.SyncDir(dir);
  }
  int creates = 0, dirSyncs = 0;

 private:
  FileSystem& inner_;
};

// A close after a commit leaves the voided journal; the next session's first change uses
// it again, emptied (the entries of the earlier session gone), without making a file or
// syncing the directory; a session that changes nothing removes it.
TEST_F(JournalWorld, AClosedFileKeepsItsVoidedJournalForTheNextSession) {
  std::array<uint8_t, kBlockSize> x;
  {
    Program p(faults_, cancel_, /*pendingPages=*/1);
    ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    x.fill('X');
    for (uint32_t b : {2u, 3u, 4u}) ASSERT_TRUE(p.io.WriteBlock(*p.file, b, x.data()));
    p.io.CommitBlockFile(*p.file);
    p.io.CloseBlockFile(*p.file);
  }
  ASSERT_TRUE(IsVoidedJournal(mem_, kDb));
  EXPECT_EQ(Disk(kJournal).size(), kJournalHeaderSize + 3 * kJournalEntrySize);
  {
    DirectoryCalls dir(faults_);
    Program p(dir, cancel_, /*pendingPages=*/1);
    ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    const uint64_t syncs = faults_.syncs();
    x.fill('Y');
    ASSERT_TRUE(p.io.WriteBlock(*p.file, 5, x.data()));
    EXPECT_EQ(Disk(kJournal).size(), kJournalHeaderSize + kJournalEntrySize) << "emptied";
    p.io.CommitBlockFile(*p.file);
    ASSERT_EQ(p.file->status, BlockOk);
    EXPECT_EQ(dir.creates, 0);
    EXPECT_EQ(dir.dirSyncs, 0);
    EXPECT_EQ(faults_.syncs() - syncs, 3u)
        << "the header with the original, the file, the void";
    x.fill('Z');
    ASSERT_TRUE(p.io.WriteBlock(*p.file, 2, x.data()));
    // The program stops here, without a commit or a close.
  }
  EXPECT_EQ(Reopened(), Blocks({'a', 'X', 'X', 'X', 'Y', 'f'}));
  {
    Program p(faults_, cancel_);
    ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    ASSERT_TRUE(p.io.WriteBlock(*p.file, 6, x.data()));
    p.io.CommitBlockFile(*p.file);
    p.io.CloseBlockFile(*p.file);
  }
  ASSERT_TRUE(IsVoidedJournal(mem_, kDb));
  {
    Program reader(faults_, cancel_);
    ASSERT_TRUE(reader.io.OpenDatabaseFile(*reader.file, kDb, /*writable=*/false));
    reader.io.CloseBlockFile(*reader.file);
  }
  EXPECT_TRUE(IsVoidedJournal(mem_, kDb)) << "a reader leaves it";
  EXPECT_EQ(Reopened(), Blocks({'a', 'X', 'X', 'X', 'Y', 'Z'}));
  EXPECT_EQ(Disk(kJournal), "<missing>") << "a session that changed nothing";
}

// Power fails at every call of a session that uses again the voided journal an earlier
// session left: the file opens at the last commit or at the one being made.
TEST_F(JournalWorld, APowerCutInASessionThatUsesAVoidedJournalAgainLeavesACommittedState) {
  // The earlier session changes every block of another file into the run's first image.
  const auto earlier = [this] {
    mem_.PutFile(kDb, Blocks({'q', 'q', 'q', 'q', 'q', 'q'}));
    mem_.Remove(kJournal);
    Program p(faults_, cancel_);
    EXPECT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    std::array<uint8_t, kBlockSize> b;
    for (uint32_t block = 1; block <= 6; ++block) {
      b.fill(static_cast<uint8_t>(work_.images[0][(block - 1) * kBlockSize]));
      EXPECT_TRUE(p.io.WriteBlock(*p.file, block, b.data()));
    }
    p.io.CommitBlockFile(*p.file);
    p.io.CloseBlockFile(*p.file);
    EXPECT_TRUE(IsVoidedJournal(mem_, kDb));
    EXPECT_EQ(Disk(), work_.images[0]);
  };
  for (int tear = 0; tear <= 3; ++tear) {
    for (uint64_t n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " tear " + std::to_string(tear));
      faults_.Heal();
      faults_.PowerOn();
      earlier();
      faults_.TearPowerCuts(tear > 0, static_cast<uint32_t>(tear * 1000 + n));
      Outcome out;
      {
        Program p(faults_, cancel_);
        faults_.CutPowerAtCall(n);
        if (p.io.OpenDatabaseFile(*p.file, kDb)) out = RunSteps(p, work_);
        if (!faults_.powerOff()) break;  // the run ended before call n
      }
      faults_.PowerOn();
      const std::string after = Reopened();
      const bool last = after == work_.images[out.commits];
      const bool next = out.stoppedInCommit && after == work_.images[out.commits + 1];
      EXPECT_TRUE(last || next) << "commits done: " << out.commits;
    }
  }
  faults_.TearPowerCuts(false);
}

TEST_F(JournalWorld, ClosingWithoutACommitRollsBack) {
  Program p(faults_, cancel_, /*pendingPages=*/1);
  ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  std::array<uint8_t, kBlockSize> x;
  x.fill('X');
  for (uint32_t b : {2u, 5u, 7u, 8u}) ASSERT_TRUE(p.io.WriteBlock(*p.file, b, x.data()));
  ASSERT_NE(Disk(), Blocks({'a', 'b', 'c', 'd', 'e', 'f'}));
  p.io.CloseBlockFile(*p.file);
  EXPECT_EQ(Disk(), Blocks({'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_FALSE(JournalThere());
}

TEST_F(JournalWorld, TextFilesHaveNoJournal) {
  Program p(faults_, cancel_);
  ASSERT_TRUE(p.io.OpenBlockFile(*p.file, kDb));
  EXPECT_EQ(p.file->journal, nullptr);
  std::array<uint8_t, kBlockSize> x;
  x.fill('X');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 1, x.data()));
  EXPECT_FALSE(JournalThere());
  EXPECT_EQ(Disk().substr(0, kBlockSize), Bytes(x)) << "written at once";
}

TEST_F(JournalWorld, CreatingOverAFileRemovesItsJournalFirst) {
  mem_.PutFile(kJournal, MakeJournal(5, 3072, {{2, 'b', 5}}));
  Program p(faults_, cancel_);
  ASSERT_TRUE(p.io.CreateDatabaseFile(*p.file, kDb));
  EXPECT_EQ(Disk(), "");
  EXPECT_FALSE(JournalThere());
  std::array<uint8_t, kBlockSize> x;
  x.fill('N');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 1, x.data()));
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 2, x.data()));
  p.io.CommitBlockFile(*p.file);
  p.file.reset();
  mem_.PowerCut();
  EXPECT_EQ(Reopened(), Blocks({'N', 'N'}));
}

TEST_F(JournalWorld, ANewFileNeverCommittedOpensEmpty) {
  Program p(faults_, cancel_);
  ASSERT_TRUE(p.io.CreateDatabaseFile(*p.file, "/d/new.db"));
  std::array<uint8_t, kBlockSize> x;
  x.fill('N');
  ASSERT_TRUE(p.io.WriteBlock(*p.file, 1, x.data()));
  p.file.reset();  // the program stops
  Program q(faults_, cancel_);
  ASSERT_TRUE(q.io.OpenDatabaseFile(*q.file, "/d/new.db"));
  EXPECT_EQ(Disk("/d/new.db"), "");
}

// ---- every fault of a run ----

// The number of writes, syncs and calls of a run without faults.
struct Counts {
  uint64_t writes, syncs, calls;
};

Counts CountRun(const Workload& w) {
  MemoryFileSystem mem;
  mem.PutFile(kDb, w.images[0]);
  FaultFileSystem faults(mem);
  CancellingCriticalHandler cancel;
  Program p(faults, cancel);
  const Counts before{faults.writes(), faults.syncs(), faults.calls()};
  EXPECT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
  const Outcome out = RunSteps(p, w);
  EXPECT_FALSE(out.stopped);
  std::string disk;
  mem.GetFile(kDb, disk);
  EXPECT_EQ(disk, w.images.back());
  return Counts{faults.writes() - before.writes, faults.syncs() - before.syncs,
                faults.calls() - before.calls};
}

enum class Ending { Close, Crash };

TEST_F(JournalWorld, EveryFailingWriteLeavesTheLastCommit) {
  const Counts counts = CountRun(work_);
  ASSERT_GT(counts.writes, 20u);
  for (int mode = 0; mode < 3; ++mode) {
    const Ending ending = mode == 1 ? Ending::Close : Ending::Crash;
    const bool pastFailedWrites = mode == 2;
    for (uint64_t n = 1; n <= counts.writes; ++n) {
      SCOPED_TRACE("write " + std::to_string(n) +
                   (ending == Ending::Close ? " close" : " crash") +
                   (pastFailedWrites ? " going on" : ""));
      mem_.PutFile(kDb, work_.images[0]);
      faults_.Heal();
      Outcome out;
      {
        Program p(faults_, cancel_);
        faults_.FailWrite(n, FaultFileSystem::kForever);
        ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
        out = RunSteps(p, work_, pastFailedWrites);
        ASSERT_TRUE(out.stopped);
        if (ending == Ending::Close) p.io.CloseBlockFile(*p.file);
      }
      faults_.Heal();
      EXPECT_EQ(Reopened(), work_.images[out.commits]);
    }
  }
}

TEST_F(JournalWorld, EveryFailingSyncLeavesTheLastCommit) {
  const Counts counts = CountRun(work_);
  for (uint64_t n = 1; n <= counts.syncs; ++n) {
    SCOPED_TRACE("sync " + std::to_string(n));
    mem_.PutFile(kDb, work_.images[0]);
    faults_.Heal();
    Outcome out;
    {
      Program p(faults_, cancel_);
      faults_.FailSync(n, FaultFileSystem::kForever);
      ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
      out = RunSteps(p, work_);
      ASSERT_TRUE(out.stopped);
    }
    faults_.Heal();
    EXPECT_EQ(Reopened(), work_.images[out.commits]);
  }
}

TEST_F(JournalWorld, AFailureThatPassesLosesNothing) {
  const Counts counts = CountRun(work_);
  RetryingHandler retry;
  for (bool sync : {false, true}) {
    for (uint64_t n = 1; n <= (sync ? counts.syncs : counts.writes); ++n) {
      SCOPED_TRACE((sync ? "sync " : "write ") + std::to_string(n));
      mem_.PutFile(kDb, work_.images[0]);
      faults_.Heal();
      Program p(faults_, retry);
      ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
      const int askedBefore = retry.asked;
      if (sync)
        faults_.FailSync(n);
      else
        faults_.FailWrite(n);
      const Outcome out = RunSteps(p, work_);
      EXPECT_FALSE(out.stopped);
      EXPECT_EQ(retry.asked, askedBefore + 1) << "the failure was reported";
      EXPECT_EQ(Disk(), work_.images.back());
      EXPECT_FALSE(JournalThere());
    }
  }
}

// A write refused (not a critical error, so not retried) in the middle of a transaction,
// as the page cache meets it (it goes on): the block stays pending, a later successful
// write of it replaces it, and the commit writes what was written last.
TEST_F(JournalWorld, ABlockWhoseWriteFailedIsWrittenByTheCommit) {
  struct Write {
    uint32_t block;
    char fill;
    int fails;  // the failing write of the call, counted from its start (0: none)
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
    std::string expect;
  };
  const std::vector<Case> cases = {
      // Block 4 fills the buffer of two; the flush's write of block 2 fails.
      {"a pending block", {{2, 'X', 0}, {4, 'Y', 2}}, Blocks({'a', 'X', 'c', 'Y', 'e', 'f'})},
      {"a block journaled before",
       {{2, 'X', 0}, {4, 'Y', 0}, {2, 'Z', 1}},
       Blocks({'a', 'Z', 'c', 'Y', 'e', 'f'})},
      {"a block added in this transaction",
       {{7, 'X', 0}, {7, 'Y', 1}},
       Blocks({'a', 'b', 'c', 'd', 'e', 'f', 'Y'})},
      {"a failed write, then a good one",
       {{7, 'X', 0}, {7, 'Y', 1}, {7, 'Z', 0}},
       Blocks({'a', 'b', 'c', 'd', 'e', 'f', 'Z'})},
      // The journal's header, written with the first batch, could not be written: both
      // blocks wait for the commit, which writes the header again.
      {"the journal could not be started",
       {{3, 'X', 0}, {5, 'Y', 1}},
       Blocks({'a', 'b', 'X', 'd', 'Y', 'f'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mem_.PutFile(kDb, work_.images[0]);
    Program p(faults_, cancel_, /*pendingPages=*/2);
    ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
    for (const Write& w : c.writes) {
      std::array<uint8_t, kBlockSize> x;
      x.fill(static_cast<uint8_t>(w.fill));
      if (w.fails) faults_.FailWrite(w.fails, 1, IoStatus::NoSpace);
      EXPECT_EQ(p.io.WriteBlock(*p.file, w.block, x.data()), !w.fails);
      EXPECT_EQ(p.file->status, w.fails ? BlockRefused : BlockOk);
    }
    p.io.CommitBlockFile(*p.file);
    ASSERT_EQ(p.file->status, BlockOk);
    EXPECT_EQ(Disk(), c.expect);
    faults_.Heal();
  }
}

// Power fails at every call of the run (writes, syncs, removals, directory syncs). What
// the next program finds is the last commit, or the one that was being made. The cut
// drops all unsynced data, or (torn) keeps a random part of it, block by block.
TEST_F(JournalWorld, APowerCutAtAnyCallLeavesACommittedState) {
  const Counts counts = CountRun(work_);
  for (int tear = 0; tear <= 3; ++tear) {
    for (uint64_t n = 1; n <= counts.calls; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " tear " + std::to_string(tear));
      mem_.PutFile(kDb, work_.images[0]);
      faults_.Heal();
      faults_.PowerOn();
      faults_.TearPowerCuts(tear > 0, static_cast<uint32_t>(tear * 1000 + n));
      Outcome out;
      {
        Program p(faults_, cancel_);
        faults_.CutPowerAtCall(n);
        if (p.io.OpenDatabaseFile(*p.file, kDb)) out = RunSteps(p, work_);
        ASSERT_TRUE(faults_.powerOff());
      }
      faults_.PowerOn();
      const std::string after = Reopened();
      const bool last = after == work_.images[out.commits];
      const bool next = out.stoppedInCommit && after == work_.images[out.commits + 1];
      EXPECT_TRUE(last || next) << "commits done: " << out.commits;
    }
  }
  faults_.TearPowerCuts(false);
}

// Power fails between two steps.
TEST_F(JournalWorld, APowerCutBetweenStepsLeavesTheLastCommit) {
  for (int tear = 0; tear <= 3; ++tear) {
    for (size_t stop = 0; stop <= work_.steps.size(); ++stop) {
      SCOPED_TRACE("after step " + std::to_string(stop) + " tear " + std::to_string(tear));
      mem_.PutFile(kDb, work_.images[0]);
      faults_.PowerOn();
      faults_.TearPowerCuts(tear > 0, static_cast<uint32_t>(tear * 1000 + stop));
      Workload part = work_;
      part.steps.resize(stop);
      size_t commits = 0;
      {
        Program p(faults_, cancel_);
        ASSERT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb));
        const Outcome out = RunSteps(p, part);
        ASSERT_FALSE(out.stopped);
        commits = out.commits;
        faults_.CutPowerNow();
      }
      faults_.PowerOn();
      EXPECT_EQ(Reopened(), work_.images[commits]);
    }
  }
  faults_.TearPowerCuts(false);
}

// ---- refusals ----

TEST_F(JournalWorld, AFileThatCannotBeChangedIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool create;
  };
  const std::vector<Case> cases = {
      {"read-only file", [&] { mem_.SetReadOnly(kDb, true); }, false},
      {"read-only file system", [&] { faults_.SetReadOnly(true); }, false},
      {"create over a read-only file", [&] { mem_.SetReadOnly(kDb, true); }, true},
      {"create on a read-only file system", [&] { faults_.SetReadOnly(true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mem_.SetReadOnly(kDb, false);
    mem_.PutFile(kDb, Blocks({'a'}));
    faults_.Heal();
    c.arrange();
    Program p(faults_, cancel_);
    const bool ok =
        c.create ? p.io.CreateDatabaseFile(*p.file, kDb) : p.io.OpenDatabaseFile(*p.file, kDb);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p.file->status, BlockReadOnly);
    EXPECT_FALSE(p.file->isOpen());
    EXPECT_EQ(Disk(), Blocks({'a'}));
    if (!c.create) {  // reading it still works
      EXPECT_TRUE(p.io.OpenDatabaseFile(*p.file, kDb, /*writable=*/false));
      EXPECT_EQ(p.file->journal, nullptr);
    }
  }
  faults_.Heal();
  mem_.SetReadOnly(kDb, false);
}

// A directory that takes no new files (the journal could not be made) over a writable
// file: found at open, not at the first write.
class NoNewFiles : public FileSystem {
 public:
  explicit NoNewFiles(FileSystem& inner) : inner_(inner) {}
  IoStatus Open(const std::string& path, OpenMode mode,
                std::unique_ptr<FileHandle>& out) override {
    if (mode == OpenMode::Create && inner_.Kind(path) == EntryKind::None)
      return IoStatus::ReadOnly;
    return inner_.Open(path, mode, out);
  }
  EntryKind Kind(const std::string& path) override { return inner_.Kind(path); }
  IoStatus Remove(const std::string&) override { return IoStatus::ReadOnly; }
  IoStatus Rename(const std::string&, const std::string&) override {
    return IoStatus::ReadOnly;
  }
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override {
    return inner_.List(dir, out);
  }
  std::string CurrentDir() override { return inner_.CurrentDir(); }
  IoStatus ChangeDir(const std::string& path) override { return inner_.ChangeDir(path); }

 private:
  FileSystem& inner_;
};

TEST_F(JournalWorld, AReadOnlyDirectoryIsRefusedAtOpen) {
  NoNewFiles dir(mem_);
  CriticalFlags flags;
  flags.failCriticalErrors = true;
  BlockIo io(dir, flags, cancel_);
  BlockFile file;
  EXPECT_FALSE(io.OpenDatabaseFile(file, kDb));
  EXPECT_EQ(file.status, BlockReadOnly);
  EXPECT_FALSE(io.CreateDatabaseFile(file, "/d/other.db"));
  EXPECT_EQ(file.status, BlockReadOnly);
  EXPECT_TRUE(io.OpenDatabaseFile(file, kDb, /*writable=*/false));
}

// Locks: a writer excludes everybody else; readers exclude writers only. Through the real
// file system (flock belongs to an open file description, so two opens in one process
// conflict like two programs) and the memory one.
class LockTest : public ::testing::TestWithParam<bool> {
 protected:
  LockTest() {
    if (GetParam()) {
      std::string tmpl = (std::filesystem::temp_directory_path() / "cvlockXXXXXX").string();
      dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
      std::ofstream(dir_ + "/t.db", std::ios::binary) << Blocks({'a', 'b'});
      fs_ = std::make_unique<PosixFileSystem>(dir_);
    } else {
      auto mem = std::make_unique<MemoryFileSystem>();
      mem->PutFile("/t.db", Blocks({'a', 'b'}));
      fs_ = std::move(mem);
    }
  }
  ~LockTest() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  std::string Name() const { return GetParam() ? dir_ + "/t.db" : "/t.db"; }

  std::string dir_;
  std::unique_ptr<FileSystem> fs_;
  CancellingCriticalHandler cancel_;
};

TEST_P(LockTest, ASecondOpenOfAFileInUseIsRefused) {
  struct Case {
    bool firstWrites, secondWrites, secondOpens;
  };
  const Case cases[] = {
      {true, true, false}, {true, false, false}, {false, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.firstWrites ? "writer" : "reader") + " then " +
                 (c.secondWrites ? "writer" : "reader"));
    Program first(*fs_, cancel_), second(*fs_, cancel_);
    ASSERT_TRUE(first.io.OpenDatabaseFile(*first.file, Name(), c.firstWrites));
    EXPECT_EQ(second.io.OpenDatabaseFile(*second.file, Name(), c.secondWrites), c.secondOpens);
    if (!c.secondOpens) {
      EXPECT_EQ(second.file->status, BlockLocked);
      EXPECT_FALSE(second.file->isOpen());
      EXPECT_FALSE(second.io.CreateDatabaseFile(*second.file, Name()));
      EXPECT_EQ(second.file->status, BlockLocked) << "creating must not empty a file in use";
    }
    first.io.CloseBlockFile(*first.file);
    second.io.CloseBlockFile(*second.file);
    EXPECT_TRUE(second.io.OpenDatabaseFile(*second.file, Name(), c.secondWrites))
        << "free again once closed";
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, LockTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Posix" : "Memory"; });

// A database file opened through a link is the file itself: its journal lies beside the
// file, so that an open by the file's own name after a crash rolls it back, and the two
// names share one lock.
TEST(LinkedDatabase, TheJournalAndTheLockFollowTheLink) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cvlinkXXXXXX").string();
  const std::string dir = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  ASSERT_FALSE(dir.empty());
  ::mkdir((dir + "/real").c_str(), 0777);
  std::ofstream(dir + "/real/t.db", std::ios::binary) << Blocks({'a', 'b'});
  ASSERT_EQ(::symlink("real/t.db", (dir + "/link.db").c_str()), 0);
  PosixFileSystem fs(dir);
  CancellingCriticalHandler cancel;
  for (bool create : {false, true}) {
    SCOPED_TRACE(create ? "created" : "opened");
    Program first(fs, cancel, 1), second(fs, cancel);
    ASSERT_TRUE(create ? first.io.CreateDatabaseFile(*first.file, "link.db")
                       : first.io.OpenDatabaseFile(*first.file, "link.db"));
    EXPECT_EQ(first.file->path, dir + "/real/t.db");
    const std::array<uint8_t, kBlockSize> c = [] {
      std::array<uint8_t, kBlockSize> b;
      b.fill('c');
      return b;
    }();
    ASSERT_TRUE(first.io.WriteBlock(*first.file, 1, c.data()));
    ASSERT_TRUE(first.io.WriteBlock(*first.file, 2, c.data()));
    EXPECT_EQ(fs.Kind("real/t.db-journal"), EntryKind::File);
    EXPECT_EQ(fs.Kind("link.db-journal"), EntryKind::None);
    EXPECT_FALSE(second.io.OpenDatabaseFile(*second.file, "real/t.db"));
    EXPECT_EQ(second.file->status, BlockLocked);
    first.io.CommitBlockFile(*first.file);
    EXPECT_EQ(first.file->status, BlockOk);
    first.io.CloseBlockFile(*first.file);
    EXPECT_TRUE(IsVoidedJournal(fs, "real/t.db")) << "kept for the next change";
    EXPECT_EQ(fs.Kind("link.db-journal"), EntryKind::None);
  }
  EXPECT_EQ(fs.Kind("link.db"), EntryKind::File) << "still the link";

  // A journal an older build left beside the link is the file's too: the next open through
  // the link rolls the file back with it.
  {
    std::string before;
    {
      std::ifstream in(dir + "/real/t.db", std::ios::binary);
      before.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<FileHandle> h;
    ASSERT_EQ(fs.Open("real/t.db", OpenMode::ReadWrite, h), IoStatus::Ok);
    Journal old(fs, dir + "/link.db", 1);
    const std::array<uint8_t, kBlockSize> x = [] {
      std::array<uint8_t, kBlockSize> b;
      b.fill('x');
      return b;
    }();
    ASSERT_EQ(old.Write(*h, 1, x.data()), IoStatus::Ok);
    ASSERT_EQ(old.Write(*h, 2, x.data()), IoStatus::Ok);  // writes the originals and block 1
    ASSERT_EQ(fs.Kind("link.db-journal"), EntryKind::File);
    h.reset();  // the program stops here
    Program next(fs, cancel);
    ASSERT_TRUE(next.io.OpenDatabaseFile(*next.file, "link.db"));
    next.io.CloseBlockFile(*next.file);
    std::ifstream in(dir + "/real/t.db", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
    EXPECT_EQ(fs.Kind("link.db-journal"), EntryKind::None);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST(MemoryLocks, APowerCutLetsEveryLockGo) {
  MemoryFileSystem mem;
  mem.PutFile("/t.db", "x");
  std::unique_ptr<FileHandle> a, b;
  ASSERT_EQ(mem.Open("/t.db", OpenMode::ReadWrite, a), IoStatus::Ok);
  ASSERT_EQ(a->TryLock(LockMode::Exclusive), IoStatus::Ok);
  ASSERT_EQ(mem.Open("/t.db", OpenMode::ReadWrite, b), IoStatus::Ok);
  EXPECT_EQ(b->TryLock(LockMode::Shared), IoStatus::Locked);
  mem.PowerCut();
  ASSERT_EQ(mem.Open("/t.db", OpenMode::ReadWrite, b), IoStatus::Ok);
  EXPECT_EQ(b->TryLock(LockMode::Exclusive), IoStatus::Ok);
  a.reset();  // the dead handle must not let the new lock go
  std::unique_ptr<FileHandle> c;
  ASSERT_EQ(mem.Open("/t.db", OpenMode::ReadWrite, c), IoStatus::Ok);
  EXPECT_EQ(c->TryLock(LockMode::Shared), IoStatus::Locked);
}

// The store reports a file in use and a file that cannot be changed as FileError codes
// of their own.
TEST(StoreOpenRefusals, InUseAndCannotChangeHaveTheirCodes) {
  test::StoreWorld w;
  w.Create();
  w.store->FlushStore();
  Store other(w.io, w.events, 16);
  EXPECT_FALSE(other.OpenStoreFile(1, "/t.db"));
  EXPECT_EQ(other.fileError(), FileError::InUse);
  EXPECT_FALSE(other.CreateStoreFile(1, "/t.db"));
  EXPECT_EQ(other.fileError(), FileError::InUse);
  w.store->CloseStoreFile(1);
  w.fs.SetReadOnly("/t.db", true);
  EXPECT_FALSE(other.OpenStoreFile(1, "/t.db"));
  EXPECT_EQ(other.fileError(), FileError::CannotChange);
}

// ---- pacing of long runs ----

TEST(CommitPacerTest, CommitsEveryNRecordsOrOnceTheIntervalIsOver) {
  using namespace std::chrono;
  steady_clock::time_point now{};
  CommitPacer pacer(5, milliseconds(1000), [&] { return now; });
  std::string got;
  const int stepsMs[] = {10, 10, 10, 10, 10, 2000, 10, 10, 10, 10, 10};
  for (int ms : stepsMs) {
    now += milliseconds(ms);
    got += pacer.RecordDone() ? 'C' : '.';
  }
  EXPECT_EQ(got, "....CC....C");
}

}  // namespace
}  // namespace cv
