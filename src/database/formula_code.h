// The compiled formula of a calculation field, (3)(5)(field)(6): a short postfix code that
// the program runs and never writes itself (the definition builder writes it). At most 255
// bytes:
//
//   11 d                  optional rounding prefix, first only: round a number result to d
//                         decimals (0..9); without it the rounding setting reads as 15
//   0 1 2 3 10            add, subtract, multiply, divide, raise to a power: on the top two
//   4 r / 9 r / 12 r      push a number / date (day number) / time (seconds) constant; r is
//                         an 8-byte IEEE real, low byte first
//   7 c k                 push a field of this file as class c (2 number, 3 date, 10 time);
//                         k is the field key as a length-prefixed key string
//   8 c p k               push a field of a lookup file: p the link path (length-prefixed),
//                         k the field key in the lookup file
//   5 k / 6 p k           the same two without a class byte, read as numbers
//
// DecodeFormula takes any bytes: a code that is cut short, holds an unknown instruction, a
// class byte other than 2, 3 and 10, a key string that is not a field key or a rounding of
// more than 9 digits does not decode (false), never crashes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"

namespace cv {

namespace formula_op {
constexpr uint8_t Add = 0;
constexpr uint8_t Subtract = 1;
constexpr uint8_t Multiply = 2;
constexpr uint8_t Divide = 3;
constexpr uint8_t Number = 4;
constexpr uint8_t Field = 5;
constexpr uint8_t Lookup = 6;
constexpr uint8_t ClassedField = 7;
constexpr uint8_t ClassedLookup = 8;
constexpr uint8_t Date = 9;
constexpr uint8_t Power = 10;
constexpr uint8_t Round = 11;
constexpr uint8_t Time = 12;
}  // namespace formula_op

constexpr size_t kMaxCompiledFormula = 255;
constexpr int kMaxRoundingDigits = 9;
constexpr int kNoRoundingDigits = 15;  // GetRounding without a prefix

// The type of a value on the evaluator's stack.
enum class OperandClass : uint8_t { Number = 2, Date = 3, Time = 10 };

// The class a field's values are read as in a formula (Number 2 and calculations 4, 7
// give Number; Date 3 and 8 Date; Time 10 and 11 Time); nothing for the types a formula
// cannot use.
std::optional<OperandClass> FormulaClassOf(FieldType type);
// The class a calculation field's result is written as: Date for 8, Time for 11, Number
// for the others.
OperandClass ResultClassOf(FieldType type);

struct FormulaStep {
  enum class Kind : uint8_t { Operator, Constant, Field };
  Kind kind = Kind::Operator;
  uint8_t op = formula_op::Add;  // the instruction byte
  OperandClass operandClass = OperandClass::Number;
  double constant = 0;   // constants
  FieldKey field;        // field references: a one-component key
  std::string linkPath;  // lookup references: the path's bytes (without its length byte)
  bool isLookup() const { return op == formula_op::Lookup || op == formula_op::ClassedLookup; }
  bool hasClassByte() const {
    return op == formula_op::ClassedField || op == formula_op::ClassedLookup;
  }
  bool operator==(const FormulaStep&) const = default;
};

struct DecodedFormula {
  std::optional<int> rounding;  // the prefix's digits
  std::vector<FormulaStep> steps;
  bool operator==(const DecodedFormula&) const = default;
};

// False when the bytes are not a well-formed code (see above); `out` is then undefined.
bool DecodeFormula(std::string_view code, DecodedFormula& out);
// The bytes of a formula; DecodeFormula gives it back.
// REQUIRES: every step's `op` fits its kind, field keys are field keys, link paths of
// lookup references 1..255 bytes.
std::string EncodeFormula(const DecodedFormula& formula);

// The rounding digits of the prefix, or 15 when there is none (or the code does not
// start with a well-formed prefix).
int GetRounding(std::string_view code);

// Building blocks for writers of codes (the definition compiler, tests).
FormulaStep OperatorStep(uint8_t op);
FormulaStep ConstantStep(OperandClass c, double value);
FormulaStep FieldStep(OperandClass c, std::string_view field);

}  // namespace cv
