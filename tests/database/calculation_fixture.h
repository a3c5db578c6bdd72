// A database with fields made in the test: data fields, calculation fields whose formula
// text is compiled as corvanta-make compiles it, summary fields, and records holding
// values; for the tests of calculations, dependents and summaries.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "database/field_definitions.h"
#include "database/formula_dependents.h"
#include "database/record_index.h"
#include "database/records_fixture.h"
#include "definition/formula_compiler.h"

namespace cv::test {

class CalculationTest : public DatabaseTest {
 protected:
  FieldKey Field(const std::string& name, FieldType type) {
    return AddField(s(), 1, name, type);
  }

  // A calculation of `type` (7, 8, 11) over the fields made so far.
  FieldKey Calc(const std::string& name, FieldType type, const std::string& formula,
                std::optional<int> rounding = std::nullopt) {
    auto lookup = [this](std::string_view used, FormulaField& out, std::string&) {
      FieldDefinition def;
      if (!FindFieldByName(s(), 1, used, out.key) || !ReadFieldDefinition(s(), 1, out.key, def))
        return false;
      out.type = def.type;
      return true;
    };
    std::string code;
    FormulaProblem problem;
    EXPECT_TRUE(CompileFormula(formula, rounding, lookup, code, problem)) << problem.reason;
    const FieldKey key = Field(name, type);
    PutFieldProperty(s(), 1, key, kFieldFormulaKey, formula);
    PutFieldProperty(s(), 1, key, kFieldCompiledKey, code);
    return key;
  }

  FieldKey Summary(const std::string& name, SummaryKind kind, const FieldKey& field) {
    const FieldKey key = Field(name, FieldType::Summary);
    PutFieldProperty(s(), 1, key, kFieldFormulaKey, EncodeSummaryDefinition({kind, field}));
    return key;
  }

  RecordKey Record(const std::vector<std::pair<FieldKey, std::string>>& values) {
    const RecordKey record = CreateRecord(s(), 1);
    for (const auto& [field, value] : values) PutFieldValue(s(), 1, record, field, value);
    return record;
  }

  // The record's value of the field; "" when it has none.
  std::string Value(const RecordKey& record, const FieldKey& field) {
    std::string value;
    return GetFieldValue(s(), 1, record, field, value) ? value : std::string();
  }
};

}  // namespace cv::test
