// EvaluateFormula over hand-made codes: the stack, the failure rules, missing values, the
// classes of operands and results, lookups.
#include "database/formula_evaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace cv {
namespace {

const FieldKey kA{'\x01', '\x01'};      // "5"
const FieldKey kEmpty{'\x01', '\x02'};  // no value
const FieldKey kWord{'\x01', '\x03'};   // "abc"
const FieldKey kDate{'\x01', '\x04'};   // "3/04/90"
const FieldKey kTime{'\x01', '\x05'};   // "1:30pm"
const std::string kPath{'\x01', '\x07'};

// A false return means that there is no value. `kEmpty` is left out of `values` for that purpose,
// while `kWord` has a value that cannot be read as a number, date or time.
class MapOperands final : public FormulaOperands {
 public:
  std::map<FieldKey, std::string> values{
      {kA, "5"}, {kWord, "abc"}, {kDate, "3/04/90"}, {kTime, "1:30pm"}};
  std::map<FieldKey, std::string> lookups;  // by the field of the lookup file
  bool FieldValue(std::string_view field, std::string& value) override {
    const auto it = values.find(FieldKey(field));
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
  // Any path other than `kPath` finds nothing, so a lookup succeeds only if the evaluation passes
  // on the path of the step unchanged.
  bool LookupValue(std::string_view path, std::string_view field, std::string& value) override {
    const auto it = lookups.find(FieldKey(field));
    if (path != kPath || it == lookups.end()) return false;
    value = it->second;
    return true;
  }
};

FormulaStep N(double v) { return ConstantStep(OperandClass::Number, v); }
FormulaStep D(double v) { return ConstantStep(OperandClass::Date, v); }
FormulaStep T(double v) { return ConstantStep(OperandClass::Time, v); }
FormulaStep F(const FieldKey& f, OperandClass c = OperandClass::Number) {
  return FieldStep(c, f);
}
FormulaStep Op(uint8_t op) { return OperatorStep(op); }
FormulaStep Classless(const FieldKey& f) {
  FormulaStep s = FieldStep(OperandClass::Number, f);
  s.op = formula_op::Field;
  return s;
}
FormulaStep Lookup(const FieldKey& f, bool classByte = true) {
  FormulaStep s = FieldStep(OperandClass::Number, f);
  s.op = classByte ? formula_op::ClassedLookup : formula_op::Lookup;
  s.linkPath = kPath;
  return s;
}

// Pushes n ones and adds them up: n values on the stack at the highest.
std::vector<FormulaStep> Deep(size_t n) {
  std::vector<FormulaStep> steps(n, N(1));
  // Starting at 1 gives n - 1 additions, just enough to leave one value: 19 ones and 18 additions
  // give 19.
  for (size_t i = 1; i < n; ++i) steps.push_back(Op(formula_op::Add));
  return steps;
}

struct Case {
  const char* name;
  std::vector<FormulaStep> steps;
  // The type decides how the final number is written: 726530 becomes 3/04/90 as a date, and 30600
  // becomes 08:30:00am as a time.
  FieldType type;
  const char* result;  // nullptr: the evaluation fails
  // Without a value the encoded formula gets no rounding prefix.
  std::optional<int> rounding = std::nullopt;
};

// Failing and "?" are different outcomes. A division by zero, a full stack or a wrong number of
// values left over makes the evaluation fail. An undefined power, such as -8 to the power 0.5, or
// a date before day 1 succeeds with the text "?".
TEST(EvaluateFormula, RulesOfTheStackOperandsAndResults) {
  using FT = FieldType;
  // For number references, one present value is enough: the missing one counts as 0, so an empty
  // field plus 5 is 5, and only when none is present does the evaluation fail. A missing date
  // fails even beside a present number. Times wrap at 86400 seconds: 90000 becomes 3600, or 01:00,
  // and -3600 becomes 82800, or 23:00. The date field 3/04/90 is day 726530, so day 726531 minus
  // that field is 1, and 726529.6 rounds to it.
  const std::vector<Case> cases = {
      {"19 values at once", Deep(19), FT::CalcNumber, "19"},
      {"20 values at once", Deep(20), FT::CalcNumber, nullptr},
      {"an operator with one value", {N(1), Op(formula_op::Add)}, FT::CalcNumber, nullptr},
      {"two values left", {N(1), N(2)}, FT::CalcNumber, nullptr},
      {"nothing at all", {}, FT::CalcNumber, nullptr},
      {"division by zero", {N(1), N(0), Op(formula_op::Divide)}, FT::CalcNumber, nullptr},
      {"1/3 unrounded",
       {N(1), N(3), Op(formula_op::Divide)},
       FT::CalcNumber,
       ".33333333333333"},
      {"1/3 to 2 digits", {N(1), N(3), Op(formula_op::Divide)}, FT::CalcNumber, ".33", 2},
      {"2/3 to 0 digits", {N(2), N(3), Op(formula_op::Divide)}, FT::CalcNumber, "1", 0},
      {"a power", {N(2), N(10), Op(formula_op::Power)}, FT::CalcNumber, "1024"},
      {"an undefined power is ?", {N(-8), N(0.5), Op(formula_op::Power)}, FT::CalcNumber, "?"},
      {"type 4 is a number", {N(1.5)}, FT::CalcUntyped, "1.5"},
      {"a number field", {F(kA), N(2), Op(formula_op::Multiply)}, FT::CalcNumber, "10"},
      {"a reference without class byte", {Classless(kA)}, FT::CalcNumber, "5"},
      {"the only reference missing",
       {F(kEmpty), N(2), Op(formula_op::Add)},
       FT::CalcNumber,
       nullptr},
      {"a word counts as missing",
       {F(kWord), N(2), Op(formula_op::Add)},
       FT::CalcNumber,
       nullptr},
      {"one reference present", {F(kEmpty), F(kA), Op(formula_op::Add)}, FT::CalcNumber, "5"},
      {"a word with a present value is 0",
       {F(kWord), F(kA), Op(formula_op::Add)},
       FT::CalcNumber,
       "5"},
      {"a date field plus 30 as a date",
       {F(kDate, OperandClass::Date), N(30), Op(formula_op::Add)},
       FT::CalcDate,
       "4/03/90"},
      {"a date constant minus a date field",
       {D(726531), F(kDate, OperandClass::Date), Op(formula_op::Subtract)},
       FT::CalcNumber,
       "1"},
      {"a missing date",
       {F(kEmpty, OperandClass::Date), F(kA), Op(formula_op::Add)},
       FT::CalcDate,
       nullptr},
      {"a word read as a date",
       {F(kWord, OperandClass::Date), N(1), Op(formula_op::Add)},
       FT::CalcDate,
       nullptr},
      {"a date rounds to the nearest day",
       {D(726529), N(0.6), Op(formula_op::Add)},
       FT::CalcDate,
       "3/04/90"},
      {"a date before day 1", {D(1), N(5), Op(formula_op::Subtract)}, FT::CalcDate, "?"},
      {"a time field as seconds", {F(kTime, OperandClass::Time)}, FT::CalcNumber, "48600"},
      {"a word read as a time is missing",
       {F(kWord, OperandClass::Time)},
       FT::CalcNumber,
       nullptr},
      {"a time result", {T(30600), N(0.4), Op(formula_op::Add)}, FT::CalcTime, "08:30:00am"},
      {"25 hours", {T(90000)}, FT::CalcTime, "01:00:00am"},
      {"minus one hour", {T(-3600)}, FT::CalcTime, "23:00:00"},
      {"rounding applies to numbers only", {D(726530)}, FT::CalcDate, "3/04/90", 2},
      {"no lookup source: missing",
       {Lookup(kA), N(1), Op(formula_op::Add)},
       FT::CalcNumber,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapOperands operands;
    DecodedFormula formula{c.rounding, c.steps};
    // The old text must not survive a failure: the result is expected to be empty then.
    std::string result = "stale";
    // The steps are encoded first, so these cases pass through the decoder as well. The lookup
    // test below hands over the decoded formula directly.
    const bool ok = EvaluateFormula(EncodeFormula(formula), c.type, operands, result);
    EXPECT_EQ(ok, c.result != nullptr);
    EXPECT_EQ(result, c.result ? c.result : "");
  }
}

TEST(EvaluateFormula, LookupReferencesReadTheLookupRecord) {
  MapOperands operands;
  operands.lookups[kA] = "40";
  std::string result;
  // Both forms of the lookup instruction must give 40 + 2 = 42, with the class byte and without
  // it.
  for (bool classByte : {true, false}) {
    const DecodedFormula formula{std::nullopt,
                                 {Lookup(kA, classByte), N(2), Op(formula_op::Add)}};
    EXPECT_TRUE(EvaluateFormula(formula, FieldType::CalcNumber, operands, result));
    EXPECT_EQ(result, "42");
  }
  operands.lookups.clear();  // no matching record
  const DecodedFormula formula{std::nullopt, {Lookup(kA), N(2), Op(formula_op::Add)}};
  // The lookup is the only reference, so without a matching record the formula fails instead of
  // giving 0 + 2.
  EXPECT_FALSE(EvaluateFormula(formula, FieldType::CalcNumber, operands, result));
}

// Instruction 4 needs eight bytes of constant and only one follows. A code that cannot be decoded
// is an ordinary failure: it returns false and clears the result.
TEST(EvaluateFormula, ACodeThatDoesNotDecodeFails) {
  MapOperands operands;
  std::string result = "stale";
  EXPECT_FALSE(
      EvaluateFormula(std::string("\x04\x01", 2), FieldType::CalcNumber, operands, result));
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace cv
