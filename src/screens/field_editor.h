// The field editor: what typing on a record screen does. It finds the layout item under
// the cursor, refuses fields that may not be typed into on the current screen, and edits
// the field's value in place in the record's group: no copy of the record is kept, each
// line is written back as soon as the editor is done with it. Text on items of several
// lines is edited as word-wrapped paragraphs (screens/word_wrap.h): typing, deleting and
// pasting flow words between the item's lines, and a line ends a paragraph only where
// Enter put the mark ("◄", character 17). Insert and overwrite follow the key reader's
// insert toggle.
//
// Keys: the editor starts with state.lastKey and reads further keys itself (ReadRecordKey)
// while the cursor stays in the item. It leaves in state.lastKey the key that made it stop
// (Esc, Tab, F2, PgDn ... for the record key loop to handle) or key::UsedUp. Leaving the
// item checks dates and times and runs the field's rules (through the seams of
// screens/entry_helpers.h); a value that fails keeps the cursor in the item until it passes or
// F2 opens the menu (state.continueEditing then carries the visit over the menu).
//
// REQUIRES: the record-screen slots are open (12, 13 on the browsing layout's items, 19 on
// the fields, state.recordSource), as while BrowseFile runs.
#pragma once
#include <string_view>

#include "database/layout_model.h"
#include "screens/entry_helpers.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kPositionCursorText =
    "Position the cursor within a modifiable field before typing.";
inline constexpr std::string_view kDidNotFitText =
    "Part of the selected item did not fit in this field.";
inline constexpr std::string_view kLookupFieldText =
    "Characters cannot be typed in a lookup field.";
inline constexpr std::string_view kMakeFieldLargerText =
    "To modify this field, first select Layout, then make the field larger.";
inline constexpr std::string_view kFieldFullText =
    "Characters cannot be inserted because this field is full.";
inline constexpr std::string_view kFindWithF10Text = "To find the matching records, press F10.";
inline constexpr std::string_view kBadDateText =
    "The date in this field should look like 12/25/88 or 12/25/1988.";
inline constexpr std::string_view kBadTimeText =
    "This time is invalid or you must specify AM or PM.";

// The item entry whose cells hold the cursor (through slot 13); false when none does.
bool ItemAtCursor(RecordContext& rc, LayoutItem& entry);

// Whether a field of `type` may be typed into on the screen: data types everywhere, and
// calculations too on the Find screen.
bool IsTypableField(ScreenMode mode, FieldType type);

// Handles state.lastKey as typing into the field under the cursor (see above).
void FieldEditor(RecordContext& rc, EntryScreens& es);

}  // namespace cv
