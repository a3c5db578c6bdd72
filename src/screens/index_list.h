// "Show index": the terms of a field's index in index order, in the lower panel, one of which
// the user may pick to have it typed into the field.
#pragma once
#include <string>
#include <string_view>

#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kPositionForShowIndexText =
    "Position the cursor within a field before selecting Show index.";
inline constexpr std::string_view kIndexEmptyText = "The index for this field is empty.  ";
inline constexpr std::string_view kSelectIndexItemPrompt =
    "To select an item, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kReturnFromIndexPrompt =
    "To return from viewing the index, press Esc.";

// The text a picked index term is typed as: the term turned back into text by the field's
// type, a time with hours 1 to 11 getting "am" and with hour 12 "pm" so that the field editor
// reads it back as the same time.
std::string PickedTermText(FieldType type, std::string_view term);

// Lists the index of `field` of the file in slot `db` under its display name with `prompt`.
// True with `picked` (the term as text) on Enter or F10; false on Esc, or with
// kIndexEmptyText when the field has no term.
bool ShowIndexList(RecordContext& rc, int db, const FieldKey& field, std::string_view name,
                   std::string_view prompt, std::string& picked);

}  // namespace cv
