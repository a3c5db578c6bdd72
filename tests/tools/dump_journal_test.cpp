// corvanta-dump on a file with a journal beside it (a program stopped between two
// commits): it says so, and prints and checks the file as its next open will see it,
// rolled back, without changing anything on the disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/journal.h"
#include "store/store.h"
#include "support/e2e_process.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

using ::testing::HasSubstr;

const char kTree[] =
    "() = \"HBAM1205DEC84\"\n(2)()\n(2)(5) = \"2.00 \"\n(5)()\n(5)() = \"\"\n"
    "(5)(1)()\n(5)(1)(1) = \"Smith\"\n";

struct Stopped {
  std::string file;     // the file as the stopped program left it
  std::string journal;  // its journal
};

// Opens the file, changes it and writes the changed pages without a commit, then takes
// copies of the file and its journal as they are at that moment: what a program killed
// there leaves on the disk.
Stopped StopInTheMiddle(const TempDir& dir, const std::string& name) {
  Stopped s;
  PosixFileSystem fs(dir.path());
  // Every overwrite goes to the disk at once (after its original went to the journal).
  StoreOver over(fs, BlockIoOptions{true, 1});
  Store& store = over.store;
  EXPECT_TRUE(store.OpenStoreFile(1, name));
  store.StorePut(1, K({5}) + K({1}) + K({1}), "Jones, not committed");
  store.cache().FlushPages();
  EXPECT_TRUE(dir.ReadFile(name, s.file));
  EXPECT_TRUE(dir.ReadFile(name + "-journal", s.journal));
  return s;  // the store rolls the file back as it closes; the copies stay
}

class DumpWithJournal : public ::testing::Test {
 protected:
  DumpWithJournal() {
    dir.WriteFile("a.dump", kTree);
    const ProcessResult r = RunProcess(BuiltProgram("corvanta-make"),
                                       {"--from-dump", "a.dump", "a.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
  }
  ProcessResult Dump(const std::vector<std::string>& args) {
    return RunProcess(BuiltProgram("corvanta-dump"), args, dir.path());
  }
  TempDir dir;
};

TEST_F(DumpWithJournal, ReadsTheFileRolledBackAndSaysSo) {
  Stopped s = StopInTheMiddle(dir, "a.db");
  ASSERT_FALSE(s.journal.empty());
  ASSERT_NE(s.file.find("not committed"), std::string::npos);
  // Page 2 was overwritten after its original went to the journal: damage there is gone
  // once rolled back, so a check of the file as it is would fail where this one passes.
  s.file[512 + 8] = '\xF8';
  s.file[512 + 9] = '\x01';
  dir.WriteFile("a.db", s.file);
  dir.WriteFile("a.db-journal", s.journal);

  const std::string said =
      "corvanta-dump: a.db has a journal: it will be rolled back to its last commit when it is "
      "next opened; read here as rolled back (nothing on the disk changes)\n";
  ProcessResult r = Dump({"a.db"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kTree);
  EXPECT_EQ(r.err, said);
  r = Dump({"--check", "a.db"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, said);

  std::string file, journal;
  ASSERT_TRUE(dir.ReadFile("a.db", file));
  ASSERT_TRUE(dir.ReadFile("a.db-journal", journal));
  EXPECT_EQ(file, s.file);
  EXPECT_EQ(journal, s.journal);
}

TEST_F(DumpWithJournal, AJournalOfAnotherFileIsNotApplied) {
  // Enough for several pages, so that its first page is not a.db's.
  std::string other = kTree;
  for (int i = 1; i <= 40; ++i)
    other += "(6)(" + std::to_string(i) + ") = \"" + std::string(100, 'x') + "\"\n";
  other.replace(other.find("(6)(1)"), 0, "(6)()\n");
  dir.WriteFile("b.dump", other);
  ProcessResult r =
      RunProcess(BuiltProgram("corvanta-make"), {"--from-dump", "b.dump", "b.db"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  dir.WriteFile("a.db-journal", StopInTheMiddle(dir, "b.db").journal);
  r = Dump({"--check", "a.db"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err,
            "corvanta-dump: a.db has a journal that is not its own: it will be removed, not "
            "applied, when the file is next opened; the file is read as it is\n");
  r = Dump({"a.db"});
  EXPECT_EQ(r.out, kTree);
}

// A commit voids the journal's header and leaves the journal for the next change (a close
// after a commit keeps it too), with entries of its last transaction behind.
TEST_F(DumpWithJournal, AVoidedJournalIsNotApplied) {
  const std::string entries = StopInTheMiddle(dir, "a.db").journal.substr(kJournalHeaderSize);
  dir.WriteFile("a.db-journal", std::string(kJournalHeaderSize, '\0') + entries);
  const ProcessResult r = Dump({"--check", "a.db"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "") << "the journal kept for the next change is no news";
  EXPECT_EQ(Dump({"a.db"}).out, kTree);
}

TEST_F(DumpWithJournal, AFileInUseSaysThatWhatIsNotSavedIsNotShown) {
  PosixFileSystem fs(dir.path());
  // Every overwrite goes to the disk at once (after its original went to the journal).
  StoreOver over(fs, BlockIoOptions{true, 1});
  Store& store = over.store;
  ASSERT_TRUE(store.OpenStoreFile(1, "a.db"));
  store.StorePut(1, K({5}) + K({1}) + K({1}), "Jones, not saved yet");
  store.cache().FlushPages();
  const ProcessResult r = Dump({"a.db"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kTree);
  EXPECT_THAT(r.err,
              HasSubstr("corvanta-dump: a.db is in use by another program; what it has not "
                        "saved yet is not shown\n"));
  EXPECT_TRUE(store.CloseStoreFile(1));
}

}  // namespace
}  // namespace cv::test
