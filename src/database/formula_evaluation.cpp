/*
 * Runs a decoded formula on a small stack of reals and turns the one value left into text of the
 * field's type. Operands come through FormulaOperands, so the evaluator does not know whether a
 * value is from the record or from a linked one. Numbers, day numbers and seconds are all reals
 * while computing; the class matters only when an operand is read and when the result is written.
 * A false return means that there is no result, and `result` is then empty.
 */
#include "database/formula_evaluation.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "database/record_index.h"
#include "values/number_text.h"
#include "values/value_format.h"

namespace cv {

namespace {

// The fixed-size stack of the evaluator; a push past 19 values or a pop of a value that
// is not there fails.
class OperandStack {
 public:
  bool Push(double v) {
    if (size_ == values_.size()) return false;
    values_[size_++] = v;
    return true;
  }
  bool Pop(double& v) {
    if (size_ == 0) return false;
    v = values_[--size_];
    return true;
  }
  size_t size() const { return size_; }

 private:
  std::array<double, kFormulaStackDepth> values_{};
  size_t size_ = 0;
};

// `a` is the left operand and `b` the right one: 8 2 subtract gives 6. Only a division by zero or
// an unknown instruction fails here; a power that is not finite is passed on as it is.
bool Apply(uint8_t op, double a, double b, double& out) {
  switch (op) {
    case formula_op::Add:
      out = a + b;
      return true;
    case formula_op::Subtract:
      out = a - b;
      return true;
    case formula_op::Multiply:
      out = a * b;
      return true;
    case formula_op::Divide:
      if (b == 0) return false;
      out = a / b;
      return true;
    case formula_op::Power:
      out = std::pow(a, b);
      return true;
    default:
      return false;
  }
}

// A referenced value read as its class; `missing` when there is none or it does not read.
// False when a date operand is 0, which fails the evaluation.
bool ReadOperand(const FormulaStep& step, FormulaOperands& operands, double& out,
                 bool& missing) {
  std::string text;
  const bool have = step.isLookup() ? operands.LookupValue(step.linkPath, step.field, text)
                                    : operands.FieldValue(step.field, text);
  // Set up front, so that each early way out leaves a missing operand that counts as 0.
  out = 0;
  missing = true;
  // A missing number or time takes part as 0, but a missing date ends the whole evaluation.
  if (!have || text.empty()) return step.operandClass != OperandClass::Date;
  switch (step.operandClass) {
    case OperandClass::Number:
      // Text that does not read as a number is treated like an absent one: 0 and missing, without
      // failing.
      if (const std::optional<double> n = ReadNumber(text)) {
        out = *n;
        missing = false;
      }
      return true;
    case OperandClass::Date:
      out = static_cast<double>(DayNumber(text));
      missing = out == 0;
      return !missing;
    case OperandClass::Time:
      if (const std::optional<int64_t> s = SecondCount(text)) {
        out = static_cast<double>(*s);
        missing = false;
      }
      return true;
  }
  return false;
}

// A real rounded to a whole count, or nothing when it is not finite or beyond what the
// date and time writers take.
std::optional<int64_t> WholeCount(double v) {
  constexpr double kMost = 1e15;
  // Must come before the conversion, because llround has no defined result for NaN, infinities or
  // values beyond its range.
  if (!std::isfinite(v) || std::fabs(v) > kMost) return std::nullopt;
  return static_cast<int64_t>(std::llround(v));
}

std::string ResultText(double v, OperandClass resultClass, const std::optional<int>& rounding) {
  switch (resultClass) {
    case OperandClass::Date: {
      const std::optional<int64_t> day = WholeCount(v);
      return day ? DateText(*day) : "?";
    }
    case OperandClass::Time: {
      const std::optional<int64_t> seconds = WholeCount(v);
      return seconds ? TimeText(*seconds) : "?";
    }
    case OperandClass::Number:
      break;
  }
  // Rounding works on the number's text and applies to number results only; "?" is passed through,
  // as it has no digits to round.
  const std::string text = NumberText(v);
  return rounding && text != "?" ? RoundNumberText(text, *rounding) : text;
}

}  // namespace

bool RecordOperands::FieldValue(std::string_view field, std::string& value) {
  return ReadGroupValue(store_, recordSlot_, field, value);
}

bool RecordOperands::LookupValue(std::string_view linkPath, std::string_view field,
                                 std::string& value) {
  // Without a lookup source every lookup operand counts as missing.
  return lookups_ && lookups_->LookupValue(linkPath, field, value);
}

bool EvaluateFormula(std::string_view code, FieldType resultType, FormulaOperands& operands,
                     std::string& result) {
  DecodedFormula formula;
  // Cleared here as well, because a code that does not decode never reaches the other overload.
  result.clear();
  return DecodeFormula(code, formula) && EvaluateFormula(formula, resultType, operands, result);
}

bool EvaluateFormula(const DecodedFormula& formula, FieldType resultType,
                     FormulaOperands& operands, std::string& result) {
  result.clear();
  OperandStack stack;
  bool anyReference = false, anyPresent = false;
  for (const FormulaStep& step : formula.steps) {
    double value = 0;
    switch (step.kind) {
      case FormulaStep::Kind::Constant:
        value = step.constant;
        break;
      case FormulaStep::Kind::Field: {
        bool missing = true;
        if (!ReadOperand(step, operands, value, missing)) return false;
        // Remembers whether the formula refers to fields and whether at least one had a value.
        // With A empty and B 5, A + B gives 5; with both empty there is no result.
        anyReference = true;
        anyPresent = anyPresent || !missing;
        break;
      }
      case FormulaStep::Kind::Operator: {
        double a = 0, b = 0;
        // The right operand was pushed last, so it is popped first; swapping the two would turn 8
        // - 2 into 2 - 8.
        if (!stack.Pop(b) || !stack.Pop(a) || !Apply(step.op, a, b, value)) return false;
        break;
      }
    }
    if (!stack.Push(value)) return false;
  }
  double value = 0;
  // Exactly one value must remain: a formula without steps leaves none, and one with too few
  // operators leaves several.
  if (stack.size() != 1 || !stack.Pop(value)) return false;
  // For A + 1 with A empty the stack holds 1, yet the field gets no result. A formula of constants
  // alone passes.
  if (anyReference && !anyPresent) return false;
  result = ResultText(value, ResultClassOf(resultType), formula.rounding);
  return true;
}

}  // namespace cv
