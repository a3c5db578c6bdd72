// Formulas of any bytes, both ways in:
//   - as a stored compiled code: a code that decodes encodes back to the same bytes, and it
//     evaluates for every result type over a record of numbers, dates, times and words
//     without crashing; a result is text a record can store (at most 255 bytes);
//   - as formula text of a definition (the first byte picks a rounding): a text that
//     compiles gives a code of at most 255 bytes that decodes, runs within the 19 values of
//     the evaluator's stack, and evaluates without crashing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "database/formula_code.h"
#include "database/formula_evaluation.h"
#include "definition/formula_compiler.h"

namespace {

const cv::FieldKey kNumber{'\x01', '\x01'}, kDate{'\x01', '\x02'}, kTime{'\x01', '\x03'},
    kWord{'\x01', '\x04'};

class Operands final : public cv::FormulaOperands {
 public:
  explicit Operands(bool all) : all_(all) {}
  bool FieldValue(std::string_view field, std::string& value) override {
    static const std::map<cv::FieldKey, std::string> values = {
        {kNumber, "1234.5"}, {kDate, "3/04/90"}, {kTime, "8:30 am"}, {kWord, "abc"}};
    const auto it = values.find(cv::FieldKey(field));
    if (it != values.end())
      value = it->second;
    else if (all_)
      value = "2";
    else
      return false;
    return true;
  }
  bool LookupValue(std::string_view, std::string_view field, std::string& value) override {
    return FieldValue(field, value);
  }

 private:
  bool all_;
};

void EvaluateAll(std::string_view code, bool allPresent) {
  for (cv::FieldType type :
       {cv::FieldType::CalcNumber, cv::FieldType::CalcDate, cv::FieldType::CalcTime}) {
    Operands operands(allPresent);
    std::string result;
    if (cv::EvaluateFormula(code, type, operands, result) && result.size() > 255) std::abort();
  }
}

bool Lookup(std::string_view name, cv::FormulaField& out, std::string&) {
  static const std::map<std::string, cv::FormulaField, std::less<>> fields = {
      {"N", {kNumber, cv::FieldType::Number, {}}},
      {"D", {kDate, cv::FieldType::Date, {}}},
      {"T", {kTime, cv::FieldType::Time, {}}},
      {"C", {kWord, cv::FieldType::CalcNumber, {}}},
      {"L", {kNumber, cv::FieldType::Number, std::string{'\x01', '\x02'}}}};  // a lookup
  const auto it = fields.find(name);
  if (it == fields.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  cv::DecodedFormula decoded;
  if (cv::DecodeFormula(bytes, decoded)) {
    if (cv::EncodeFormula(decoded) != bytes) std::abort();
    if (cv::GetRounding(bytes) != (decoded.rounding ? *decoded.rounding : 15)) std::abort();
    EvaluateAll(bytes, false);
  }

  if (size == 0) return 0;
  const std::optional<int> rounding =
      data[0] < 10 ? std::optional<int>(data[0]) : std::optional<int>();
  std::string code;
  cv::FormulaProblem problem;
  if (!cv::CompileFormula(std::string_view(bytes).substr(1), rounding, Lookup, code, problem))
    return 0;
  if (code.size() > 255 || !cv::DecodeFormula(code, decoded)) std::abort();
  // The code runs within the evaluator's stack: never more than 19 values, never an
  // operator short of its two, one value at the end.
  size_t depth = 0, deepest = 0;
  for (const cv::FormulaStep& step : decoded.steps) {
    if (step.kind == cv::FormulaStep::Kind::Operator) {
      if (depth < 2) std::abort();
      --depth;
    } else {
      deepest = std::max(deepest, ++depth);
    }
  }
  if (depth != 1 || deepest > cv::kFormulaStackDepth) std::abort();
  EvaluateAll(code, true);
  return 0;
}
