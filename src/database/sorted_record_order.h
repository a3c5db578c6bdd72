// Stepping through the records in the order of the sorted index (8): the SortOrder plug of
// the record screens (record_order.h) over the walkers of sort_walker.h, and the groups of
// the sorted records that sub-summary items total (SortedGroups of summary_values.h).
//
// Walker 0 follows the record shown: each step starts from where it stands when that is the
// record stepped from, and otherwise looks the record up by walking from the first. A step
// through a copy of the browsed set (a look ahead that must not move the browse position)
// goes through walker 1, copied from walker 0. Removing a record goes through walker 2, and
// so does the walk of a group's records.
//
// After the index is built afresh (a sort run) or deleted, call Forget: the walkers' slots
// stand in the old index.
#pragma once
#include <memory>

#include "database/record_order.h"
#include "database/sort_walker.h"
#include "database/summary_values.h"

namespace cv {

class SortedRecordOrder final : public SortOrder, public SortedGroups {
 public:
  // REQUIRES: every call names this store.
  explicit SortedRecordOrder(Store& store);

  bool SortedStep(Store& store, int db, int browseSet, RecordStep step, const RecordKey& from,
                  RecordKey& out) override;
  bool RemoveFromSortedIndex(Store& store, int db, int browseSet, const RecordKey& record,
                             RecordKey& next) override;
  void Forget() { at_.clear(); }

  // The group of `record` at the level of `sortField` (its position in the sort order (14)):
  // the group key of SortWalker::GroupStart, and the group's records in sort order. False
  // when the field is not a sort field of the index or the index does not hold the record.
  // REQUIRES: the records are sorted; the walk of `records` is done before the next call.
  bool GroupOf(const FieldKey& sortField, const RecordKey& record, std::string& key,
               std::unique_ptr<SummaryRecords>& records) override;

 private:
  // Walker 0 stands on `record`: false when the index does not hold it.
  bool StandOn(int db, const RecordKey& record);

  Store& store_;
  int db_ = 1;  // the database of the last step
  SortWalker browse_, probe_, removal_;
  RecordKey at_;  // where walker 0 stands; empty: nowhere known
};

}  // namespace cv
