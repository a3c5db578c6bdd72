/*
 * Turns step requests into walks of the sorted index and keeps at_ matched to the record walker 0
 * stands on. Relative steps, removal and grouping first bring that walker onto the given record
 * through StandOn. Steps and removals also note their database in db_, which GroupOf reads because
 * it is given none.
 */
#include "database/sorted_record_order.h"

#include "database/catalogue.h"
#include "database/sort_fields.h"

namespace cv {

namespace {

bool Step(SortWalker& w, int db, RecordStep step, RecordKey& out) {
  int level = 0;
  switch (step) {
    case RecordStep::First:
      return w.WalkFirst(db, out);
    case RecordStep::Last:
      return w.WalkLast(db, out);
    case RecordStep::Next:
      return w.WalkNext(0, level, out);
    case RecordStep::Previous:
      return w.WalkPrev(0, level, out);
  }
  return false;
}

}  // namespace

SortedRecordOrder::SortedRecordOrder(Store& store)
    : store_(store), browse_(store, 0), probe_(store, 1), removal_(store, kRemovalWalker) {}

bool SortedRecordOrder::StandOn(int db, const RecordKey& record) {
  if (!at_.empty() && at_ == record) return true;
  // Emptied before the search, so a walk that ends without the record leaves no stale position to
  // match later.
  at_.clear();
  RecordKey r;
  int level = 0;
  if (!browse_.WalkFirst(db, r)) return false;
  while (r != record)
    if (!browse_.WalkNext(0, level, r)) return false;
  at_ = record;
  return true;
}

bool SortedRecordOrder::SortedStep(Store&, int db, int browseSet, RecordStep step,
                                   const RecordKey& from, RecordKey& out) {
  db_ = db;
  const bool fromRecord = step == RecordStep::Next || step == RecordStep::Previous;
  if (fromRecord && (from.empty() || !StandOn(db, from))) return false;
  // A look ahead through a copy of the browsed set leaves walker 0 where it is.
  const bool probe = browseSet != slots::RecordsCursor && browseSet != slots::FoundSet;
  // First and last position the probe themselves; only a relative step needs walker 0's place.
  if (probe && fromRecord) browse_.CopyTo(probe_);
  RecordKey r;
  const bool found = Step(probe ? probe_ : browse_, db, step, r);
  if (probe) probe_.Close();
  if (!found) return false;
  if (!probe) at_ = r;
  out = r;
  return true;
}

bool SortedRecordOrder::RemoveFromSortedIndex(Store&, int db, int, const RecordKey& record,
                                              RecordKey& next) {
  db_ = db;
  if (!StandOn(db, record)) return false;
  RecordKey moved;
  const bool any = cv::RemoveFromSortedIndex(browse_, removal_, record, moved);
  // Empty when no record is left, which makes the next lookup search from the first.
  at_ = any ? moved : RecordKey();
  if (any) next = moved;
  return any;
}

bool SortedRecordOrder::GroupOf(const FieldKey& sortField, const RecordKey& record,
                                std::string& key, std::unique_ptr<SummaryRecords>& records) {
  const int level = SortPositionOf(store_, db_, sortField, "");
  // With an index two levels deep, a field at position 3 is refused here.
  if (level == 0 || !StandOn(db_, record) || level > browse_.depth()) return false;
  RecordKey first;
  if (!browse_.GroupStart(removal_, level, key, first)) return false;
  // GroupStart already stands on the first record, so the first call returns the saved copy and
  // later calls step.
  records = std::make_unique<ListedRecords>(
      [this, level, first, started = false](RecordKey& r) mutable {
        int breakLevel = 0;
        if (started) return removal_.WalkNext(level, breakLevel, r);
        started = true;
        r = first;
        return true;
      });
  return true;
}

}  // namespace cv
