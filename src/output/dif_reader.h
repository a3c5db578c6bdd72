// The reader of DIF tables (the lines are those of dif_writer.h).
//
// Header check: the file begins with "TABLE" CR LF "0,1" (or LF alone, as gnumeric writes
// its lines); header items (a topic line, a
// line of two numbers, a string line) follow up to the topic "DATA", which must come
// before the end of the input. The second numbers of VECTORS and TUPLES are remembered:
// TUPLES 0 means no records.
//
// Data items: a line "type,number text" and a string line. A record is opened by the first
// item (normally -1,0 BOT) and takes the items up to the next item of type -1 whose string
// is BOT (which opens the next record) or EOD (which ends the input). Each item taken is
// one field: type 0 its number text, type 1 its string, any other type the empty value.
// Both texts lose their leading blanks, then a leading double quote with everything from
// the last double quote on, then their trailing blanks; a number text holding "E" is
// written out without its exponent (ExpandExponent).
//
// Lines end with LF (a CR before it is dropped); of a long line the first kMaxDifLine
// characters are kept.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "output/import_reader.h"

namespace cv {

constexpr size_t kMaxDifLine = 64 * 1024;

std::unique_ptr<ImportReader> MakeDifReader(ImportBytes& bytes, size_t fieldLimit);

// A DIF number text with an exponent written as plain decimals: the point moved by the
// exponent (1.5E3 is 1500., 2.50E-1 is .25), trailing zeros dropped; an exponent beyond
// 250 either way gives "??????????".
std::string ExpandExponent(std::string_view text);

}  // namespace cv
