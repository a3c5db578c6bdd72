#include "output/import_run.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "output/database_import.h"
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

ImportResult ImportRecords(const ImportWorld& world, ImportReader& reader,
                           const std::vector<FieldKey>& targets, uint32_t recordCount,
                           ImportProgress& progress, CommitPacer& pacer) {
  ImportResult result;
  Store& store = world.store;
  const auto calculations = world.calculations.StartRecordCalculations(store, world.db);
  const auto checks = world.validation.StartRecordChecks(store, world.db, world.itemsSlot);
  // Work that reads other records sees each record indexed and counted before the next one.
  const bool writeEach = calculations->readsOtherRecords() || checks->readsIndexes();
  ImportWriter writer(store, world.db, recordCount);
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
      calculations->Calculate(store, world.db, record);
      const bool valid = checks->Check(store, world.db, record);
      writer.Finish(record, calculations->changesValues());
      if (writeEach) writer.Write();
      ++result.read;
      if (!valid) ++result.invalid;
      progress.RecordChecked(result.read, valid);
      if (pacer.RecordDone() || writer.full()) {
        writer.Write();
        store.FlushStore();
      }
    }
  } catch (...) {
    // A report that unwinds (the batch tools' store events) may still be followed by a
    // commit when the file is closed: the records stored so far go with their indexes.
    try {
      writer.Write();
    } catch (...) {
    }
    throw;
  }
  writer.Write();
  store.FlushStore();
  result.recordCount = writer.recordCount();
  return result;
}

}  // namespace cv
