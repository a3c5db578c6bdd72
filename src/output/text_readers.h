// The text formats of one line per record.
//
//  ASCII      Between records TAB, LF, FF, CR and blanks are skipped. Fields are separated
//             by ","; a record ends at LF, FF, CR or the end. Before a field blanks and
//             TABs are skipped. A value opened by a double or a single quote runs to the
//             next of the same quote (no doubled quotes: the text after the closing quote
//             is skipped up to the next "," or line end); any other value runs to the next
//             "," or line end. A character 17 ends a part.
//  Merge      Between records LF, FF and CR are skipped. Fields are separated by "\" (the
//             "\" ending a record's last field gives one more, empty, field); a record ends
//             at LF, FF, CR or the end. An "&" before a line end continues the field on the
//             next line: the "&", the line end and the LF or FF after it are dropped. A
//             character 17 ends a part.
//  Tessarine  Between records LF, FF, CR and blanks are skipped. Fields are separated by
//             TAB; a record ends at LF, FF, CR or the end. A vertical tab (11) in a value
//             becomes the character 17 and ends a part.
//
// Every value loses its trailing blanks.
#pragma once
#include <memory>

#include "output/import_reader.h"

namespace cv {

std::unique_ptr<ImportReader> MakeAsciiReader(ImportBytes& bytes, size_t fieldLimit);
std::unique_ptr<ImportReader> MakeMergeReader(ImportBytes& bytes, size_t fieldLimit);
std::unique_ptr<ImportReader> MakeTessarineReader(ImportBytes& bytes, size_t fieldLimit);

}  // namespace cv
