// The one-line editor behind every typed value outside the record screens. The text is
// edited in a field of `width` columns that scrolls over a text of up to `maxLength`
// characters; empty places show as middle dots while editing.
#pragma once
#include <cstdint>
#include <string>

#include "ui/dialog.h"

namespace cv {

// The cursor of an edit kept between calls: scroll offset (characters hidden at the left)
// in the high byte, the cursor's screen column in the low byte. 0: start at the first
// column, not scrolled.
using EditCursor = uint16_t;

// Edits `text` in place. Ends on Enter, F10, Esc (and F2 when `f2Ends`); the ending key is
// left in d.lastEditKey and the final position in `cursor`. True for Enter or F10. On Esc
// the changed text stays in `text` (callers that need the old value keep a copy).
// REQUIRES: 1 <= width, col + width <= 80, maxLength <= 255.
bool EditLine(Dialog& d, int maxLength, std::string& text, bool digitsOnly, int row, int col,
              int width, uint8_t attribute, bool f2Ends, EditCursor& cursor);
// EditLine in attribute 3, not digits only, F2 not ending, from the first column.
bool EditText(Dialog& d, int maxLength, std::string& text, int row, int col, int width);
// EditLine of digits in a field as wide as the maximum length, attribute 3.
bool EditNumber(Dialog& d, int maxLength, std::string& text, int row, int col);

}  // namespace cv
