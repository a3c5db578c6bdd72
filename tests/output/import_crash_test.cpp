// An import of 20,000 records killed with SIGKILL before its first commit, after some and
// at its last record: the file checks clean (structure and data: every record indexed,
// the count right) and holds the first records of the source, a whole number of commits.
// A run written at once into the empty file leaves it empty until its end; a power cut at
// any call of such a run leaves the file as it was or with the whole run; a run beside
// which no new file can be made goes commit by commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "database/catalogue.h"
#include "database/formula_calculations.h"
#include "database/record_validation.h"
#include "definition/definition_builder.h"
#include "output/import_run.h"
#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "platform/posixfs.h"
#include "store/page_format.h"
#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/record_reading.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

constexpr int kRecords = 20000;
constexpr size_t kRecordsPerCommit = 1000;

// Kills its own process when asked the n-th time whether to stop (once a record).
class KillAt final : public ImportProgress {
 public:
  explicit KillAt(int n) : n_(n) {}
  void Advance(int64_t) override {}
  bool CancelRequested() override {
    if (++asked_ == n_) ::raise(SIGKILL);
    return false;
  }
  void RecordChecked(uint32_t, bool) override {}

 private:
  int n_;
  int asked_ = 0;
};

[[noreturn]] void ImportUntilKilled(const std::string& dir, int question, bool atOnce) {
  PosixFileSystem fs(dir);
  StoreOver over(fs);
  if (!OpenDatabase(over.store, 1, "app.db")) _exit(2);
  NoLinks links;
  FormulaCalculations calculations(links);
  RecordValidation validation;
  const int items = over.store.OpenSubtree(1, LayoutItemsPath(1));
  ImportSource source(over.store, over.io);
  if (source.Open(ExportType::Ascii, "in.asc", 2) != ImportOpenFailure::None) _exit(3);
  KillAt kill(question);
  CommitPacer pacer(kRecordsPerCommit, std::chrono::hours(1));
  const ImportWorld world{over.store, 1, over.io, calculations, validation, links, items};
  const std::vector<FieldKey> targets = {"\x01\x01", "\x01\x02"};
  if (atOnce)
    ImportRecordsAtOnce(world, source.reader(), targets, 0, kill);
  else
    ImportRecords(world, source.reader(), targets, 0, kill, pacer);
  _exit(0);
}

TEST(ImportCrash, AKilledImportLeavesWholeIndexedRecordsOfACommit) {
  const struct {
    const char* when;
    int question;
    size_t records;
    bool atOnce = false;  // the whole run written at its end: nothing of it before
  } cases[] = {
      {"before the first commit", 500, 0},
      {"after five commits", 5500, 5000},
      {"at the last record", kRecords, kRecords - kRecordsPerCommit},
      {"at once, in the middle", 5500, 0, true},
      {"at once, after the last record", kRecords + 1, 0, true},
  };
  std::string csv;
  for (int i = 0; i < kRecords; ++i)
    csv += "\"N" + std::to_string(i) + "\"," + std::to_string(i) + "\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    TempDir dir;
    ASSERT_EQ(MakeDatabase(dir,
                           "[fields]\nName text\nAmount number\n\n[layout 1]\n"
                           "field 1,1 Name width=10\nfield 2,1 Amount width=8\n")
                  .status,
              0);
    dir.WriteFile("in.asc", csv);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ImportUntilKilled(dir.path(), c.question, c.atOnce);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    PosixFileSystem fs(dir.path());
    StoreOver over(fs);
    ASSERT_TRUE(OpenDatabase(over.store, 1, "app.db"));
    const std::vector<std::string> records = RecordKeys(over.store, 1);
    EXPECT_EQ(records.size(), c.records);
    if (c.records > 0) {
      EXPECT_EQ(StoredRecordCount(over.store, 1), c.records);
    }
    for (size_t i = 0; i < records.size(); i += 999) {
      std::string name;
      EXPECT_TRUE(GetFieldValue(over.store, 1, records[i], "\x01\x01", name));
      EXPECT_EQ(name, "N" + std::to_string(i));
    }
    over.store.CloseStoreFile(1);  // rolled back to its last commit when opened
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
  }
}

class Quiet final : public ImportProgress {
 public:
  void Advance(int64_t) override {}
  bool CancelRequested() override { return false; }
  void RecordChecked(uint32_t, bool) override {}
};

// app.db of two fields, Name and Amount, in memory, and in.asc holding `rows`.
void MakeFiles(MemoryFileSystem& mem, const std::string& rows) {
  std::string error;
  ASSERT_TRUE(BuildDatabaseFile(ParsedDefinition("[fields]\nName text\nAmount number\n\n"
                                                 "[layout 1]\nfield 1,1 Name width=10\n"
                                                 "field 2,1 Amount width=8\n"),
                                mem, "/app.db", error))
      << error;
  mem.PutFile("/in.asc", rows);
}

// Imports in.asc into app.db at once through `faults`, once `arm` has set the fault; the
// file is closed afterwards while the power is on.
void ImportAtOnceThrough(FaultFileSystem& faults, const std::function<void()>& arm) {
  StoreOver over(faults);
  ASSERT_TRUE(OpenDatabase(over.store, 1, "/app.db"));
  NoLinks links;
  NoCalculations calculations;
  RecordValidation validation;
  const int items = over.store.OpenSubtree(1, LayoutItemsPath(1));
  ImportSource source(over.store, over.io);
  ASSERT_EQ(source.Open(ExportType::Ascii, "/in.asc", 2), ImportOpenFailure::None);
  Quiet quiet;
  arm();
  try {
    ImportRecordsAtOnce({over.store, 1, over.io, calculations, validation, links, items},
                        source.reader(), {"\x01\x01", "\x01\x02"}, 0, quiet);
  } catch (const StoreFault&) {
    // Damage reported (reads failing after the power went): the program stops.
  }
  if (faults.powerOff()) return;
  source.Close();
  over.store.CloseSlot(items);
  over.store.CloseStoreFile(1);
}

// The records of app.db as the next program finds them; the file checks clean.
size_t RecordsAfter(MemoryFileSystem& mem) {
  StoreOver after(mem);
  EXPECT_TRUE(OpenDatabase(after.store, 1, "/app.db"));
  const size_t records = RecordKeys(after.store, 1).size();
  after.store.CloseStoreFile(1);
  EXPECT_TRUE(ChecksClean(mem, "/app.db"));
  return records;
}

TEST(ImportCrash, APowerCutAtAnyCallOfARunAtOnceLeavesTheFileEmptyOrWhole) {
  constexpr size_t kRun = 300;  // a few pages of records and index terms
  std::string csv;
  for (size_t i = 0; i < kRun; ++i)
    csv += "\"N" + std::to_string(i) + " shared\"," + std::to_string(i) + "\r\n";
  size_t whole = 0;
  for (uint64_t n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    MemoryFileSystem mem;
    MakeFiles(mem, csv);
    FaultFileSystem faults(mem);
    ImportAtOnceThrough(faults, [&] { faults.CutPowerAtCall(n); });
    if (!faults.powerOff()) break;  // the run ended before call n
    faults.PowerOn();
    const size_t records = RecordsAfter(mem);
    EXPECT_TRUE(records == 0 || records == kRun) << records;
    if (records == kRun) ++whole;
  }
  EXPECT_GT(whole, 0u);  // the cuts after the rename
}

TEST(ImportCrash, ARunAtOnceBesideWhichNoFileCanBeMadeGoesCommitByCommit) {
  MemoryFileSystem mem;
  MakeFiles(mem, "Ann,1\r\nBo,2\r\nCy,3\r\n");
  FaultFileSystem faults(mem);
  ImportAtOnceThrough(faults, [&] { faults.FailOpen(); });  // FILE.part cannot be made
  EXPECT_EQ(RecordsAfter(mem), 3u);
  EXPECT_EQ(mem.Kind("/app.db.part"), EntryKind::None);
}

}  // namespace
}  // namespace cv::test
