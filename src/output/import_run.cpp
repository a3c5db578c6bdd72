#include "output/import_run.h"

#include <algorithm>

#include "database/catalogue.h"
#include "database/index_batch.h"
#include "database/record_index.h"
#include "output/database_import.h"
#include "output/export_fields.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Each commit syncs the file and its journal and journals every page changed since the last
// one; a batch's index terms change pages all over the indexes, so the run commits once a
// second (what a crash can take back), and the count bounds the batch kept in memory.
constexpr size_t kImportRecordsPerCommit = 50000;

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

// Store order of two field keys (one-component keys: their bytes after the length byte).
bool FieldOrder(const FieldKey& a, const FieldKey& b) {
  return std::string_view(a).substr(1) < std::string_view(b).substr(1);
}

// The record's values in key order through the database slot, right after the record's
// group was put there (each put goes in after the one before it, without a search): the
// first source fields under the target fields, a later target of the same field replacing
// an earlier one.
void StoreValues(Store& store, int db, const RecordKey& record,
                 const std::vector<FieldKey>& targets, const ImportRecord& source) {
  std::vector<size_t> order;
  for (size_t i = 0; i < source.fields.size() && i < targets.size(); ++i)
    if (!source.fields[i].parts.empty()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return FieldOrder(targets[a], targets[b]); });
  for (size_t i : order) {
    const ImportValue& value = source.fields[i];
    if (value.grouped)
      PutFieldParts(store, db, record, targets[i], value.parts);
    else
      PutFieldValue(store, db, record, targets[i], value.parts[0]);
  }
}

// What the run has written since its last commit point and the file still lacks: the index
// terms of the records imported and the count of them.
class PendingRecords {
 public:
  PendingRecords(Store& store, int db)
      : store_(store),
        db_(db),
        batch_(store, db),
        countKey_(KeyByte(cat::Settings) + KeyByte(settings::RecordCount)) {}
  void Add(const RecordKey& record, uint32_t recordCount) {
    batch_.Add(record);
    recordCount_ = recordCount;
    dirty_ = true;
  }
  void Write() {
    if (!dirty_) return;
    dirty_ = false;
    batch_.Write();
    store_.StorePut(db_, countKey_, EncodeRecordCount(recordCount_));
  }

 private:
  Store& store_;
  int db_;
  IndexBatch batch_;
  const std::string countKey_;
  uint32_t recordCount_ = 0;
  bool dirty_ = false;
};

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
  const auto calculations = world.calculations.StartRecordCalculations(store, world.db);
  const auto checks = world.validation.StartRecordChecks(store, world.db, world.itemsSlot);
  // Work that reads other records sees each record indexed and counted before the next one.
  const bool writeEach = calculations->readsOtherRecords() || checks->readsIndexes();
  PendingRecords pending(store, world.db);
  ImportRecord source;
  try {
    for (;;) {
      if (progress.CancelRequested()) {
        result.cancelled = true;
        break;
      }
      if (!reader.Next(source)) break;
      const RecordKey record = CreateRecord(store, world.db);
      progress.Advance(static_cast<int64_t>(result.read) + 1);
      StoreValues(store, world.db, record, targets, source);
      world.links.DropResults();
      calculations->Calculate(store, world.db, record);
      const bool valid = checks->Check(store, world.db, record);
      pending.Add(record, ++result.recordCount);
      if (writeEach) pending.Write();
      ++result.read;
      if (!valid) ++result.invalid;
      progress.RecordChecked(result.read, valid);
      if (pacer.RecordDone()) {
        pending.Write();
        store.FlushStore();
      }
    }
  } catch (...) {
    // A report that unwinds (the batch tools' store events) may still be followed by a
    // commit when the file is closed: the records stored so far go with their indexes.
    try {
      pending.Write();
    } catch (...) {
    }
    throw;
  }
  pending.Write();
  store.FlushStore();
  return result;
}

}  // namespace cv
