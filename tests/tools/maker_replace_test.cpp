// corvanta-make puts its output in place of OUT only when no program has OUT open, and
// never leaves an old journal beside it that would roll the new file back at its next open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "database/record_index.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/journal.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_check.h"
#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/record_reading.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::FieldValuesInFile;
using test::kOneFieldDefinition;

// The names in a file built from kOneFieldDefinition: its one record's.
const std::vector<std::string> kAnn = {"Ann"};

// The journal a program leaves when it stops right after its first change to a file that
// was empty at its last commit (a file it had just made): such a journal cannot be tied
// to its file, and rolls any file back to nothing.
std::string JournalOfAnEmptyFile(MemoryFileSystem& mem, const std::string& path) {
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(mem, flags, handler);
  BlockFile file;
  EXPECT_TRUE(io.CreateDatabaseFile(file, path));
  const std::array<uint8_t, kBlockSize> block{};
  EXPECT_TRUE(io.WriteBlock(file, 1, block.data()));
  std::string journal;
  EXPECT_TRUE(mem.GetFile(JournalPathOf(path), journal));
  io.CloseBlockFile(file);
  return journal;
}

TEST(MakerOutput, AnOldJournalBesideTheOutputIsGoneAndNeverRollsTheNewFileBack) {
  const Definition def = test::ParsedDefinition(kOneFieldDefinition, "small.def");
  for (bool oldFileThere : {false, true}) {
    SCOPED_TRACE(oldFileThere ? "over an old file" : "no file, only its journal");
    MemoryFileSystem mem;
    const std::string journal = JournalOfAnEmptyFile(mem, "/out.db");
    if (!oldFileThere) mem.Remove("/out.db");
    mem.PutFile(JournalPathOf("/out.db"), journal);

    std::string error;
    ASSERT_TRUE(BuildDatabaseFile(def, mem, "/out.db", error)) << error;
    EXPECT_EQ(mem.Kind(JournalPathOf("/out.db")), EntryKind::None);
    EXPECT_EQ(mem.Kind("/out.db.part"), EntryKind::None);
    EXPECT_EQ(FieldValuesInFile(mem, "/out.db", KeyByte(1)), kAnn);
  }
}

TEST(MakerOutput, AFileInUseIsNotReplaced) {
  const Definition def = test::ParsedDefinition(kOneFieldDefinition, "small.def");
  MemoryFileSystem mem;
  std::string error;
  ASSERT_TRUE(BuildDatabaseFile(def, mem, "/out.db", error)) << error;
  std::string before;
  ASSERT_TRUE(mem.GetFile("/out.db", before));

  for (bool writing : {true, false}) {
    SCOPED_TRACE(writing ? "open for writing" : "open for reading");
    CriticalFlags flags;
    CancellingCriticalHandler handler;
    BlockIo io(mem, flags, handler);
    BlockFile inUse;
    ASSERT_TRUE(io.OpenDatabaseFile(inUse, "/out.db", writing));
    EXPECT_FALSE(BuildDatabaseFile(def, mem, "/out.db", error));
    EXPECT_EQ(error, "/out.db: the file is in use by another program");
    std::string after;
    ASSERT_TRUE(mem.GetFile("/out.db", after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(mem.Kind("/out.db.part"), EntryKind::None);
    io.CloseBlockFile(inUse);
  }
  EXPECT_TRUE(BuildDatabaseFile(def, mem, "/out.db", error)) << error;
}

// The program itself, for both ways of building: a lock held by another process refuses
// the build; a stale journal goes.
TEST(MakerOutput, TheToolRefusesALockedFileAndRemovesAStaleJournal) {
  test::TempDir dir;
  dir.WriteFile("small.def", kOneFieldDefinition);
  const std::string make = test::BuiltProgram("corvanta-make");
  test::ProcessResult r = test::RunProcess(make, {"small.def", "out.db"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = test::RunProcess(test::BuiltProgram("corvanta-dump"), {"out.db"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  dir.WriteFile("out.dump", r.out);

  const std::vector<std::vector<std::string>> builds = {{"small.def", "out.db"},
                                                        {"--from-dump", "out.dump", "out.db"}};
  for (const auto& args : builds) {
    SCOPED_TRACE(args[0]);
    {
      PosixFileSystem fs;
      std::unique_ptr<FileHandle> held;
      ASSERT_EQ(fs.Open(dir.path() + "/out.db", OpenMode::ReadWrite, held), IoStatus::Ok);
      ASSERT_EQ(held->TryLock(LockMode::Exclusive), IoStatus::Ok);
      r = test::RunProcess(make, args, dir.path());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "corvanta-make: out.db: the file is in use by another program\n");
    }
    // A journal of an emptied file beside it, as a program that stopped would leave.
    MemoryFileSystem mem;
    dir.WriteFile("out.db-journal", JournalOfAnEmptyFile(mem, "/x.db"));
    r = test::RunProcess(make, args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.db-journal"));
    PosixFileSystem fs;
    ASSERT_EQ(fs.ChangeDir(dir.path()), IoStatus::Ok);
    EXPECT_EQ(FieldValuesInFile(fs, "out.db", KeyByte(1)), kAnn);
  }
}

}  // namespace
}  // namespace cv
