// The plug point of the sort unit for stepping through records in sort order: the record
// before or after another in the sorted index (8), and a removed record taken out of it.
// The record screens call it while the records are shown sorted.
//
// KeyOrder is what a file gets while the unit is not built: it steps in key order (the order
// of record identifiers), as unsorted browsing does, through the slot's own cursor.
//
// REQUIRES (every call): `db` is a database's top level; `browseSet` stands on the browsed set
// (all records or the found set), or on a copy of it when the browse position must not move.
#pragma once
#include <cstdint>

#include "database/record_index.h"
#include "store/store.h"

namespace cv {

// Directions of a record step.
enum class RecordStep : uint8_t { First, Last, Previous, Next };

// The record `step` gives in key order through the slot's cursor (First and Last ignore
// `from`; Previous and Next from an empty `from` find nothing). Moves the slot's cursor.
bool KeyOrderStep(Store& store, int slot, RecordStep step, const RecordKey& from,
                  RecordKey& out);

class SortOrder {
 public:
  virtual ~SortOrder() = default;

  // The neighbour of `from` in sort order among the records of `browseSet` (First and Last
  // ignore `from`). False when there is none.
  virtual bool SortedStep(Store& store, int db, int browseSet, RecordStep step,
                          const RecordKey& from, RecordKey& out) = 0;

  // `record`, just removed from the browsed set, is taken out of the sorted index; `next` is
  // the record to show instead: the one after it in sort order, else the one before. False when
  // no record is left.
  virtual bool RemoveFromSortedIndex(Store& store, int db, int browseSet,
                                     const RecordKey& record, RecordKey& next) = 0;
};

class KeyOrder final : public SortOrder {
 public:
  bool SortedStep(Store& store, int db, int browseSet, RecordStep step, const RecordKey& from,
                  RecordKey& out) override;
  bool RemoveFromSortedIndex(Store& store, int db, int browseSet, const RecordKey& record,
                             RecordKey& next) override;
};

}  // namespace cv
