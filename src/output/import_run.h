// One import run: the records of a file of one of the seven types added to the open
// database, their fields matched by position to the target fields of the current layout.
// No screen: the caller has entered the source's directory, runs the source-file prompt
// when the source does not open, shows progress and learns of Esc through the
// ImportProgress.
//
// Target fields (ImportTargetFields, output/import_targets.h): the field items of the layout
// on their first line of the exported types that are not lookup items, in item order.
// Calculation fields take a position; what is imported into them is replaced when the
// record is calculated.
//
// Each record: a new identifier, the values of the first source fields stored under the
// target fields (one entry, or a parts group), the lookup results dropped, the record
// calculated, checked (every rule of the layout's fields; a failure marks it and counts it
// invalid), added to the field indexes and counted in RecordCount (2)(4). The keyboard is
// asked before each record; a cancelled run keeps the records imported so far.
//
// The index terms and the count are written for a batch of records at a time, before each
// commit, with the terms in key order (database/index_batch.h); for each record at once when
// a rule (Unique) or a calculation (a lookup) may read other records. The definitions and
// the layout are read once for the run.
//
// Commits: each second or every 50,000 records (CommitPacer), when the batch's index terms
// reach ImportWriter::kMaxTermsPerWrite, and at the end. The
// file then holds, after a crash at any point, the records of the last commit: each whole,
// counted, calculated, checked and indexed.
//
// REQUIRES: `db` is a database's top level and `itemsSlot` stands on the items of its
// current layout.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/calculations.h"
#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/links.h"
#include "database/validation.h"
#include "database/work_progress.h"
#include "output/export_settings.h"
#include "output/import_input.h"
#include "output/import_reader.h"
#include "output/import_targets.h"
#include "store/block_file.h"
#include "store/file_error.h"
#include "store/journal.h"
#include "store/store.h"

namespace cv {

// What a run uses.
struct ImportWorld {
  Store& store;
  int db;
  BlockIo& io;
  Calculations& calculations;
  Validation& validation;
  Links& links;
  int itemsSlot;
};

// Progress of a run: Advance with the running count once a record is begun, then
// RecordChecked once it is complete.
class ImportProgress : public WorkProgress {
 public:
  virtual void RecordChecked(uint32_t count, bool valid) = 0;
};

enum class ImportOpenFailure : uint8_t {
  None,
  NotFound,  // the file could not be opened
  NotValid,  // its header is not one of the type
  Database,  // a source database did not open: fileError says why
};

// The file records are read from while a run lasts; closed when it goes.
class ImportSource {
 public:
  ImportSource(Store& store, BlockIo& io) : store_(store), io_(io) {}
  ~ImportSource();
  ImportSource(const ImportSource&) = delete;
  ImportSource& operator=(const ImportSource&) = delete;

  // Opens `name` (relative to the current directory) as a file of `type`, keeping the
  // first `fieldLimit` fields of its records. Closes what was open before.
  ImportOpenFailure Open(ExportType type, const std::string& name, size_t fieldLimit);
  FileError fileError() const { return fileError_; }
  // REQUIRES: Open succeeded.
  ImportReader& reader() { return *reader_; }
  void Close();

 private:
  Store& store_;
  BlockIo& io_;
  BlockFile file_;
  std::unique_ptr<ImportInput> input_;
  std::unique_ptr<ImportBytes> bytes_;
  std::unique_ptr<ImportReader> reader_;
  int sourceDb_ = -1;
  FileError fileError_ = FileError::None;
};

struct ImportResult {
  uint32_t read = 0;     // records imported
  uint32_t invalid = 0;  // of them, records that broke a rule
  bool cancelled = false;
  uint32_t recordCount = 0;  // RecordCount after the run
};

// Reads every record of the source into the database. `recordCount` is RecordCount before
// the run. The first form commits as a default CommitPacer says.
ImportResult ImportRecords(const ImportWorld& world, ImportReader& reader,
                           const std::vector<FieldKey>& targets, uint32_t recordCount,
                           ImportProgress& progress);
ImportResult ImportRecords(const ImportWorld& world, ImportReader& reader,
                           const std::vector<FieldKey>& targets, uint32_t recordCount,
                           ImportProgress& progress, CommitPacer& pacer);

// The same, with the whole run written at its end instead of commit by commit when the file
// holds no records, none are counted, and neither a calculation nor a check reads other
// records or the indexes (output/import_bulk.h): the records with their indexes go into a
// new file that takes the file's place, and every slot on the file is opened again on its
// group (store/file_swap.h). Until then the file holds no record of the run. A run whose
// values reach `maxBytes` (by default half the 32 MiB a file holds at most, which they and
// their indexes would about fill) writes the records read so far that way and goes on
// commit by commit, so that its memory stays bounded. Otherwise as the first form.
inline constexpr size_t kImportAtOnceBytes = size_t{16} << 20;
ImportResult ImportRecordsAtOnce(const ImportWorld& world, ImportReader& reader,
                                 const std::vector<FieldKey>& targets, uint32_t recordCount,
                                 ImportProgress& progress,
                                 size_t maxBytes = kImportAtOnceBytes);

}  // namespace cv
