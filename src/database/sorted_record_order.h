// Stepping through the records in the order of the sorted index (8): the SortOrder plug of
// the record screens (record_order.h) over the walkers of sort_walker.h.
//
// Walker 0 follows the record shown: each step starts from where it stands when that is the
// record stepped from, and otherwise looks the record up by walking from the first. A step
// through a copy of the browsed set (a look ahead that must not move the browse position)
// goes through walker 1, copied from walker 0. Removing a record goes through walker 2.
//
// After the index is built afresh (a sort run) or deleted, call Forget: the walkers' slots
// stand in the old index.
#pragma once
#include "database/record_order.h"
#include "database/sort_walker.h"

namespace cv {

class SortedRecordOrder final : public SortOrder {
 public:
  // REQUIRES: every call names this store.
  explicit SortedRecordOrder(Store& store);

  bool SortedStep(Store& store, int db, int browseSet, RecordStep step, const RecordKey& from,
                  RecordKey& out) override;
  bool RemoveFromSortedIndex(Store& store, int db, int browseSet, const RecordKey& record,
                             RecordKey& next) override;
  void Forget() { at_.clear(); }

 private:
  // Walker 0 stands on `record`: false when the index does not hold it.
  bool StandOn(int db, const RecordKey& record);

  SortWalker browse_, probe_, removal_;
  RecordKey at_;  // where walker 0 stands; empty: nowhere known
};

}  // namespace cv
