// The Add screen: new records one after another, each starting with the preset values
// (17)(254). A new record exists in the file, counted under (2)(4), from the moment it is
// shown; F10 (or PgDn) finishes it (calculations, indexes, the commit point) and shows the
// next one; Esc keeps it when something was typed into it and drops it otherwise. The
// Add menu offers the record commands and an import in the middle of adding.
#pragma once
#include <string_view>

#include "screens/entry_helpers.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kRecordAddedText = "Record added.";
inline constexpr std::string_view kEmptyRecordText =
    "Empty records cannot be added.  To stop adding records, press Esc.";

// The "Add" entry of the main menu.
void StartAdd(RecordContext& rc, EntryScreens& es);
// A new record with the preset values, on the Add screen.
void NewRecord(RecordContext& rc, EntryScreens& es);
// F10 and PgDn on the Add screen.
void AddRecord(RecordContext& rc, EntryScreens& es);
// The preset values copied into the record being added, checked, painted and their
// dependents calculated, as if typed.
void ApplyPresets(RecordContext& rc, EntryScreens& es);
// Esc on the Add screen.
void LeaveAdd(RecordContext& rc);
// F2 on the Add screen.
void AddMenu(RecordContext& rc, EntryScreens& es);

}  // namespace cv
