// Index terms: how a field value (or a find criterion) is cut into the terms that the
// field indexes (1)(field)(term)(record), the find search and the sort keys use. Pure
// functions of the text; nothing here touches the store.
//
// The field type chooses the reader: words for 1 and 6, the number for 2, 4 and 7, the
// date for 3 and 8, the time for every other type. Each term is one key component
// (1 to 52 bytes) whose unsigned byte order is the order of the values:
//   word    first character through the upper-case table, the rest through the word
//           table, at most 20 characters ('smith' -> 'Smith')
//   number  80h + digits before the point (at most 99), then the significant digits
//           plus one as half-bytes, high half first, padded with a 0 half-byte; a
//           negative number gets an extra 0 half-byte and every byte complemented
//           ('$1,250.00' -> 84 23 61; '-5' -> 7E 9F; '-0' -> 7F FF, a negative number
//           without digits, next to zero's 80)
//   date    century, 2 x (year mod 100) + (month >= 8), 32 x (month mod 8) + day;
//           00 00 00 when the text is no date ('12/25/88' -> 13 B1 99)
//   time    hours (5 bits), minutes (6), seconds (6), 7 zero bits; 24:00:00 when the
//           text is no time
// Before each term a comparison operator may stand and after it a range marker ".."
// (find criteria; in stored values they are read and ignored).
//
// The whole value is given at once: a value stored in parts is passed as the
// concatenation of its parts. A zero byte inside a value reads as a blank.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "values/field_type.h"

namespace cv {

// The comparison operator read before a term.
enum class TermOp : uint8_t {
  None = 0,
  Less = 1,          // "<"
  Greater = 2,       // ">"
  Range = 3,         // ".." after a term (reported by RangeFollows)
  Equal = 4,         // "=" (also "<>=", with the negation)
  LessEqual = 7,     // "<="
  GreaterEqual = 8,  // ">="
};

enum class TermKind : uint8_t { Word, Number, Date, Time };
TermKind TermKindOf(FieldType type);

// The two character tables of code page 437 (every code not listed maps to a blank).
uint8_t UpperCaseMap(uint8_t c);
uint8_t WordMap(uint8_t c);

// Term encodings of dates and times (the readers below use them).
std::string DateTerm(const CalendarDate& date);  // REQUIRES: a valid date
std::string TimeTerm(const TimeOfDay& time);     // REQUIRES: hours 0..24, min/sec 0..59
// The two terms of zero, neighbours in term order: "0" (80) and "-0" (7F FF).
std::string ZeroTerm();
std::string NegativeZeroTerm();
std::string NoDateTerm();  // 00 00 00
std::string NoTimeTerm();  // 24:00:00

// Iterates the terms of one value (StartTerms / NextTerm / EndTerms): construct, then
// call NextTerm until it returns false. The reader keeps its own copy of the value.
class TermReader {
 public:
  TermReader(FieldType type, std::string_view value);

  // Reads the operator, then the next term. False when no term is left; Op() and
  // Negated() then still tell what operator was read (a lone "=" in a criterion).
  bool NextTerm();

  const std::string& Term() const { return term_; }
  TermOp Op() const { return op_; }
  bool Negated() const { return negated_; }  // "<>" was read
  bool RangeFollows() const { return range_; }

 private:
  char Peek(size_t ahead = 0) const;
  void ReadOperator();
  bool ReadWord();
  bool ReadNumber();
  bool ReadDate();
  bool ReadTime();

  TermKind kind_;
  std::string text_;
  size_t pos_ = 0;
  std::string term_;
  TermOp op_ = TermOp::None;
  bool negated_ = false;
  bool range_ = false;
};

// The terms of a stored value as its field index holds them: sorted by unsigned bytes,
// without duplicates. What AddRecordToIndexes puts and UpdateRecordIndexes compares.
std::vector<std::string> ValueTerms(FieldType type, std::string_view value);

// A term turned back into text for the index list: the word itself; a number as plain
// decimal text ('1250', '.05', '-5', '-0'); a date as M/DD/YY (empty for 00 00 00); a time as
// HH:MM:SS on the 24-hour clock, without an am/pm mark. A term that is not a valid
// encoding gives empty text.
std::string TermText(FieldType type, std::string_view term);

}  // namespace cv
