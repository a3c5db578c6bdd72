// The block layer over the in-memory file system and over real files in a temporary
// directory: statuses, name handling, case-insensitive lookup, critical errors, faults.
#include "store/block_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "support/critical_stub.h"

namespace cv {
namespace {

using test::AbandonedCommand;
using test::ScriptedCriticalHandler;

// A place to keep test files: an in-memory file system or a temporary directory.
// Paths given to the helpers are relative to the world's working directory.
class World {
 public:
  // Tests hold a world through a pointer to this base, so the destructor has to be virtual for
  // PosixWorld to remove its directory.
  virtual ~World() = default;
  virtual FileSystem& fs() = 0;
  virtual void Put(const std::string& rel, const std::string& bytes) = 0;
  // The file's contents, or "<missing>".
  virtual std::string Get(const std::string& rel) = 0;
  virtual void MakeDir(const std::string& rel) = 0;
  // Leaves the file readable but not writable; false when the world cannot do that.
  virtual bool MakeUnwritable(const std::string& rel) = 0;
  virtual std::string Dir() = 0;
};

class MemoryWorld : public World {
 public:
  MemoryWorld() {
    // A working directory of its own gives this world the same shape as the real one: Dir() + "/"
    // + name is the absolute path in both.
    mem_.MakeDir("/work");
    mem_.ChangeDir("/work");
  }
  FileSystem& fs() override { return mem_; }
  void Put(const std::string& rel, const std::string& bytes) override {
    mem_.PutFile(rel, bytes);
  }
  std::string Get(const std::string& rel) override {
    std::string out;
    // GetFile's result is what tells a missing file from an empty one, which gives "".
    return mem_.GetFile(rel, out) ? out : "<missing>";
  }
  // A failed ASSERT returns from this function and not from the test, which goes on with the
  // failure recorded.
  void MakeDir(const std::string& rel) override { ASSERT_EQ(mem_.MakeDir(rel), IoStatus::Ok); }
  bool MakeUnwritable(const std::string& rel) override {
    return mem_.SetReadOnly(rel, true) == IoStatus::Ok;
  }
  std::string Dir() override { return "/work"; }

 private:
  MemoryFileSystem mem_;
};

class PosixWorld : public World {
 public:
  PosixWorld() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cvblockXXXXXX").string();
    // mkdtemp writes the real name over the X's in the buffer it is given and returns that buffer,
    // so tmpl has to be a writable string and is worth copying after the call, not before.
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    fs_ = std::make_unique<PosixFileSystem>(dir_);
  }
  ~PosixWorld() override {
    // With an error_code remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  FileSystem& fs() override { return *fs_; }
  void Put(const std::string& rel, const std::string& bytes) override {
    std::filesystem::path p = std::filesystem::path(dir_) / rel;
    // Makes parent directories, so a test can put "Data/Sales.DB" without a MakeDir first.
    std::filesystem::create_directories(p.parent_path());
    // The stream is a temporary that is closed at the end of this statement, so the bytes are in
    // the file before a test opens it.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) override {
    std::ifstream in(std::filesystem::path(dir_) / rel, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void MakeDir(const std::string& rel) override {
    std::filesystem::create_directories(std::filesystem::path(dir_) / rel);
  }
  bool MakeUnwritable(const std::string& rel) override {
    std::string p = dir_ + "/" + rel;
    ::chmod(p.c_str(), 0444);
    // Whether the file can really not be written is found out by trying, as chmod can succeed
    // without having that effect.
    int fd = ::open(p.c_str(), O_RDWR);
    if (fd >= 0) {  // root ignores permissions
      ::close(fd);
      return false;
    }
    return true;
  }
  std::string Dir() override { return dir_; }

 private:
  std::string dir_;
  std::unique_ptr<PosixFileSystem> fs_;
};

using WorldFactory = std::function<std::unique_ptr<World>()>;

// One set of the suite's parameters. The factory is called anew for each test, so no files pass
// from one test to the next.
struct WorldParam {
  const char* name;
  WorldFactory make;
};

// GoogleTest finds this function by its argument type and uses it to print the parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const WorldParam& p, std::ostream* os) { *os << p.name; }

// A block filled with one value, so that comparing whole blocks also shows a block mixed from two
// writes.
std::array<uint8_t, kBlockSize> Block(uint8_t fill) {
  std::array<uint8_t, kBlockSize> b;
  b.fill(fill);
  return b;
}

// Every test gets a world, a fault layer over it (faults disarmed until a test arms
// them), and a block layer over the fault layer.
class BlockIoTest : public ::testing::TestWithParam<WorldParam> {
 protected:
  BlockIoTest()
      : world_(GetParam().make()), faults_(world_->fs()), io_(faults_, flags_, handler_) {
    // With this set, a cancelled critical error comes back as a status. The test that clears it
    // gets an AbandonedCommand exception instead.
    flags_.failCriticalErrors = true;
  }

  // Members are initialised in this order, and it has to stay so: the fault layer takes the
  // world's file system, and the block layer takes the fault layer, the flags and the handler.
  std::unique_ptr<World> world_;
  FaultFileSystem faults_;
  CriticalFlags flags_;
  ScriptedCriticalHandler handler_;
  BlockIo io_;
  BlockFile file_;
};

TEST_P(BlockIoTest, UnusableNamesGiveStatus2WithoutTouchingTheDisk) {
  // The last name is built with an explicit length, since a plain literal would stop at the zero
  // character and give the usable name "a". "data/" and "data\\" end in a separator and so name no
  // file.
  const std::string names[] = {
      "",
      "   ",
      "*.db",
      "da?a.db",
      "dir/*.db",
      "a:data.db",
      "C:\\x.db",
      "z:",
      "data/",
      "data\\",
      std::string("a\0b", 3),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    // The fault layer counts the calls that reach it. An unchanged count after both attempts shows
    // that the name was refused by its text, before any lookup.
    uint64_t before = faults_.calls();
    EXPECT_FALSE(io_.OpenBlockFile(file_, name));
    EXPECT_EQ(file_.status, BlockInvalidName);
    EXPECT_FALSE(io_.CreateBlockFile(file_, name));
    EXPECT_EQ(file_.status, BlockInvalidName);
    EXPECT_FALSE(file_.isOpen());
    EXPECT_FALSE(BlockIo::ValidName(name));
    EXPECT_EQ(faults_.calls(), before);
  }
  EXPECT_TRUE(BlockIo::ValidName("data.db"));
  EXPECT_TRUE(BlockIo::ValidName("sub\\data.db"));
  EXPECT_TRUE(BlockIo::ValidName("/abs/data.db"));
}

TEST_P(BlockIoTest, NameOver80CharactersIsRefusedNotCut) {
  // Cut to 80 characters, the name would be that of another file.
  const std::string name80(80, 'n');
  // The bait: a name cut to 80 characters would open this file, or empty it on create. Its
  // contents are checked again below.
  world_->Put(name80, "other");
  const uint64_t before = faults_.calls();
  EXPECT_FALSE(io_.CreateBlockFile(file_, name80 + ".db"));
  EXPECT_EQ(file_.status, BlockInvalidName);
  EXPECT_FALSE(io_.OpenBlockFile(file_, name80 + "x"));
  EXPECT_EQ(file_.status, BlockInvalidName);
  EXPECT_FALSE(BlockIo::ValidName(name80 + "x"));
  EXPECT_EQ(faults_.calls(), before);
  EXPECT_EQ(world_->Get(name80), "other");
  ASSERT_TRUE(io_.OpenBlockFile(file_, name80)) << int(file_.status);  // 80 is still a name
  io_.CloseBlockFile(file_);
}

TEST_P(BlockIoTest, BlanksAroundTheNameAreIgnored) {
  world_->Put("data.db", "x");
  ASSERT_TRUE(io_.OpenBlockFile(file_, "  data.db  "));
  // The stored path is absolute and made from the trimmed name.
  EXPECT_EQ(file_.path, world_->Dir() + "/data.db");
}

TEST_P(BlockIoTest, OpenOfAMissingFileGivesStatus4) {
  EXPECT_FALSE(io_.OpenBlockFile(file_, "missing.db"));
  EXPECT_EQ(file_.status, BlockNotFound);
  EXPECT_EQ(file_.lastIo, IoStatus::NotFound);
  EXPECT_FALSE(io_.OpenBlockFile(file_, "nodir/missing.db"));
  EXPECT_EQ(file_.status, BlockNotFound);
  // The status is the same for a missing file and a missing directory; lastIo keeps them apart.
  EXPECT_EQ(file_.lastIo, IoStatus::PathNotFound);
  // A directory is not a file.
  world_->MakeDir("sub");
  EXPECT_FALSE(io_.OpenBlockFile(file_, "sub"));
  EXPECT_EQ(file_.status, BlockNotFound);
  EXPECT_FALSE(file_.isOpen());
}

TEST_P(BlockIoTest, CreateEmptiesAnExistingFileAndFailsWithStatus3) {
  world_->Put("old.db", std::string(1000, 'x'));
  ASSERT_TRUE(io_.CreateBlockFile(file_, "old.db"));
  EXPECT_EQ(file_.status, BlockOk);
  io_.CloseBlockFile(file_);
  // Nothing was written after the create, so the 1000 old bytes were dropped by the create itself.
  EXPECT_EQ(world_->Get("old.db"), "");

  EXPECT_FALSE(io_.CreateBlockFile(file_, "nodir/new.db"));
  EXPECT_EQ(file_.status, BlockRefused);
  EXPECT_EQ(file_.lastIo, IoStatus::PathNotFound);
  world_->MakeDir("sub");
  // A directory of that name cannot be replaced by a file, and the create is refused like one in a
  // missing directory.
  EXPECT_FALSE(io_.CreateBlockFile(file_, "sub"));
  EXPECT_EQ(file_.status, BlockRefused);
}

TEST_P(BlockIoTest, BlocksAreAddressedFromOne) {
  ASSERT_TRUE(io_.CreateBlockFile(file_, "b.db"));
  auto one = Block(1), two = Block(2), three = Block(3);
  ASSERT_TRUE(io_.WriteBlock(file_, 1, one.data()));
  // Block 3 goes in before block 2, which shows that the place in the file comes from the number
  // and not from the order of the writes.
  ASSERT_TRUE(io_.WriteBlock(file_, 3, three.data()));
  ASSERT_TRUE(io_.WriteBlock(file_, 2, two.data()));
  std::array<uint8_t, kBlockSize> got{};
  ASSERT_TRUE(io_.ReadBlock(file_, 2, got.data()));
  EXPECT_EQ(got, two);
  io_.CloseBlockFile(file_);
  // Block n starts at (n - 1) * kBlockSize, so block 2 begins at byte kBlockSize. The size is
  // asserted first because the lines after it index into the string.
  std::string bytes = world_->Get("b.db");
  ASSERT_EQ(bytes.size(), 3u * kBlockSize);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[kBlockSize], 2);
  EXPECT_EQ(bytes[2 * kBlockSize + 511], 3);
}

TEST_P(BlockIoTest, ReadingPastTheEndOrAShortBlockGivesStatus3) {
  // One whole block and 100 bytes of a second.
  world_->Put("short.db", std::string(kBlockSize, 'a') + std::string(100, 'b'));
  ASSERT_TRUE(io_.OpenBlockFile(file_, "short.db"));
  std::array<uint8_t, kBlockSize> got{};
  EXPECT_TRUE(io_.ReadBlock(file_, 1, got.data()));
  // Block 2 exists in part, 3 and 65535 lie past the end; a part of a block counts as a failure
  // just like none at all.
  for (uint32_t block : {2u, 3u, 65535u}) {
    SCOPED_TRACE(block);
    EXPECT_FALSE(io_.ReadBlock(file_, block, got.data()));
    EXPECT_EQ(file_.status, BlockRefused);
  }
}

TEST_P(BlockIoTest, BlockNumbersOutsideTheRangeAreRefusedWithoutIo) {
  ASSERT_TRUE(io_.CreateBlockFile(file_, "b.db"));
  auto data = Block(7);
  // The number below the first block, the one above the last, and the largest 32-bit value, for
  // which an offset worked out in 32 bits would wrap around.
  for (uint32_t block : {0u, kMaxBlocks + 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(block);
    uint64_t before = faults_.calls();
    EXPECT_FALSE(io_.WriteBlock(file_, block, data.data()));
    EXPECT_EQ(file_.status, BlockRefused);
    EXPECT_FALSE(io_.ReadBlock(file_, block, data.data()));
    EXPECT_EQ(file_.status, BlockRefused);
    // Neither the write nor the read reached the file system, so a bad number cannot make the file
    // grow.
    EXPECT_EQ(faults_.calls(), before);
  }
}

TEST_P(BlockIoTest, OperationsOnAClosedFileFail) {
  auto data = Block(0);
  std::string buf(10, '\0');
  EXPECT_FALSE(io_.ReadBlock(file_, 1, data.data()));
  EXPECT_FALSE(io_.WriteBlock(file_, 1, data.data()));
  EXPECT_FALSE(io_.ReadTextChunk(file_, buf));
  EXPECT_FALSE(io_.WriteTextChunk(file_, "x"));
  // These two return nothing, so the check is that they can be called on a closed file and the
  // test reaches its end.
  io_.CommitBlockFile(file_);
  io_.CloseBlockFile(file_);
}

TEST_P(BlockIoTest, TextChunksAreSequential) {
  ASSERT_TRUE(io_.CreateBlockFile(file_, "t.txt"));
  EXPECT_TRUE(io_.WriteTextChunk(file_, "hello "));
  EXPECT_TRUE(io_.WriteTextChunk(file_, ""));  // writes nothing and succeeds
  EXPECT_EQ(file_.status, BlockOk);
  EXPECT_TRUE(io_.WriteTextChunk(file_, "world"));
  io_.CloseBlockFile(file_);
  EXPECT_EQ(world_->Get("t.txt"), "hello world");

  // Opening again puts the text position back at the start, so the reads below begin with the
  // first byte written.
  ASSERT_TRUE(io_.OpenBlockFile(file_, "t.txt", false));
  // The size of the string is the number of bytes asked for, and on return it is the number read.
  // The eleven bytes arrive as "hell", "o wo" and "rld".
  std::string chunk(4, '\0');
  std::string all;
  while (io_.ReadTextChunk(file_, chunk)) {
    all += chunk;
    if (chunk.size() < 4) {
      EXPECT_EQ(chunk, "rld");  // the short last chunk
    }
    // After a short chunk the string has shrunk, and its size is the next request, so it has to be
    // set back to 4.
    chunk.resize(4);
  }
  EXPECT_EQ(all, "hello world");
  EXPECT_EQ(file_.status, BlockCancelled);  // at the end: no byte read
  EXPECT_TRUE(chunk.empty());
}

TEST_P(BlockIoTest, TextReadOfZeroBytesFailsAndLongRequestsAreCut) {
  world_->Put("t.txt", std::string(300, 'z'));
  ASSERT_TRUE(io_.OpenBlockFile(file_, "t.txt"));
  // An empty string asks for no bytes, which gives the same status as reading at the end of the
  // file.
  std::string none;
  EXPECT_FALSE(io_.ReadTextChunk(file_, none));
  EXPECT_EQ(file_.status, BlockCancelled);
  std::string big(1000, '\0');
  ASSERT_TRUE(io_.ReadTextChunk(file_, big));
  // 1000 bytes were asked for and 300 are there, so 255 is the limit of one read and not the end
  // of the file.
  EXPECT_EQ(big.size(), 255u);
  // The position moves by what was delivered and not by what was asked, so the next read would
  // start at byte 255.
  EXPECT_EQ(file_.textPos, 255u);
}

TEST_P(BlockIoTest, NamesAreFoundWithoutRegardToCase) {
  world_->Put("Data/Sales.DB", "sales");
  // The name differs from the stored one in case and in its separator. `path` takes the spelling
  // found on disk, while `name` keeps what was given.
  ASSERT_TRUE(io_.OpenBlockFile(file_, "data\\SALES.db")) << int(file_.status);
  EXPECT_EQ(file_.path, world_->Dir() + "/Data/Sales.DB");
  EXPECT_EQ(file_.name, "data\\SALES.db");
  // Create uses the existing file of that name rather than making a second one.
  ASSERT_TRUE(io_.CreateBlockFile(file_, "DATA/sales.db"));
  EXPECT_EQ(file_.path, world_->Dir() + "/Data/Sales.DB");
  io_.CloseBlockFile(file_);
  // The create emptied the file that was there, and the next line checks that no second one
  // appeared beside it.
  EXPECT_EQ(world_->Get("Data/Sales.DB"), "");
  EXPECT_EQ(world_->Get("Data/sales.db"), "<missing>");
  // An absolute path is looked up the same way.
  ASSERT_TRUE(io_.OpenBlockFile(file_, world_->Dir() + "/DATA/SALES.DB"));
}

TEST_P(BlockIoTest, AnExactMatchWinsOverOtherCases) {
  // Two files that differ just in case, with different contents, so the text read back tells which
  // one was opened.
  world_->Put("a.db", "lower");
  world_->Put("A.DB", "upper");
  world_->Put("B.db", "b");
  std::string buf(10, '\0');
  ASSERT_TRUE(io_.OpenBlockFile(file_, "A.DB"));
  ASSERT_TRUE(io_.ReadTextChunk(file_, buf));
  EXPECT_EQ(buf, "upper");
  // A new name that only differs in case from an existing one is a new file.
  ASSERT_TRUE(io_.CreateBlockFile(file_, "c.DB"));
  EXPECT_EQ(file_.path, world_->Dir() + "/c.DB");
}

TEST_P(BlockIoTest, AFileWithoutWriteAccessOpensReadOnly) {
  world_->Put("ro.db", std::string(kBlockSize, 'r'));
  // Skipped where the file stays writable, as for root, since the open would then not be
  // read-only.
  if (!world_->MakeUnwritable("ro.db")) GTEST_SKIP() << "permissions are not enforced here";
  ASSERT_TRUE(io_.OpenBlockFile(file_, "ro.db"));
  // Write access was asked for and refused, yet the open succeeds and the lost access shows in
  // this flag.
  EXPECT_TRUE(file_.readOnly);
  std::array<uint8_t, kBlockSize> got{};
  EXPECT_TRUE(io_.ReadBlock(file_, 1, got.data()));
  // Writing to it is a write-protect error, cancelled here.
  EXPECT_FALSE(io_.WriteBlock(file_, 1, got.data()));
  EXPECT_EQ(file_.status, BlockCancelled);
  // One entry means that the user was asked once and the cancel ended the attempt.
  EXPECT_EQ(handler_.codes, std::vector<int>{critical::WriteProtect});
}

TEST_P(BlockIoTest, OpenForReadingOnlyIsReadOnly) {
  world_->Put("r.db", "x");
  ASSERT_TRUE(io_.OpenBlockFile(file_, "r.db", false));
  EXPECT_TRUE(file_.readOnly);
  // The same BlockFile is opened again without a close, so readOnly has to be set anew by the open
  // and not left over from the last one.
  ASSERT_TRUE(io_.OpenBlockFile(file_, "r.db", true));
  EXPECT_FALSE(file_.readOnly);
}

TEST_P(BlockIoTest, AFullDiskIsStatus3AndNotACriticalError) {
  ASSERT_TRUE(io_.CreateBlockFile(file_, "full.db"));
  // Leaves room for two more blocks, so the third write below is the first to fail.
  faults_.LimitSpace(2);
  auto data = Block(9);
  EXPECT_TRUE(io_.WriteBlock(file_, 1, data.data()));
  EXPECT_TRUE(io_.WriteBlock(file_, 2, data.data()));
  EXPECT_FALSE(io_.WriteBlock(file_, 3, data.data()));
  EXPECT_EQ(file_.status, BlockRefused);
  EXPECT_EQ(file_.lastIo, IoStatus::NoSpace);
  // Rewriting a block in place needs no space.
  EXPECT_TRUE(io_.WriteBlock(file_, 1, data.data()));
  // This text is longer than the two blocks the file may hold, so it needs space that is not
  // there.
  EXPECT_FALSE(io_.WriteTextChunk(file_, std::string(2000, 'x')));
  EXPECT_EQ(file_.status, BlockRefused);
  // The handler was not called: a full disk is reported to the caller by status, without a retry
  // prompt.
  EXPECT_TRUE(handler_.codes.empty());
  io_.CloseBlockFile(file_);
  // Neither the refused block nor the refused text left a part behind in the file.
  EXPECT_EQ(world_->Get("full.db").size(), 2u * kBlockSize);
}

TEST_P(BlockIoTest, CriticalErrorsAreRetriedUntilTheyPass) {
  // Each row: the fault, the operation, the prompt code expected.
  struct Case {
    const char* what;
    std::function<void(FaultFileSystem&)> arm;
    std::function<bool(BlockIo&, BlockFile&)> op;
    int code;
  };
  const Case cases[] = {
      {"block write", [](FaultFileSystem& f) { f.FailWrite(1, 2); },
       [](BlockIo& io, BlockFile& b) {
         auto d = Block(1);
         return io.WriteBlock(b, 2, d.data());
       },
       critical::WriteFault},
      {"block read", [](FaultFileSystem& f) { f.FailReadAt(700, 2); },
       [](BlockIo& io, BlockFile& b) {
         // Block 2 covers byte 700, where the read fault is armed.
         auto d = Block(0);
         return io.ReadBlock(b, 2, d.data());
       },
       critical::ReadFault},
      {"text write", [](FaultFileSystem& f) { f.FailWrite(1, 2); },
       [](BlockIo& io, BlockFile& b) { return io.WriteTextChunk(b, "abc"); },
       critical::WriteFault},
      {"text read", [](FaultFileSystem& f) { f.FailReadAt(0, 2); },
       [](BlockIo& io, BlockFile& b) {
         std::string s(5, ' ');
         return io.ReadTextChunk(b, s);
       },
       critical::ReadFault},
      {"open", [](FaultFileSystem& f) { f.FailOpen(2); },
       [](BlockIo& io, BlockFile& b) { return io.OpenBlockFile(b, "f.db"); },
       critical::ReadFault},
      {"create", [](FaultFileSystem& f) { f.FailOpen(2); },
       [](BlockIo& io, BlockFile& b) { return io.CreateBlockFile(b, "g.db"); },
       critical::WriteFault},
      {"create read-only", [](FaultFileSystem& f) { f.FailOpen(2, IoStatus::ReadOnly); },
       [](BlockIo& io, BlockFile& b) { return io.CreateBlockFile(b, "g.db"); },
       critical::WriteProtect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, since the block write and the text write change it.
    world_->Put("f.db", std::string(2 * kBlockSize, 'f'));
    BlockFile file;
    // Opened through `io_` and before the fault is armed, so the fault is left for the operation
    // under test.
    ASSERT_TRUE(io_.OpenBlockFile(file, "f.db"));
    // Two retry answers for a fault that strikes twice: the operation fails, is retried, fails, is
    // retried and passes. The handler therefore sees the same code two times.
    ScriptedCriticalHandler retrying({true, true});
    BlockIo io(faults_, flags_, retrying);
    c.arm(faults_);
    EXPECT_TRUE(c.op(io, file)) << int(file.status);
    EXPECT_EQ(file.status, BlockOk);
    EXPECT_EQ(retrying.codes, (std::vector<int>{c.code, c.code}));
    // Takes away whatever is still armed, so the next case can write and open its file.
    faults_.Heal();
  }
}

TEST_P(BlockIoTest, ACancelledCriticalErrorIsStatus1AndTheFlagIsRestored) {
  world_->Put("f.db", std::string(2 * kBlockSize, 'f'));
  struct Case {
    const char* what;
    std::function<bool(BlockIo&, BlockFile&)> op;
  };
  const Case cases[] = {
      {"write block",
       [](BlockIo& io, BlockFile& b) {
         auto d = Block(1);
         return io.WriteBlock(b, 1, d.data());
       }},
      {"read block",
       [](BlockIo& io, BlockFile& b) {
         auto d = Block(1);
         return io.ReadBlock(b, 1, d.data());
       }},
      {"write text", [](BlockIo& io, BlockFile& b) { return io.WriteTextChunk(b, "x"); }},
      {"read text",
       [](BlockIo& io, BlockFile& b) {
         std::string s(3, ' ');
         return io.ReadTextChunk(b, s);
       }},
      {"commit",
       [](BlockIo& io, BlockFile& b) {
         // A commit returns nothing, so its status stands in for the result the other operations
         // return.
         io.CommitBlockFile(b);
         return b.status == BlockOk;
       }},
      {"open", [](BlockIo& io, BlockFile& b) { return io.OpenBlockFile(b, "f.db"); }},
      {"create", [](BlockIo& io, BlockFile& b) { return io.CreateBlockFile(b, "new.db"); }},
  };
  // Both starting values are needed: code that just cleared or just set the flag at the end would
  // pass with one of them.
  for (bool before : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (before ? " (flag set before)" : ""));
      BlockFile file;
      // Has to come before the faults below, which would make this open fail as well.
      ASSERT_TRUE(io_.OpenBlockFile(file, "f.db"));
      // All kinds of fault are armed together, so one setup serves the whole table and an
      // operation meets the one on its own path.
      faults_.FailWrite(1, FaultFileSystem::kForever);
      faults_.FailReadAt(0);
      faults_.FailSync(1, FaultFileSystem::kForever);
      faults_.FailOpen(FaultFileSystem::kForever);
      // Given no answers, this handler cancels at the first prompt.
      ScriptedCriticalHandler cancelling;
      BlockIo io(faults_, flags_, cancelling);
      flags_.criticalCancelled = before;
      EXPECT_FALSE(c.op(io, file));
      EXPECT_EQ(file.status, BlockCancelled);
      // One prompt and no more: a cancel is not followed by another attempt.
      EXPECT_EQ(cancelling.codes.size(), 1u);
      EXPECT_EQ(flags_.criticalCancelled, before);
      faults_.Heal();
    }
  }
}

TEST_P(BlockIoTest, TheFlagIsRestoredWhenTheCommandIsAbandoned) {
  world_->Put("f.db", std::string(kBlockSize, 'f'));
  ASSERT_TRUE(io_.OpenBlockFile(file_, "f.db"));
  flags_.failCriticalErrors = false;
  // Set to true so that a flag left cleared by the abandoned write would show.
  flags_.criticalCancelled = true;
  faults_.FailWrite(1);
  auto d = Block(1);
  // The exception leaves WriteBlock in the middle, so the flag has to be put back while the stack
  // unwinds; a restore after the last step would be skipped.
  EXPECT_THROW(io_.WriteBlock(file_, 1, d.data()), AbandonedCommand);
  EXPECT_TRUE(flags_.criticalCancelled);
}

TEST_P(BlockIoTest, TheFlagIsRestoredAfterSuccessfulCalls) {
  for (bool before : {false, true}) {
    flags_.criticalCancelled = before;
    ASSERT_TRUE(io_.CreateBlockFile(file_, "s.db"));
    EXPECT_TRUE(io_.WriteTextChunk(file_, "abc"));
    io_.CommitBlockFile(file_);
    // A missing file is an ordinary failure and not a critical error, but the flag has to survive
    // this way out too.
    EXPECT_FALSE(io_.OpenBlockFile(file_, "nothere"));
    EXPECT_EQ(flags_.criticalCancelled, before);
  }
}

TEST_P(BlockIoTest, AFailedCommitIsNotReportedAsSuccess) {
  ASSERT_TRUE(io_.CreateBlockFile(file_, "c.db"));
  // Fails one sync with NoSpace, which is reported as a refusal and not as a cancelled critical
  // error.
  faults_.FailSync(1, 1, IoStatus::NoSpace);
  io_.CommitBlockFile(file_);
  EXPECT_EQ(file_.status, BlockRefused);
  EXPECT_EQ(file_.lastIo, IoStatus::NoSpace);
  // The fault is used up, so this commit gets through, and the earlier failure must not stick in
  // the status.
  io_.CommitBlockFile(file_);
  EXPECT_EQ(file_.status, BlockOk);
}

TEST_P(BlockIoTest, ReadOnlyFileSystem) {
  world_->Put("f.db", std::string(kBlockSize, 'f'));
  // Armed after the Put. The world writes past the fault layer, but the block layer sees a disk it
  // cannot write to.
  faults_.SetReadOnly(true);
  ASSERT_TRUE(io_.OpenBlockFile(file_, "f.db"));
  // The open falls back to reading and raises no prompt; the single code checked below comes from
  // the create.
  EXPECT_TRUE(file_.readOnly);
  EXPECT_FALSE(io_.CreateBlockFile(file_, "n.db"));
  EXPECT_EQ(file_.status, BlockCancelled);
  EXPECT_EQ(handler_.codes, std::vector<int>{critical::WriteProtect});
  EXPECT_FALSE(io_.OpenBlockFile(file_, "missing.db"));
  // A missing file is still reported as missing here and not as a write-protect error.
  EXPECT_EQ(file_.status, BlockNotFound);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, BlockIoTest,
    ::testing::Values(
        WorldParam{"Memory", [] { return std::unique_ptr<World>(new MemoryWorld); }},
        WorldParam{"Posix", [] { return std::unique_ptr<World>(new PosixWorld); }}),
    [](const ::testing::TestParamInfo<WorldParam>& info) {
      // GoogleTest appends this to the test names and accepts just letters, digits and underscores
      // in it.
      return std::string(info.param.name);
    });

// Durability over the memory file system: what a commit keeps across a power cut.
TEST(BlockIoPowerCut, CommittedBlocksSurviveAndLaterOnesDoNot) {
  MemoryFileSystem mem;
  FaultFileSystem faults(mem);
  CriticalFlags flags;
  flags.failCriticalErrors = true;
  CancellingCriticalHandler handler;
  BlockIo io(faults, flags, handler);
  BlockFile file;
  ASSERT_TRUE(io.CreateBlockFile(file, "p.db"));
  auto a = Block(0xA), b = Block(0xB);
  ASSERT_TRUE(io.WriteBlock(file, 1, a.data()));
  io.CommitBlockFile(file);
  // Block 1 now holds b, but that write comes after the commit and so has no claim to survive.
  ASSERT_TRUE(io.WriteBlock(file, 1, b.data()));
  ASSERT_TRUE(io.WriteBlock(file, 2, b.data()));
  // The next write is the one during which the power goes.
  faults.CutPowerAt(1);
  EXPECT_FALSE(io.WriteBlock(file, 3, b.data()));
  EXPECT_EQ(file.status, BlockCancelled);  // the dead disk is a critical error
  // The disk has to be back before anything can be opened again.
  faults.PowerOn();

  // A new BlockFile, as the old one belongs to the time before the cut.
  BlockFile again;
  ASSERT_TRUE(io.OpenBlockFile(again, "p.db"));
  std::array<uint8_t, kBlockSize> got{};
  ASSERT_TRUE(io.ReadBlock(again, 1, got.data()));
  // The committed contents are back, so the later overwrite with b is lost.
  EXPECT_EQ(got, a);
  // Block 2 was added after the commit, so the file has gone back to one block and this read falls
  // past its end.
  EXPECT_FALSE(io.ReadBlock(again, 2, got.data()));
}

TEST(BlockIoPowerCut, ACreatedFileKeepsItsNameWithoutACommit) {
  MemoryFileSystem mem;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(mem, flags, handler);
  BlockFile file;
  ASSERT_TRUE(io.CreateBlockFile(file, "n.db"));
  // Cut straight after the create, with no write or commit between. The check is on the name
  // alone, not on any contents.
  mem.PowerCut();
  EXPECT_EQ(mem.Kind("n.db"), EntryKind::File);
}

}  // namespace
}  // namespace cv
