// Running a compiled formula (formula_code.h) for one record: EvaluateFormula.
//
// The code runs on a stack of at most 19 reals. A field reference pushes the field's value
// read as its class: a number through ReadNumber, a date as its day number, a time as its
// second count. A value that is missing, or that does not read as its class, pushes 0 and
// counts as missing; a date operand of 0 makes the evaluation fail. The evaluation fails
// (no value) on: division by zero, a missing date, more than 19 values on the stack, an
// operator with too few values, anything but one value left at the end, a code that does
// not decode, and a formula whose every referenced value was missing (a formula without
// references always gives its value).
//
// The result is text in the forms values are stored in: by the field's result class a date
// as DateText (rounded to whole days), a time as TimeText (rounded to whole seconds), a
// number as NumberText, rounded on the decimal text when the code has a rounding prefix.
// A result that cannot be written (an infinite or undefined real, a date outside the
// calendar) is "?".
//
// Lookup references ask a LookupSource for the value in the matching lookup record.
#pragma once
#include <string>
#include <string_view>

#include "database/formula_code.h"
#include "values/field_type.h"

namespace cv {

class Store;

constexpr size_t kFormulaStackDepth = 19;

// Values of fields of linked lookup files (the links fill it in). Without one, every
// lookup reference counts as missing.
class LookupSource {
 public:
  virtual ~LookupSource() = default;
  // The value of `field` in the lookup record that `linkPath` leads to from the current
  // record; false when no record matches or it holds no value.
  virtual bool LookupValue(std::string_view linkPath, std::string_view field,
                           std::string& value) = 0;
};

// Where a formula's operands come from.
class FormulaOperands {
 public:
  virtual ~FormulaOperands() = default;
  // The value of a field of this file in the record; false when it has none.
  virtual bool FieldValue(std::string_view field, std::string& value) = 0;
  // A field of a lookup file; false when there is no such value.
  virtual bool LookupValue(std::string_view linkPath, std::string_view field,
                           std::string& value) = 0;
};

// The operands of a record in the store: `recordSlot` stands on the record's group.
class RecordOperands final : public FormulaOperands {
 public:
  RecordOperands(Store& store, int recordSlot, LookupSource* lookups = nullptr)
      : store_(store), recordSlot_(recordSlot), lookups_(lookups) {}
  bool FieldValue(std::string_view field, std::string& value) override;
  bool LookupValue(std::string_view linkPath, std::string_view field,
                   std::string& value) override;

 private:
  Store& store_;
  int recordSlot_;
  LookupSource* lookups_;
};

// Evaluates the code for a field of `resultType` (its result class: ResultClassOf). True
// with the result text; false when the evaluation fails (`result` is then empty).
bool EvaluateFormula(std::string_view code, FieldType resultType, FormulaOperands& operands,
                     std::string& result);
// The same over a code decoded beforehand (a record calculation decodes each formula once).
bool EvaluateFormula(const DecodedFormula& formula, FieldType resultType,
                     FormulaOperands& operands, std::string& result);

}  // namespace cv
