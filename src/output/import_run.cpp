#include "output/import_run.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "output/database_import.h"
#include "output/export_fields.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Each commit syncs the file and its journal: a few hundred records a commit keep the syncs
// a small part of a long run (the pacer's second bounds what a crash can take back).
constexpr size_t kImportRecordsPerCommit = 500;

}  // namespace

std::vector<FieldKey> ImportTargetFields(const LayoutModel& layout) {
  std::vector<FieldKey> fields;
  for (const LayoutItem& item : layout.items)
    if (IsExportedItem(item) && !item.isLookup()) fields.push_back(item.field);
  return fields;
}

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

namespace {

void StoreValue(Store& store, int db, const RecordKey& record, const FieldKey& field,
                const ImportValue& value) {
  if (value.parts.empty()) return;
  if (value.grouped)
    PutFieldParts(store, db, record, field, value.parts);
  else
    PutFieldValue(store, db, record, field, value.parts[0]);
}

}  // namespace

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
  result.recordCount = recordCount;
  Store& store = world.store;
  const std::string countKey = KeyByte(cat::Settings) + KeyByte(settings::RecordCount);
  ImportRecord source;
  for (;;) {
    if (progress.CancelRequested()) {
      result.cancelled = true;
      break;
    }
    if (!reader.Next(source)) break;
    const RecordKey record = CreateRecord(store, world.db);
    progress.Advance(static_cast<int64_t>(result.read) + 1);
    for (size_t i = 0; i < source.fields.size() && i < targets.size(); ++i)
      StoreValue(store, world.db, record, targets[i], source.fields[i]);
    store.StorePut(world.db, countKey, EncodeRecordCount(++result.recordCount));
    world.links.DropResults();
    world.calculations.CalculateRecord(store, world.db, record);
    const bool valid = world.validation.CheckRecord(store, world.db, record, world.itemsSlot);
    AddRecordToIndexes(store, world.db, record);
    ++result.read;
    if (!valid) ++result.invalid;
    progress.RecordChecked(result.read, valid);
    if (pacer.RecordDone()) store.FlushStore();
  }
  store.FlushStore();
  return result;
}

}  // namespace cv
