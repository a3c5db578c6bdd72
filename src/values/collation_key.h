// CollationKey: the folding of code-page-437 text for comparison, used by the sort keys,
// the validation rules and the dBASE field names of export. Accented letters become their
// plain letter; ä ö ü Ä æ Æ become two letters (their letter and "e": "Müller" folds as
// "Mueller"), ß becomes "Ss"; every other code, 0 to 127 and the codes not listed in the
// fold table, stays as it is. Pure functions; nothing here touches the store.
#pragma once
#include <string>

namespace cv {

constexpr size_t kMaxCollationLength = 255;

// Folds `text` in place. The caller has appended one character to the text it wants
// folded; the last character of the result is set to the byte 1 (it stands where the
// appended character was), so that a folded text followed by 1 sorts before its longer
// continuations. Characters that a replacement inserts are not examined again. A result
// longer than 255 characters is cut to 255 (the last one still the byte 1). An empty
// text stays empty.
void CollationKey(std::string& text);

}  // namespace cv
