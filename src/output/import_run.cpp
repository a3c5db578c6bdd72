#include "output/import_run.h"

#include <optional>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "output/database_import.h"
#include "output/import_bulk.h"
#include "output/import_formats.h"
#include "output/import_writer.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Each commit syncs the file and its journal and journals every page changed since the last
// one; a batch's index terms change pages all over the indexes, so the run commits once a
// second (what a crash can take back), and the count bounds the batch kept in memory.
constexpr size_t kImportRecordsPerCommit = 50000;

}  // namespace

ImportSource::~ImportSource() { Close(); }

void ImportSource::Close() {
  reader_.reset();
  bytes_.reset();
  input_.reset();
  if (file_.isOpen()) io_.CloseBlockFile(file_);
  if (sourceDb_ >= 0) {
    store_.CloseStoreFile(sourceDb_);
    store_.FreeSlot(sourceDb_);
    sourceDb_ = -1;
  }
}

ImportOpenFailure ImportSource::Open(ExportType type, const std::string& name,
                                     size_t fieldLimit) {
  Close();
  fileError_ = FileError::None;
  if (type == ExportType::Corvanta) {
    sourceDb_ = store_.AllocSlot();
    if (!OpenDatabase(store_, sourceDb_, name, false)) {
      fileError_ = store_.fileError();
      Close();
      return ImportOpenFailure::Database;
    }
    reader_ = MakeDatabaseReader(store_, sourceDb_, fieldLimit);
    return ImportOpenFailure::None;
  }
  if (!io_.OpenBlockFile(file_, name, false)) return ImportOpenFailure::NotFound;
  input_ = std::make_unique<BlockFileInput>(io_, file_);
  bytes_ = std::make_unique<ImportBytes>(*input_);
  reader_ = MakeImportReader(type, *bytes_, fieldLimit);
  if (!reader_) {
    Close();
    return ImportOpenFailure::NotValid;
  }
  return ImportOpenFailure::None;
}

ImportResult ImportRecords(const ImportWorld& world, ImportReader& reader,
                           const std::vector<FieldKey>& targets, uint32_t recordCount,
                           ImportProgress& progress) {
  CommitPacer pacer(kImportRecordsPerCommit);
  return ImportRecords(world, reader, targets, recordCount, progress, pacer);
}

namespace {

// The records of the source read, calculated, checked and finished through `writer`, which
// is told after each record (Paced) and at the end (Done); a report that unwinds has the
// records so far written first (WriteSoFar).
template <class Writer>
ImportResult ReadRecords(const ImportWorld& world, ImportReader& reader,
                         const std::vector<FieldKey>& targets, ImportProgress& progress,
                         RecordCalculator& calculations, RecordChecks& checks, Writer& writer) {
  ImportResult result;
  ImportRecord source;
  try {
    for (;;) {
      if (progress.CancelRequested()) {
        result.cancelled = true;
        break;
      }
      if (!reader.Next(source)) break;
      const RecordKey record = writer.Create(targets, source);
      progress.Advance(static_cast<int64_t>(result.read) + 1);
      world.links.DropResults();
      bool valid = true;
      if (writer.stored()) {
        calculations.Calculate(writer.store(), writer.db(), record);
        valid = checks.Check(writer.store(), writer.db(), record);
      }
      writer.Finish(record, calculations.changesValues());
      ++result.read;
      if (!valid) ++result.invalid;
      progress.RecordChecked(result.read, valid);
      writer.Paced();
    }
  } catch (...) {
    // A report that unwinds (the batch tools' store events) may still be followed by a
    // commit when the file is closed: the records read so far go with their indexes.
    try {
      writer.WriteSoFar();
    } catch (...) {
    }
    throw;
  }
  writer.Done();
  result.recordCount = writer.recordCount();
  return result;
}

// The record-by-record writer: commits as the pacer says.
class PacedWriter {
 public:
  PacedWriter(const ImportWorld& world, uint32_t recordCount, CommitPacer& pacer,
              bool writeEach)
      : store_(world.store),
        db_(world.db),
        writer_(world.store, world.db, recordCount),
        pacer_(pacer),
        writeEach_(writeEach) {}
  RecordKey Create(const std::vector<FieldKey>& targets, const ImportRecord& source) {
    return writer_.Create(targets, source);
  }
  bool stored() const { return true; }
  Store& store() { return store_; }
  int db() const { return db_; }
  void Finish(const RecordKey& record, bool calculated) {
    writer_.Finish(record, calculated);
    // Work that reads other records sees each record indexed and counted before the next.
    if (writeEach_) writer_.Write();
  }
  void Paced() {
    if (pacer_.RecordDone() || writer_.full()) Done();
  }
  void Done() {
    writer_.Write();
    store_.FlushStore();
  }
  void WriteSoFar() { writer_.Write(); }
  uint32_t recordCount() const { return writer_.recordCount(); }

 private:
  Store& store_;
  int db_;
  ImportWriter writer_;
  CommitPacer& pacer_;
  bool writeEach_;
};

// The writer of a run into a file without records: the whole run at the end. A run whose
// values reach `maxBytes` writes what it has then and goes on commit by commit, so that the
// memory it takes stays bounded.
class AtOnceWriter {
 public:
  AtOnceWriter(const ImportWorld& world, bool staged, size_t maxBytes)
      : world_(world),
        staged_(staged),
        maxBytes_(maxBytes),
        pacer_(kImportRecordsPerCommit),
        atOnce_(std::in_place, world.store, world.db, world.io, staged) {}
  RecordKey Create(const std::vector<FieldKey>& targets, const ImportRecord& source) {
    return atOnce_ ? atOnce_->Create(targets, source) : paced_->Create(targets, source);
  }
  bool stored() const { return staged_ || paced_; }
  Store& store() { return atOnce_ ? atOnce_->recordStore() : world_.store; }
  int db() const { return atOnce_ ? atOnce_->recordDb() : world_.db; }
  void Finish(const RecordKey& record, bool calculated) {
    if (atOnce_)
      atOnce_->Finish(record, calculated);
    else
      paced_->Finish(record, calculated);
  }
  void Paced() {
    if (paced_) {
      paced_->Paced();
    } else if (atOnce_->valueBytes() >= maxBytes_) {
      atOnce_->Write();
      paced_.emplace(world_, atOnce_->recordCount(), pacer_, false);
      atOnce_.reset();
    }
  }
  void Done() { WriteSoFar(); }
  void WriteSoFar() {
    if (atOnce_)
      atOnce_->Write();
    else
      paced_->Done();
  }
  uint32_t recordCount() const {
    return atOnce_ ? atOnce_->recordCount() : paced_->recordCount();
  }

 private:
  const ImportWorld& world_;
  bool staged_;
  size_t maxBytes_;
  CommitPacer pacer_;
  std::optional<BulkImportWriter> atOnce_;
  std::optional<PacedWriter> paced_;
};

}  // namespace

ImportResult ImportRecords(const ImportWorld& world, ImportReader& reader,
                           const std::vector<FieldKey>& targets, uint32_t recordCount,
                           ImportProgress& progress, CommitPacer& pacer) {
  Store& store = world.store;
  const auto calculations = world.calculations.StartRecordCalculations(store, world.db);
  const auto checks = world.validation.StartRecordChecks(store, world.db, world.itemsSlot);
  const bool writeEach = calculations->readsOtherRecords() || checks->readsIndexes();
  PacedWriter writer(world, recordCount, pacer, writeEach);
  return ReadRecords(world, reader, targets, progress, *calculations, *checks, writer);
}

ImportResult ImportRecordsAtOnce(const ImportWorld& world, ImportReader& reader,
                                 const std::vector<FieldKey>& targets, uint32_t recordCount,
                                 ImportProgress& progress, size_t maxBytes) {
  Store& store = world.store;
  const auto calculations = world.calculations.StartRecordCalculations(store, world.db);
  const auto checks = world.validation.StartRecordChecks(store, world.db, world.itemsSlot);
  if (recordCount != 0 || calculations->readsOtherRecords() || checks->readsIndexes() ||
      !BulkImportFits(store, world.db, world.io.fs()))
    return ImportRecords(world, reader, targets, recordCount, progress);
  AtOnceWriter writer(world, calculations->changesValues() || checks->checksValues(), maxBytes);
  return ReadRecords(world, reader, targets, progress, *calculations, *checks, writer);
}

}  // namespace cv
