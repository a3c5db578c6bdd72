// Formula text to the compiled code the program runs (database/formula_code.h), for the
// definition builder. The text:
//
//   Price * Qty + 2.5            field names as written (letters compared without case)
//   [Credit limit] - Balance     in brackets when a name holds blanks or operators
//   Since + 30, [3/4/90], [8:30 am]   number, date and time constants; a bracket that
//                                names no field is read as a date, else as a time
//   + - * / ^ ( )                ^ above * and /, above + and -; all left-associative
//
// The code is postfix in the usual priorities, each operator taking the left operand as
// the first: 'A+B*C^2' is A B C 2 ^ * +, '2^3^2' is 2 3 ^ 2 ^. A minus sign where an
// operand is due (at the start, after "(" or after another operator) is stored as the
// constant 0 followed by a subtraction: '-A' is 0 A -, '3*-2' is 3 0 * 2 - (which is -2:
// the minus takes the operator before it as its left side). Field references carry their
// class (7, class, key). A rounding comes first as the prefix 11, d.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "database/field_definitions.h"

namespace cv {

struct FormulaField {
  FieldKey key;
  FieldType type = FieldType::None;
  std::string linkPath;  // a field of a lookup file: the link path to it
};

// Resolves a field name of the formula. True with the field; false when there is no such
// field (`problem` empty) or the field may not be used here (`problem` says why).
using FormulaFieldLookup =
    std::function<bool(std::string_view name, FormulaField& out, std::string& problem)>;

struct FormulaProblem {
  size_t offset = 0;  // into the text, 0-based
  std::string reason;
};

// Compiles `text` (code page 437). False with the place and the reason when the text is
// not a formula, names a field that cannot be used, or its code would be longer than 255
// bytes or need more than 19 values at once.
bool CompileFormula(std::string_view text, std::optional<int> rounding,
                    const FormulaFieldLookup& lookup, std::string& code,
                    FormulaProblem& problem);

}  // namespace cv
