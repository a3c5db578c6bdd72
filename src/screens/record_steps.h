// Moving from record to record through the browsed set (all records, slot 17, or the
// found set, slot 18): in sort order while the records are sorted (through the sort order
// plug point, database/record_order.h), else in key order. The browse position is the slot's
// own cursor; the tests of "is there a record before/after" use a lent slot so that it does
// not move.
// The record steps of the keys PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn, with their messages,
// and the going-to-the-first-record step of Find, Add and the like.
#pragma once
#include <string_view>

#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kFirstPageText = "This is the first page.";
inline constexpr std::string_view kLastPageText = "This is the last page.";
inline constexpr std::string_view kAddStepText =
    "To finish adding records and return to browsing, press Esc.";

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

// The record step of a key (PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn) on the current screen: on
// Add the message that says how to finish; elsewhere the step, with its message when there
// is no such record, and after a successful step (Modify: the recordStepped hook, cursor
// to the start of its field) the rewrap, the invalid count and a full paint. True when it
// moved.
bool RecordStepKey(RecordContext& rc, KeyCode key);

// After Find, Add and the like: FirstRecord, else NoRecordsMessage with its help topic;
// then rewrap, the invalid count and a full paint.
void GoToFirstRecord(RecordContext& rc);
// Rewrap, invalid count, full paint: what every screen does when a record becomes current.
void ShowCurrentRecord(RecordContext& rc);

}  // namespace cv
