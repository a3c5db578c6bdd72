// RunSort: builds the sorted index (8) (sorted_index.h) of a set of records by the sort
// order (14) (sort_fields.h).
//
// The run reads the sort fields of every record of the set once, in key order, sorts the
// keys in memory (equal keys keep identifier order) and writes the whole index in key
// order, node by node: nodes are numbered level by level in key order, the root (1) first.
// The progress hears the count of records placed in the index; it is asked after every
// record, read or placed, whether to stop. The index carries the unfinished mark from the
// start until the last record is in; the pacer's commit points in between therefore never
// leave a file that opens sorted by a partial index, and the finished index is committed
// before RunSort returns.
//
// A field of a linked file sorts by its value in the record the link path leads to
// (Links::FollowPath); as empty when the path leads nowhere.
//
// REQUIRES: `db` is a slot on a database's top level; `records` is a slot on (5) or on a
// set of record identifiers such as the found set (7) (where it stands does not matter).
#pragma once
#include <cstdint>

#include "database/links.h"
#include "database/work_progress.h"
#include "store/journal.h"
#include "store/store.h"

namespace cv {

enum class SortResult : uint8_t {
  EmptyOrder = 0,  // the sort order is empty: nothing was done, (8) is as it was
  Sorted = 1,      // (8) holds the records in sort order
  Cancelled = 2,   // the progress asked to stop: (8) holds the records placed so far (or
                   // only the root) and the unfinished mark
};

SortResult RunSort(Store& store, int db, int records, WorkProgress& progress, Links& links,
                   CommitPacer& pacer);
// With the pacer of a sort run: a commit each second.
SortResult RunSort(Store& store, int db, int records, WorkProgress& progress, Links& links);
// Without links: a field of a linked file sorts as empty.
SortResult RunSort(Store& store, int db, int records, WorkProgress& progress);

}  // namespace cv
