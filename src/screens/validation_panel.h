// The validation panel of the Validation command: a field's rules shown in columns 42 to 79
// of rows 2 to 22, the rules the shown record's value breaks highlighted, and, for a field
// with a list, the choice of an item to put into the field.
//
//   row 2, col 46   "Field Name: " and the name (at most 24 characters)
//   row 3, col 46   "Validation Type: "
//   row 4, col 46   "List  Range  Unique  Must Enter", the words of rules not set blanked;
//                   "<none>" without rules
//   row 6           a line from column 44 to 78
//   rows 7, 8       with a range: "Smallest:" and "Largest :" at column 46, the limits at
//                   column 56 (as typed, or their form as text, or "<none>"); a line on row 9
//   rows 8..21      with a list (from row 11 under a range): a scrolling list, "_ " at
//                   column 44 and the item at column 46 (at most 30 characters), in the
//                   list's order
// A double line runs down column 42. The columns 40 to 79 are put back afterwards. F1 shows
// help topic Validation while the panel is up.
#pragma once
#include <string>
#include <string_view>

#include "database/field_definitions.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kPickFromListPrompt =
    "To select an item from the list, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kReturnFromValidationPrompt =
    "To return from validation, press Esc.";

// Shows the panel for `field` of the current record. True with `picked` set when an item of
// the list was chosen with Enter or F10; false on Esc.
bool ShowValidation(RecordContext& rc, const FieldKey& field, std::string& picked);

}  // namespace cv
