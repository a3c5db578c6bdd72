// A whole export run over the three records of the export database: which records, in
// which order, Esc and resuming, a destination that cannot be made or written, and the
// own format as a new database file.
#include "output/export_run.h"

#include <gtest/gtest.h>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "output/export_database.h"
#include "platform/faultfs.h"
#include "store/page_format.h"
#include "support/e2e_process.h"
#include "support/record_reading.h"

namespace cv::test {
namespace {

// Counts what the run shows and cancels when the count reaches `cancelAt`.
class CountingProgress final : public WorkProgress {
 public:
  // The default of -1 is never reached, as the counts shown go up from 1, so such a run is not
  // cancelled.
  explicit CountingProgress(int64_t cancelAt = -1) : cancelAt_(cancelAt) {}
  void Advance(int64_t done) override { shown.push_back(done); }
  // The empty check comes first because back() on an empty vector is undefined, and the run may
  // ask before it has shown a count.
  bool CancelRequested() override { return !shown.empty() && shown.back() == cancelAt_; }
  std::vector<int64_t> shown;

 private:
  int64_t cancelAt_;
};

// The key of record n is a byte 1 followed by n itself, so this helper is for small numbers only.
std::string Rec(int n) { return std::string{'\x01', static_cast<char>(n)}; }

// The rows of records 1 to 3 in ASCII. An empty number leaves nothing between its commas (see Cy),
// while empty text, dates and times leave a pair of quotes.
const char kAnn[] = "\"Ann\",1234.50,\"7\",\"1/2/85\",\"\",\"9:30am\",\"\"\r\n";
const char kBob[] = "\"Bob\",-20.00,\"\",\"12/25/88\",\"\",\"\",\"\"\r\n";
const char kCy[] = "\"Cy\",,\"12\",\"\",\"\",\"13:45\",\"\"\r\n";

class ExportRunTest : public ExportDatabaseTest {
 protected:
  ExportRunTest() : all_(s(), s().OpenSubtree(1, KeyByte(cat::Records))) {}

  // A negative `set` stands for all records. `count` is what the job claims the set to hold and is
  // not checked against it here: the default 3 fits the whole database, a found set needs its own
  // count, and one test passes a wrong one on purpose.
  ExportJob Job(ExportType type, const std::string& name, int set = -1, uint32_t count = 3) {
    ExportJob job;
    job.type = type;
    job.fileName = name;
    job.layout = 2;
    job.browseSet = set < 0 ? all_.get() : set;
    job.allRecords = set < 0;
    job.setCount = count;
    return job;
  }
  // The world is built anew for each run, so a test may point order_ elsewhere between runs. `io`
  // replaces the fixture's file access for the export alone; the store stays on its own.
  ExportResult Run(const ExportJob& job, WorkProgress& progress, BlockIo* io = nullptr) {
    const ExportWorld world{s(), 1, io ? *io : w_.io, clock_, *order_, links_};
    return ExportRecords(world, job, progress);
  }
  ExportResult Run(const ExportJob& job) {
    CountingProgress quiet;
    return Run(job, quiet);
  }
  // A missing file is reported and gives an empty string, so a test that expects an empty file
  // still fails when there is none.
  std::string File(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(w_.fs.GetFile(path, bytes)) << path;
    return bytes;
  }
  // A found set (7) of the given records, open in a slot.
  int FoundSet(std::initializer_list<int> records) {
    s().StorePutEmpty(1, KeyByte(cat::FoundSet) + '\0');
    for (int n : records) s().StorePut(1, KeyByte(cat::FoundSet) + Rec(n), "");
    // The job carries just the slot number, so the fixture has to hold the slot open until the
    // runs of the test are over.
    found_ = std::make_unique<LentSlot>(s(), s().OpenSubtree(1, KeyByte(cat::FoundSet)));
    return found_->get();
  }

  Clock clock_{CalendarDate{2027, 1, 3}, std::nullopt};
  KeyOrder keyOrder_;
  SortOrder* order_ = &keyOrder_;
  NoLinks links_;
  LentSlot all_;
  std::unique_ptr<LentSlot> found_;
};

TEST_F(ExportRunTest, WritesTheBrowseSetInKeyOrderThroughTheOutputLayout) {
  CountingProgress progress;
  const ExportResult r = Run(Job(ExportType::Ascii, "/all.asc"), progress);
  EXPECT_EQ(r.end, ExportEnd::Completed);
  EXPECT_EQ(r.written, 3u);
  EXPECT_EQ(r.lastRecord, Rec(3));
  EXPECT_EQ(progress.shown, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(File("/all.asc"), std::string(kAnn) + kBob + kCy);
}

TEST_F(ExportRunTest, WritesTheFoundSetAndItsCount) {
  const int found = FoundSet({1, 3});
  ASSERT_EQ(Run(Job(ExportType::Ascii, "/found.asc", found, 2)).written, 2u);
  EXPECT_EQ(File("/found.asc"), std::string(kAnn) + kCy);
  Run(Job(ExportType::Dif, "/found.dif", found, 2));
  // The DIF writer gives no patch for the count after a run, so the 2 must be right when the
  // header is written. It comes from the job.
  EXPECT_NE(File("/found.dif").find("TUPLES\r\n0,2\r\n"), std::string::npos);
}

TEST_F(ExportRunTest, AnEmptySetGivesAHeaderAndATrailer) {
  const ExportResult r = Run(Job(ExportType::Dif, "/none.dif", FoundSet({}), 0));
  EXPECT_EQ(r.end, ExportEnd::Completed);
  EXPECT_EQ(r.written, 0u);
  const std::string dif = File("/none.dif");
  // The last 11 bytes are the whole trailer, 6 for "-1,0" and 5 for "EOD" with their line ends.
  // BOT opens each DIF record, so its absence shows that none was written.
  EXPECT_EQ(dif.substr(dif.size() - 11), "-1,0\r\nEOD\r\n");
  EXPECT_EQ(dif.find("BOT"), std::string::npos);
}

TEST_F(ExportRunTest, ResumeStartsAtTheRecordGivenWhenTheSetHoldsIt) {
  ExportJob job = Job(ExportType::Ascii, "/rest.asc");
  job.startAt = Rec(2);
  EXPECT_EQ(Run(job).written, 2u);
  EXPECT_EQ(File("/rest.asc"), std::string(kBob) + kCy);

  job = Job(ExportType::Ascii, "/outside.asc", FoundSet({1, 3}), 2);
  job.startAt = Rec(2);
  // Record 2 is not in the set of 1 and 3. The run does not move on to record 3 but writes
  // nothing, and as ASCII has no header the file is empty.
  EXPECT_EQ(Run(job).written, 0u);
  EXPECT_EQ(File("/outside.asc"), "");
}

TEST_F(ExportRunTest, EscStopsBeforeTheRecordInHandAndResumeWritesTheRest) {
  struct Case {
    ExportType type;
    size_t header;
  };
  // The dBASE III header is 32 bytes, 32 for each of the 7 fields and 2 at its end, 258 in all.
  // The DIF header is 16 + 18 + 17 + 15 = 66 bytes for its TABLE, VECTORS, TUPLES and DATA
  // entries, as long as both counts have one digit.
  for (const Case& c : {Case{ExportType::Ascii, 0}, Case{ExportType::DBase3, 32 * 7 + 34},
                        Case{ExportType::Dif, 66}}) {
    SCOPED_TRACE(InfoOf(c.type).menuWord);
    Run(Job(c.type, "/whole"));
    // The count 2 is shown before the question whether to stop, so record 2 is in hand but not yet
    // written. That is why one record is written while lastRecord already names the second.
    CountingProgress esc(2);
    const ExportResult stopped = Run(Job(c.type, "/stopped"), esc);
    EXPECT_EQ(stopped.end, ExportEnd::Cancelled);
    EXPECT_EQ(stopped.written, 1u);
    EXPECT_EQ(stopped.lastRecord, Rec(2));

    ExportJob resume = Job(c.type, "/resumed");
    // lastRecord of a cancelled run is the first record not written, so starting there neither
    // repeats nor skips one.
    resume.startAt = stopped.lastRecord;
    EXPECT_EQ(Run(resume).end, ExportEnd::Completed);
    // The stopped file has the header and the first record, without the trailer; the
    // resumed one the same header, the other two and the trailer.
    const std::string rest = File("/resumed");
    // The comparison takes in the header of the stopped file too, so its dBASE III count must
    // still be the 3 of the job although the file holds one record. The resumed file's own header
    // is cut off first.
    EXPECT_EQ(File("/stopped") + rest.substr(c.header), File("/whole"));
  }
}

// A sort order of the records in reverse key order.
class ReverseOrder final : public SortOrder {
 public:
  bool SortedStep(Store& store, int, int set, RecordStep step, const RecordKey& from,
                  RecordKey& out) override {
    // First and Next are turned round, which is what a forward run needs to go 3, 2, 1. Other
    // steps pass unchanged.
    const RecordStep reversed = step == RecordStep::First  ? RecordStep::Last
                                : step == RecordStep::Next ? RecordStep::Previous
                                                           : step;
    return KeyOrderStep(store, set, reversed, from, out);
  }
  bool RemoveFromSortedIndex(Store&, int, int, const RecordKey&, RecordKey&) override {
    return false;
  }
};

TEST_F(ExportRunTest, SortedRecordsComeInSortOrder) {
  ReverseOrder reverse;
  // `reverse` lives as long as the test body, so the pointer holds for both runs below.
  order_ = &reverse;
  ExportJob job = Job(ExportType::Ascii, "/sorted.asc");
  job.sorted = true;
  Run(job);
  EXPECT_EQ(File("/sorted.asc"), std::string(kCy) + kBob + kAnn);
  job.fileName = "/resumed.asc";
  // Resuming follows the sort order, not the keys: from record 2 the run goes on to 1, and record
  // 3, which sorts before it, is left out.
  job.startAt = Rec(2);
  Run(job);
  EXPECT_EQ(File("/resumed.asc"), std::string(kBob) + kAnn);
}

TEST_F(ExportRunTest, TheDBaseCountIsTheNumberOfRecordsWritten) {
  // The job claims 70000 records but the set holds 3, so the 3 can only come from the count
  // written again at the end of the run. dBASE III keeps it in four bytes from offset 4, dBASE II
  // in two from offset 1, low byte first.
  Run(Job(ExportType::DBase3, "/stale.dbf", -1, 70000));
  EXPECT_EQ(Hex(File("/stale.dbf").substr(4, 4)), "03 00 00 00");
  Run(Job(ExportType::DBase2, "/stale2.dbf", -1, 70000));
  EXPECT_EQ(Hex(File("/stale2.dbf").substr(1, 2)), "03 00");
}

TEST_F(ExportRunTest, ADestinationThatCannotBeMadeOrWrittenLeavesNoFile) {
  EXPECT_EQ(Run(Job(ExportType::Ascii, "/no/such/dir/x.asc")).end, ExportEnd::CreateFailed);
  EXPECT_EQ(Run(Job(ExportType::Corvanta, "/no/such/dir/x.cor")).end, ExportEnd::CreateFailed);
  // The open database is never a destination: creating it would empty the file in use.
  // Nor is a lookup file open beside it.
  w_.fs.PutFile("/other.db", w_.Disk("/app.db"));
  ASSERT_TRUE(s().OpenStoreFile(2, "/other.db"));
  // One snapshot serves both names, since other.db was made from the bytes of app.db.
  const std::string before = w_.Disk("/app.db");
  for (ExportType type : {ExportType::Ascii, ExportType::Corvanta}) {
    for (const char* name : {"/app.db", "/other.db"}) {
      EXPECT_EQ(Run(Job(type, name)).end, ExportEnd::CreateFailed) << name;
      EXPECT_EQ(w_.Disk(name), before) << name;
    }
  }
  s().CloseStoreFile(2);

  // A full disk, and a device failure whose critical-error prompt the user cancels: the
  // write fails (the prompt is asked with the failing mode on) and the file goes.
  struct Cancelling final : CriticalErrorHandler {
    bool Retry(int, CriticalFlags& flags) override {
      EXPECT_TRUE(flags.failCriticalErrors);
      flags.criticalCancelled = true;
      return false;
    }
  };
  for (IoStatus failure : {IoStatus::NoSpace, IoStatus::IoError}) {
    SCOPED_TRACE(static_cast<int>(failure));
    FaultFileSystem faulty(w_.fs);
    CriticalFlags flags;
    Cancelling handler;
    BlockIo io(faulty, flags, handler);
    // Every write from the first on fails, so the export cannot get its header out by trying
    // again.
    faulty.FailWrite(1, FaultFileSystem::kForever, failure);
    CountingProgress progress;
    const ExportResult r = Run(Job(ExportType::DBase3, "/full.dbf"), progress, &io);
    EXPECT_EQ(r.end, ExportEnd::WriteFailed);
    // Looked up in the file system beneath the faulty one, which shows that the file is really
    // gone.
    EXPECT_EQ(w_.fs.Kind("/full.dbf"), EntryKind::None);
    EXPECT_FALSE(flags.failCriticalErrors);  // as it was before the run
  }
}

TEST_F(ExportRunTest, TheOwnFormatIsADatabaseOfTheExportedFields) {
  // The lambda uses EXPECT because ASSERT cannot return from a function with a result.
  const FieldKey notes = [&] {
    FieldKey k;
    EXPECT_TRUE(FindFieldByName(s(), 1, "Notes", k));
    return k;
  }();
  PutFieldParts(s(), 1, Rec(3), notes, {"one ", "two"});
  // Stored so that the check further down means something: the new file must not take over the
  // destination "out.cor" from layout 2.
  WriteExportSettings(s(), 1, 2, {ExportType::Corvanta, "out.cor"});
  ASSERT_EQ(Run(Job(ExportType::Corvanta, "/out.cor", FoundSet({1, 3}), 2)).end,
            ExportEnd::Completed);

  EXPECT_TRUE(ChecksClean(w_.fs, "/out.cor"));
  EXPECT_EQ(FieldValuesInFile(w_.fs, "/out.cor", FieldKey("\x01\x01", 2)),
            (std::vector<std::string>{"Ann", "Cy"}));
  EXPECT_EQ(FieldValuesInFile(w_.fs, "/out.cor", notes),
            (std::vector<std::string>{"", "one two"}));
  ASSERT_TRUE(s().OpenStoreFile(2, "/out.cor"));
  EXPECT_EQ(StoredRecordCount(s(), 2), 2u);
  // The records are numbered anew in the new file: 1 and 3 of the source become 1 and 2. The Notes
  // given to record 3 above are therefore looked for under record 2.
  EXPECT_EQ(RecordKeys(s(), 2), (std::vector<std::string>{Rec(1), Rec(2)}));
  EXPECT_TRUE(StoreHasGroup(s(), 2, RecordPath(Rec(2)) + notes));  // parts stay parts
  EXPECT_EQ(StoredLayoutChoice(s(), 2, settings::BrowseLayout), 2);
  EXPECT_EQ(StoredLayoutChoice(s(), 2, settings::OutputLayout), 2);
  EXPECT_EQ(ListLayouts(s(), 2), (std::vector<LayoutId>{1, 2}));
  EXPECT_EQ(ReadExportSettings(s(), 2, 2).destination, "");
  EXPECT_EQ(ReadFieldDefinitions(s(), 2).size(), 7u);
  s().CloseStoreFile(2);
}

}  // namespace
}  // namespace cv::test
