// A sort run killed with SIGKILL on a real file of 20,000 records, while it reads and at
// several points while it writes (before the first commit, after some, at the last
// record): the file checks clean, holds every record, and opens either sorted by the whole
// index it had before or unsorted, never sorted by a part of one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/record_index.h"
#include "database/sort_fields.h"
#include "database/sort_run.h"
#include "database/sort_walker.h"
#include "database/sorted_index.h"
#include "platform/posixfs.h"
#include "store/page_format.h"
#include "support/e2e_process.h"
#include "support/record_reading.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

constexpr int kRecords = 20000;
constexpr size_t kRecordsPerCommit = 1000;

// Kills its own process when asked the n-th time whether to stop.
class KillAt final : public WorkProgress {
 public:
  explicit KillAt(int n) : n_(n) {}
  void Advance(int64_t) override {}
  bool CancelRequested() override {
    if (++asked_ == n_) ::raise(SIGKILL);
    return false;
  }

 private:
  int n_;
  int asked_ = 0;
};

// The database app.db in `dir`, open in slot 1 of its own store.
struct OpenFile {
  explicit OpenFile(const std::string& dir) : fs(dir), over(fs) {
    ok = OpenDatabase(over.store, 1, "app.db");
  }
  ~OpenFile() {
    if (ok) over.store.CloseStoreFile(1);
  }
  SortResult Sort(WorkProgress& progress) {
    CommitPacer pacer(kRecordsPerCommit, std::chrono::hours(1));
    LentSlot records(over.store, over.store.OpenSubtree(1, KeyByte(cat::Records)));
    NoLinks none;
    return RunSort(over.store, 1, records.get(), progress, none, pacer);
  }
  PosixFileSystem fs;
  StoreOver over;
  bool ok = false;
};

[[noreturn]] void SortUntilKilled(const std::string& dir, int question) {
  OpenFile file(dir);
  if (!file.ok) _exit(2);
  KillAt kill(question);
  file.Sort(kill);
  _exit(0);
}

// The records walked in sort order, or -1 when a step breaks the order of Name.
int WalkedInOrder(Store& store) {
  SortWalker w(store, 0);
  RecordKey r;
  if (!w.WalkFirst(1, r)) return 0;
  int walked = 1, level = 0;
  std::string previous;
  GetFieldValue(store, 1, r, K({1}), previous);
  while (w.WalkNext(0, level, r)) {
    std::string name;
    GetFieldValue(store, 1, r, K({1}), name);
    if (name < previous) return -1;
    previous = name;
    ++walked;
  }
  w.Close();
  return walked;
}

TEST(SortCrash, AKilledSortLeavesEveryRecordAndNoPartOfAnIndex) {
  TempDir dir;
  std::string definition = "[fields]\nName text\n\n[records]\nName\n";
  for (int i = 0; i < kRecords; ++i)
    definition += "N" + std::to_string(100000 + (i * 7919) % kRecords) + "\n";
  ASSERT_EQ(MakeDatabase(dir, definition).status, 0);
  {
    OpenFile file(dir.path());
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(AddSortEntry(file.over.store, 1,
                           {SortDirection::Ascending, FieldType::Text, K({1}), ""}),
              SortAddResult::Added);
  }
  // Each record is asked about once while read and once while placed. Until the run's
  // first commit the file is as it was; after it, unsorted.
  const struct {
    const char* when;
    int question;
    bool sorted;
  } cases[] = {
      {"reading", kRecords / 2, true},
      {"writing, before the first commit", kRecords + 500, true},
      {"writing, after five commits", kRecords + 5500, false},
      {"writing the last record", 2 * kRecords, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    {
      OpenFile file(dir.path());  // before: sorted by a whole index
      QuietProgress quiet;
      ASSERT_EQ(file.Sort(quiet), SortResult::Sorted);
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) SortUntilKilled(dir.path(), c.question);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    {
      OpenFile file(dir.path());
      ASSERT_TRUE(file.ok);
      Store& s = file.over.store;
      EXPECT_EQ(RecordKeys(s, 1).size(), static_cast<size_t>(kRecords));
      ASSERT_EQ(OpenSortedState(s, 1), c.sorted);
      EXPECT_EQ(WalkedInOrder(s), c.sorted ? kRecords : 0);
    }
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
  }
}

}  // namespace
}  // namespace cv::test
