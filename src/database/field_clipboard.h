// The field clipboard of a database file, the group (18)(5): copying a list line or a field
// fills it, the field editor's paste reads it.
#pragma once
#include <string_view>

namespace cv {

class Store;

// Makes (18)(5) afresh in the file of `slot` and puts `text` (cut to 255 characters) under
// (18)(5)(5). (18) is made when missing and never emptied: it holds other work areas.
void CopyToFieldClipboard(Store& store, int slot, std::string_view text);

}  // namespace cv
