// Failed commits: FlushStore, the idle flush and CloseStoreFile keep the written flag and
// the journal when a commit fails, tell StoreEvents::CommitFailed, try again when asked,
// and never report a close as done when its changes were not committed.
#include <gtest/gtest.h>

#include <functional>

#include "platform/faultfs.h"
#include "store/journal.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

class CommitEvents : public RecordingEvents {
 public:
  bool CommitFailed(bool diskFull) override {
    (diskFull ? diskFullCommits : otherCommits)++;
    return onCommitFailed ? onCommitFailed() : false;
  }
  void FileReplaced() override { ++replacedCommits; }
  int replacedCommits = 0;
  int diskFullCommits = 0;
  int otherCommits = 0;
  int reports() const { return diskFullCommits + otherCommits; }
  std::function<bool()> onCommitFailed;  // its answer: true to try again
};

struct ReportEnds {};  // a report that escapes (as Escape or the end of the keys would)

class FailedCommit : public ::testing::Test {
 protected:
  FailedCommit() {
    EXPECT_TRUE(store.CreateStoreFile(1, kPath));
    store.StorePut(1, K({1}), "committed");
    store.FlushStore();
    EXPECT_FALSE(Journal());
  }
  // A change of a page that existed at the last commit: its original must go to the
  // journal, so a commit needs room on the disk.
  void ChangeAnExistingPage(const char* value = "not yet committed") {
    store.StorePut(1, K({2}), value);
  }
  // A journal that the next open would roll back (a commit voids its header).
  bool Journal() {
    std::string j;
    JournalHeader h;
    return mem.GetFile(JournalPathOf(kPath), j) &&
           DecodeJournalHeader(reinterpret_cast<const uint8_t*>(j.data()), j.size(), h);
  }
  bool Written() { return store.FileOf(1)->written; }
  // A full disk that refuses every write, also one inside a file's length: the journal
  // kept from an earlier commit would otherwise take the originals without new room.
  void FillTheDisk() {
    fs.LimitSpace(0);
    fs.FailWrite(1, FaultFileSystem::kForever, IoStatus::NoSpace);
  }

  static constexpr const char* kPath = "/c.db";
  MemoryFileSystem mem;
  FaultFileSystem fs{mem};
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io{fs, flags, handler};
  CommitEvents events;
  Store store{io, events, 64};
};

TEST_F(FailedCommit, IsReportedKeepsTheChangesAndTheNextFlushCommitsThem) {
  struct Failure {
    const char* what;
    std::function<void(FaultFileSystem&)> arm;
    bool diskFull;
  };
  const std::vector<Failure> failures = {
      {"a full disk", [](FaultFileSystem& f) { f.LimitSpace(0); }, true},
      {"a sync refused",
       [](FaultFileSystem& f) { f.FailSync(1, FaultFileSystem::kForever, IoStatus::Invalid); },
       false},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.what);
    const int before = events.reports();
    const int diskFullBefore = events.diskFullCommits;
    ChangeAnExistingPage();
    failure.arm(fs);
    store.FlushStore();
    EXPECT_EQ(events.reports(), before + 1);
    EXPECT_EQ(events.diskFullCommits - diskFullBefore, failure.diskFull ? 1 : 0);
    EXPECT_TRUE(Written()) << "the flag stays until a commit works";
    EXPECT_TRUE(store.StoreHas(1, K({2}))) << "the change is still there to be committed";

    fs.Heal();
    store.FlushStore();
    EXPECT_EQ(events.reports(), before + 1) << "a commit that works is not reported";
    EXPECT_FALSE(Written());
    EXPECT_FALSE(Journal());
    store.StoreDelete(1, K({2}));
    store.FlushStore();
  }
}

TEST_F(FailedCommit, TryingAgainWhenAskedCommitsInTheSameFlush) {
  ChangeAnExistingPage();
  fs.LimitSpace(0);
  events.onCommitFailed = [this] {
    fs.Heal();  // the user made room
    return true;
  };
  store.FlushStore();
  EXPECT_EQ(events.diskFullCommits, 1);
  EXPECT_FALSE(Written());
  EXPECT_FALSE(Journal());
}

TEST_F(FailedCommit, CloseDoesNotClaimSuccessAndTheFileIsAtItsLastCommit) {
  ChangeAnExistingPage();
  fs.LimitSpace(0);
  EXPECT_FALSE(store.CloseStoreFile(1));
  EXPECT_EQ(events.diskFullCommits, 1);
  EXPECT_EQ(store.uncommittedCloses(), 1);
  EXPECT_FALSE(store.IsOpen(1));

  fs.Heal();
  ASSERT_TRUE(store.OpenStoreFile(1, kPath));
  std::string v;
  EXPECT_TRUE(store.StoreGet(1, K({1}), v));
  EXPECT_EQ(v, "committed");
  EXPECT_FALSE(store.StoreHas(1, K({2}))) << "rolled back";
  EXPECT_TRUE(store.CloseStoreFile(1));
  EXPECT_EQ(store.uncommittedCloses(), 1);
}

TEST_F(FailedCommit, AReportThatEscapesFromACloseStillClosesTheSlot) {
  store.StorePutEmpty(1, G({7}));
  store.FlushStore();
  const int sub = store.OpenSubtree(1, K({7}));
  ASSERT_GE(sub, 0);
  ChangeAnExistingPage();
  FillTheDisk();
  events.onCommitFailed = []() -> bool { throw ReportEnds{}; };
  EXPECT_THROW(store.CloseStoreFile(1), ReportEnds);
  EXPECT_FALSE(store.IsOpen(1));
  EXPECT_FALSE(store.IsOpen(sub));
  EXPECT_EQ(store.uncommittedCloses(), 1);
  fs.Heal();
  events.onCommitFailed = nullptr;
  ASSERT_TRUE(store.OpenStoreFile(1, kPath)) << "the file was let go (its lock too)";
  EXPECT_FALSE(store.StoreHas(1, K({2})));
}

// A file renamed over the open one, or the open one moved away: committing into the open
// file would put the changes where no name leads. The commit is refused and told, the
// file now at the name is left as it is, and closing drops the changes and their journal.
TEST_F(FailedCommit, AFileReplacedWhileOpenIsToldAndLeftAlone) {
  struct Case {
    const char* what;
    bool newFile;
  };
  for (const Case c : {Case{"renamed over", true}, Case{"moved away", false}}) {
    SCOPED_TRACE(c.what);
    ChangeAnExistingPage();
    if (c.newFile) {
      mem.PutFile("/other.db", "another file");
      ASSERT_EQ(mem.Rename("/other.db", kPath), IoStatus::Ok);
    } else {
      ASSERT_EQ(mem.Rename(kPath, "/moved.db"), IoStatus::Ok);
    }
    store.FlushStore();
    EXPECT_EQ(events.replacedCommits, 1);
    EXPECT_EQ(events.reports(), 0);
    EXPECT_TRUE(Written());
    EXPECT_FALSE(store.CloseStoreFile(1));
    EXPECT_EQ(events.replacedCommits, 2) << "told again at the close";
    EXPECT_FALSE(Journal());
    std::string bytes;
    EXPECT_EQ(mem.GetFile(kPath, bytes), c.newFile);
    if (c.newFile) {
      EXPECT_EQ(bytes, "another file");
    }
    events.replacedCommits = 0;
    mem.Remove(kPath);
    ASSERT_TRUE(store.CreateStoreFile(1, kPath));
    store.StorePut(1, K({1}), "committed");
    store.FlushStore();
  }
}

TEST_F(FailedCommit, TheIdleFlushReportsOnceUntilACommitWorks) {
  ChangeAnExistingPage();
  fs.LimitSpace(0);
  EXPECT_FALSE(store.FlushStoreInterruptible());
  EXPECT_FALSE(store.FlushStoreInterruptible());
  EXPECT_EQ(events.reports(), 1) << "an idle program is not told every few seconds";
  EXPECT_TRUE(Written());
  store.FlushStore();
  EXPECT_EQ(events.reports(), 2) << "an explicit flush always tells";
  fs.Heal();
  EXPECT_FALSE(store.FlushStoreInterruptible());
  EXPECT_FALSE(Written());
  ChangeAnExistingPage("changed again");  // the same value again would change no byte
  FillTheDisk();
  store.FlushStoreInterruptible();
  EXPECT_EQ(events.reports(), 3) << "a new failure after a commit worked is told again";
}

TEST_F(FailedCommit, TheIdleFlushDoesNothingInsideAStoreOperation) {
  // The disk-full prompt waits for a key inside a page allocation; the key reader's idle
  // flush must not write the half-done operation then.
  for (int i = 0; i < 40; ++i) store.StorePut(1, K({10 + i}), std::string(200, 'x'));
  store.FlushStore();
  bool flushedInside = true;
  uint64_t writesBefore = 0, writesAfter = 0;
  events.onDiskFull = [&] {
    writesBefore = fs.writes();
    flushedInside = store.FlushStoreInterruptible();
    writesAfter = fs.writes();
    fs.Heal();
  };
  // Full pages and nothing to compress away: the next page needs the disk.
  fs.LimitSpace(0);
  try {
    for (int i = 0; i < 20; ++i) store.StorePut(1, K({60 + i}), std::string(200, 'y'));
  } catch (const StoreFault&) {
    // Compression may find nothing to free; what matters is the flush inside.
  }
  ASSERT_GE(events.diskFull, 1);
  EXPECT_FALSE(flushedInside);
  EXPECT_EQ(writesAfter, writesBefore);
}

}  // namespace
}  // namespace cv::test
