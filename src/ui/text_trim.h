// Blanks taken off the ends of a text, after the text is cut to a length: for typed names
// and texts shown in a frame.
#pragma once
#include <string>

namespace cv {

// Each cuts `text` to `maxLength` characters first (a negative length: no cut), then removes
// the blanks at the left, at the right, or at both ends.
void TrimLeft(int maxLength, std::string& text);
void TrimRight(int maxLength, std::string& text);
void TrimBlanks(int maxLength, std::string& text);

}  // namespace cv
