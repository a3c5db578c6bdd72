// The Modify screen: the browsed records changed one after another. While a record is
// shown its change set (2)(7) keeps the value every changed field had before its first
// change; stepping to another record, Esc and Zoom finish the record: its indexes are
// brought from the old values to the new ones (UpdateRecordIndexes, which touches only
// the terms that differ), the change set is dropped and the file committed.
#pragma once

#include "screens/entry_helpers.h"
#include "screens/record_context.h"

namespace cv {

// The "Modify" entry of the main menu (DittoSource emptied), and the restart after Zoom.
void StartModify(RecordContext& rc, EntryScreens& es);
// After a successful record step on the Modify screen, for the record left.
void ModifyStepped(RecordContext& rc, EntryScreens& es, const RecordKey& left);
// F2 on the Modify screen.
void ModifyMenu(RecordContext& rc, EntryScreens& es);
// Esc on the Modify screen.
void LeaveModify(RecordContext& rc, EntryScreens& es);

}  // namespace cv
