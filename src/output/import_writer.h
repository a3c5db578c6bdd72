// How an import run writes its records. Each new record's group and its values go in through
// a slot of their own, in key order: the records come at the end of (5), so each put lands
// right after the one before it, without a search. The index terms
// (database/index_batch.h) and RecordCount (2)(4) of the records finished since the last
// Write wait for Write, which the run calls before each commit (and after each record
// when other work reads the indexes), so that every commit holds whole, indexed and counted
// records and the same tree as adding them one by one.
//
// REQUIRES: `db` is a database's top level, no other work creates records while the writer
// lives, and the source values fit (ImportValue: parts of at most 255 characters).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "database/field_definitions.h"
#include "database/index_batch.h"
#include "database/record_index.h"
#include "output/import_reader.h"
#include "store/store.h"

namespace cv {

// One value a record is given: its field, the source value and that value's parts joined.
struct ImportedValue {
  const FieldKey* field;
  const ImportValue* value;
  std::string joined;
};
// The values a new record holds after storing the first source values under the target
// fields one after the other: in the store order of the fields, a later target of the same
// field replacing an earlier one, empty values left out.
std::vector<ImportedValue> ImportedValues(const std::vector<FieldKey>& targets,
                                          const ImportRecord& source);

class ImportWriter {
 public:
  // `recordCount` is RecordCount before the run.
  ImportWriter(Store& store, int db, uint32_t recordCount);

  // A new record holding the first source values under the target fields (a later target
  // of the same field replacing an earlier one); returns its key.
  RecordKey Create(const std::vector<FieldKey>& targets, const ImportRecord& source);
  // The record is complete (calculated and checked): it is indexed and counted by the next
  // Write. `calculated`: its values may differ from those Create stored, and are read back.
  void Finish(const RecordKey& record, bool calculated);
  // Writes the index terms and the count of the records finished since the last Write.
  void Write();
  uint32_t recordCount() const { return recordCount_; }
  // True when the terms waiting for Write take so much memory (some 80 MB) that the run
  // should write and commit now, whatever its pace: records of long texts have many terms.
  bool full() const { return terms_.termCount() >= kMaxTermsPerWrite; }
  static constexpr size_t kMaxTermsPerWrite = 2'000'000;

 private:
  Store& store_;
  int db_;
  LentSlot records_;  // the slot the records are put through
  std::string lastId_;
  // The values Create stored in the last record (field, value), by field.
  std::vector<std::pair<std::string, std::string>> stored_;
  IndexBatch terms_;
  uint32_t recordCount_;
  bool pending_ = false;
};

}  // namespace cv
