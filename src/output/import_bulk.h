// How an import into a file that holds no records writes them: not into the file, but all
// at once at the end of the run, into a new file written bottom-up (store/bulk_load.h)
// that then takes the file's place (store/file_swap.h).
//
// The file is committed and copied into a store in memory when the run starts, and the
// run's other work goes to the copy: the counter and RecordCount, and, when a record has to
// be calculated or checked, the record itself while that is done and the marks of its
// broken rules (each calculation and check works on the copy, which holds the same
// definitions). Every record is then kept in memory only (its group as the calculations
// left it, read back), with its index terms. At the end the copy's tree is written to the new
// file with the records kept in memory put into (5) and each field's index terms into
// (1)(field), built a field a thread: the same tree that adding the records one by one gives,
// in fewer pages.
//
// Until the new file is in place the file holds what it held before the run: a crash, or
// a failure to write the new file (reported as a commit that failed), leaves it without
// the run's records.
//
// REQUIRES: `db` is a database's top level, open for writing, whose (5) and field indexes
// are empty (BulkImportFits); no other work changes the file while the writer lives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "output/import_reader.h"
#include "store/block_file.h"
#include "store/store.h"

namespace cv {

// True when the file of `db` may be imported into by a BulkImportWriter: it holds no records
// and its field indexes no terms, it is open for writing, and a file can be made beside it
// on `fs` (tried: a directory that takes no new file leaves the run to its commits).
bool BulkImportFits(Store& store, int db, FileSystem& fs);

class BulkImportWriter {
 public:
  // `staged`: each record is put into the copy, to be calculated or checked there.
  BulkImportWriter(Store& store, int db, BlockIo& io, bool staged);
  ~BulkImportWriter();
  BulkImportWriter(const BulkImportWriter&) = delete;
  BulkImportWriter& operator=(const BulkImportWriter&) = delete;

  // Where the records are calculated and checked (the copy). REQUIRES: staged.
  Store& recordStore();
  int recordDb() const;

  // A new record holding the first source values under the target fields; returns its key.
  RecordKey Create(const std::vector<FieldKey>& targets, const ImportRecord& source);
  // The record is complete. `calculated`: its values may differ from those Create stored,
  // and are read back.
  void Finish(const RecordKey& record, bool calculated);
  // The records finished; after Write, those the file holds.
  uint32_t recordCount() const;
  // The bytes of the values kept in memory.
  size_t valueBytes() const;
  // Writes the new file with the records finished so far and puts it in place of the
  // file (nothing when there are none). A failure is reported as a commit that failed,
  // which may ask to try again. Later calls do nothing.
  void Write();

  class Run;

 private:
  std::unique_ptr<Run> run_;
};

}  // namespace cv
