/*
 * Shortens a text in place; since the cut comes before the blanks are looked for, blanks left at
 * the new end by the cut go too.
 */
#include "ui/text_trim.h"

#include <algorithm>

namespace cv {

namespace {

void CutTo(int maxLength, std::string& text) {
  if (maxLength >= 0 && static_cast<int>(text.size()) > maxLength) text.resize(maxLength);
}

}  // namespace

void TrimLeft(int maxLength, std::string& text) {
  CutTo(maxLength, text);
  // For blanks alone the search gives npos, which min turns into the full size.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
}

void TrimRight(int maxLength, std::string& text) {
  CutTo(maxLength, text);
  size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
}

void TrimBlanks(int maxLength, std::string& text) {
  TrimRight(maxLength, text);
  TrimLeft(maxLength, text);
}

}  // namespace cv
