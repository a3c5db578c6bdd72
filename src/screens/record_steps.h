// The record steps of the keys PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn, with their messages,
// and the going-to-the-first-record step of Find, Add and the like: a step through the
// browsed set (browse_set.h), then the record shown.
#pragma once
#include <string_view>

#include "screens/browse_set.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kFirstPageText = "This is the first page.";
inline constexpr std::string_view kLastPageText = "This is the last page.";
inline constexpr std::string_view kAddStepText =
    "To finish adding records and return to browsing, press Esc.";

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
