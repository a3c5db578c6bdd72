// The records of the browsed set (all records, slot 17, or the found set, slot 18) in the
// order they are shown: in sort order while the records are sorted (through the sort order
// plug point, database/record_order.h), else in key order. The browse position is the slot's
// own cursor; the tests of "is there a record before/after" use a lent slot so that it does
// not move. Nothing here paints.
#pragma once
#include "screens/record_context.h"

namespace cv {

// Move state.currentRecordKey in the browse set; false (key unchanged) when there is no
// such record.
bool FirstRecord(RecordContext& rc);
bool LastRecord(RecordContext& rc);
bool PrevRecord(RecordContext& rc);
bool NextRecord(RecordContext& rc);
// The neighbour without moving anything: false when there is none.
bool NeighbourRecord(RecordContext& rc, RecordStep step, RecordKey& out);
// True when the current record is a member of the browse set.
bool CurrentInBrowseSet(RecordContext& rc);

// Browses all records (slot 17). The found set leaves the file (slot 18 closed, (7)
// deleted), as closing the file would do: while all records are browsed the file holds no
// found set, so a file reopened after a crash browses what it browsed at its last commit.
void BrowseAllRecords(RecordContext& rc);
// The found set out of the file, the browse set unchanged.
void DropFoundSet(RecordContext& rc);

}  // namespace cv
