// Remove: the current record, all records of the file, or all found records, after the
// confirmations the bulk cases ask twice. A removal takes the record out of its indexes,
// the count (2)(4), the browsed set and the sorted index, and commits the file. Removing
// all records also resets the record identifier counter (0), so numbering starts again at
// (1).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "screens/entry_helpers.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kRemoveOneQuestion =
    "To remove this record, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kRemoveAllQuestion =
    "To remove ALL RECORDS IN THIS FILE, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kConfirmRemoveAllQuestion =
    "To confirm the removal of ALL RECORDS, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kRemoveFoundQuestion =
    "To remove the found records, press \x11\xC4\xC4\xD9. To cancel, press Esc.";
inline constexpr std::string_view kConfirmRemoveOneFoundQuestion =
    "To confirm the removal of this record, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kRecordRemovedText = "Record removed.";
inline constexpr std::string_view kRemovedLastFoundText =
    "Record removed.  Now browsing all records in the file.";
inline constexpr std::string_view kFoundRemovedText =
    "Found records removed.  Now browsing all remaining records.";

// "To confirm removal of N records, press ◄──┘.  To cancel, press Esc."
std::string ConfirmRemoveFoundQuestion(uint32_t count);

// The "Remove" entry of the main menu.
void RemoveCommand(RecordContext& rc);
// The two removals (after the menu); each asks its confirmations first.
void RemoveOneRecord(RecordContext& rc);
void RemoveAllRecords(RecordContext& rc);

}  // namespace cv
