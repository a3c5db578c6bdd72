// Field type codes and the type sets the rest of the program tests them by.
// A FieldType is the one byte stored under (3)(5)(field)(2); any byte may come from a
// file, so every predicate answers for every value (unknown codes are in no set).
#pragma once
#include <cstdint>

namespace cv {

enum class FieldType : uint8_t {
  None = 0,  // a text item of a layout, not a field
  Text = 1,
  Number = 2,
  Date = 3,
  CalcUntyped = 4,  // calculation whose code is evaluated as a number
  Summary = 5,
  CalcText = 6,  // calculation with a result that is neither number, date nor time
  CalcNumber = 7,
  CalcDate = 8,
  CalcSummary = 9,
  Time = 10,
  CalcTime = 11,
};

constexpr uint8_t TypeCode(FieldType t) { return static_cast<uint8_t>(t); }

// Values typed by the user: 1, 2, 3, 10.
constexpr bool IsDataType(FieldType t) {
  return t == FieldType::Text || t == FieldType::Number || t == FieldType::Date ||
         t == FieldType::Time;
}
// Calculations: 4, 6, 7, 8, 9, 11.
constexpr bool IsCalculation(FieldType t) {
  switch (t) {
    case FieldType::CalcUntyped:
    case FieldType::CalcText:
    case FieldType::CalcNumber:
    case FieldType::CalcDate:
    case FieldType::CalcSummary:
    case FieldType::CalcTime:
      return true;
    default:
      return false;
  }
}
// Calculations whose code is evaluated when a record is calculated: 4, 6, 7, 8, 11.
constexpr bool IsEvaluatedCalculation(FieldType t) {
  return IsCalculation(t) && t != FieldType::CalcSummary;
}
constexpr bool IsSummary(FieldType t) { return t == FieldType::Summary; }
// A code that names a field type at all (1..11).
constexpr bool IsFieldType(FieldType t) { return TypeCode(t) >= 1 && TypeCode(t) <= 11; }
// Fields that hold values in records and have a value index (1)(field): the data and
// calculation types.
constexpr bool HasValueIndex(FieldType t) { return IsDataType(t) || IsCalculation(t); }
// Calculation or summary: 4, 5, 6, 7, 8, 9, 11.
constexpr bool IsComputed(FieldType t) { return IsCalculation(t) || t == FieldType::Summary; }
// Types whose values are text (1, 6).
constexpr bool IsTextResult(FieldType t) {
  return t == FieldType::Text || t == FieldType::CalcText;
}
// Types whose values are numbers: 2, 4, 5, 7, 9.
constexpr bool IsNumberResult(FieldType t) {
  return t == FieldType::Number || t == FieldType::CalcUntyped || t == FieldType::Summary ||
         t == FieldType::CalcNumber || t == FieldType::CalcSummary;
}
// Types whose values are dates: 3, 8.
constexpr bool IsDateResult(FieldType t) {
  return t == FieldType::Date || t == FieldType::CalcDate;
}
// Types whose values are times: 10, 11.
constexpr bool IsTimeResult(FieldType t) {
  return t == FieldType::Time || t == FieldType::CalcTime;
}
// Types a formula may refer to: 2, 3, 4, 7, 8, 10, 11.
constexpr bool IsUsableInFormula(FieldType t) {
  switch (t) {
    case FieldType::Number:
    case FieldType::Date:
    case FieldType::CalcUntyped:
    case FieldType::CalcNumber:
    case FieldType::CalcDate:
    case FieldType::Time:
    case FieldType::CalcTime:
      return true;
    default:
      return false;
  }
}

}  // namespace cv
