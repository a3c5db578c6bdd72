// Text forms of the screen for the headless mode and for tests. The text dump is the 25
// rows in UTF-8 (CP437 glyphs), trailing blanks removed, each ended by "\n", then a line
// holding only a form feed. The attribute dump is the same 25 lines with two upper-case
// hex digits per cell (all 80 cells), then the form-feed line.
#pragma once
#include <string>

#include "platform/screen.h"

namespace cv {

// One row in UTF-8 with trailing blanks removed (no line end).
std::string DumpRowText(const Screen& screen, int row);
// One row's attributes, 160 hex digits (no line end).
std::string DumpRowAttrs(const Screen& screen, int row);

std::string DumpScreenText(const Screen& screen);
std::string DumpScreenAttrs(const Screen& screen);

}  // namespace cv
