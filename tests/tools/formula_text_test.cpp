// Formulas written in a definition: the code corvanta-make compiles them to and the value
// each gives over a small record, and the mistakes it refuses with their line and column.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/formula_code.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "store/store_tree.h"
#include "values/number_text.h"
#include "values/value_format.h"

namespace cv {
namespace {

const char kFields[] =
    "[fields]\n"
    "A number\n"
    "B number\n"
    "C number\n"
    "Ordered date\n"
    "\"Due date\" date\n"
    "Empty number\n"
    "\"No date\" date\n";
// A=1, B=2, C=3, Ordered 3/04/90, Due date 4/03/90; Empty and No date have no value.
const char kRecord[] = "[records]\nA,B,C,Ordered,Due date\n1,2,3,3/04/90,4/03/90\n";

// What one parse gives. The tests use def only once ok holds, and the messages only when it does
// not.
struct Built {
  bool ok = false;
  Definition def;
  std::vector<std::string> messages;
};

Built Build(const std::string& text) {
  Built b;
  DefinitionProblems problems;
  // Parsed from memory; "shop.def" is just the name that the messages begin with.
  b.ok = ParseDefinition(text, "shop.def", {}, b.def, problems);
  b.messages = problems.Messages();
  return b;
}

// The code as postfix words: field names, numbers, [dates] and [times], operators.
std::string Postfix(const Definition& def, std::string_view code) {
  // A step names its field by its encoded key and not by its ordinal, so the map is built with the
  // same encoding.
  std::map<std::string, std::string> names;
  for (const FieldDecl& f : def.fields)
    names[OneComponentKey(IdentifierOfOrdinal(f.ordinal))] = f.name;
  DecodedFormula formula;
  // Returned as text, so that bad code fails the comparison with a readable word.
  if (!DecodeFormula(code, formula)) return "(does not decode)";
  std::string out = formula.rounding ? "round " + std::to_string(*formula.rounding) : "";
  for (const FormulaStep& step : formula.steps) {
    if (!out.empty()) out += ' ';
    // An operator code is the index into the string: 0 to 3 are + - * /, and 10 is ^. The codes
    // between print as "?", so an unexpected one shows up in the comparison. The class of an
    // operand matters for constants only, so it is looked at last.
    if (step.kind == FormulaStep::Kind::Field)
      out += names[step.field];
    else if (step.kind == FormulaStep::Kind::Operator)
      out += "+-*/??????^"[step.op];
    else if (step.operandClass == OperandClass::Date)
      out += "[" + DateText(static_cast<int64_t>(step.constant)) + "]";
    else if (step.operandClass == OperandClass::Time)
      out += "[" + TimeText(static_cast<int64_t>(step.constant)) + "]";
    else
      out += NumberText(step.constant);
  }
  return out;
}

TEST(FormulaText, CompiledCodeAndValueOverARecord) {
  struct Case {
    const char* formula;
    const char* type;
    // A text that starts with "round 2" also makes the test add round=2 to the field's line.
    const char* postfix;
    // Empty when the formula gives no value, as with an empty operand or a division by zero.
    const char* value;
  };
  // Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9. A minus sign in front compiles to "0
  // ... -" and binds no tighter than a subtraction: 10/-2 becomes 10/0 - 2, which has no value,
  // and 3*-2 becomes 3*0 - 2 = -2. Dates differ in days, times in seconds: 17:00 less 8:30 is 8.5
  // * 3600 = 30600.
  const std::vector<Case> cases = {
      {"A+B*C^2", "number", "A B C 2 ^ * +", "19"},
      {"(A+B)*C", "number", "A B + C *", "9"},
      {"2^3^2", "number", "2 3 ^ 2 ^", "64"},
      {"-2^2", "number", "0 2 2 ^ -", "-4"},
      {"-A", "number", "0 A -", "-1"},
      {"(-A)*C", "number", "0 A - C *", "-3"},
      {"10/-2", "number", "10 0 / 2 -", ""},
      {"3*-2", "number", "3 0 * 2 -", "-2"},
      {"A - B - C", "number", "A B - C -", "-4"},
      {"A / B / 2", "number", "A B / 2 /", ".25"},
      {"[Due date] - Ordered", "number", "Due date Ordered -", "30"},
      {"Ordered + 30", "date", "Ordered 30 +", "4/03/90"},
      {"[3/4/90] + 1", "date", "[3/04/90] 1 +", "3/05/90"},
      {"[17:00] - [8:30 am]", "number", "[17:00:00] [08:30:00am] -", "30600"},
      {"[8:30 am] + 3600", "time", "[08:30:00am] 3600 +", "09:30:00am"},
      {"Empty * 2", "number", "Empty 2 *", ""},
      {"Empty + Empty", "number", "Empty Empty +", ""},
      {"1+1", "number", "1 1 +", "2"},
      {"[No date] + A", "date", "No date A +", ""},
      {"C / 7", "number", "round 2 C 7 /", ".43"},
      {"2.5 * .5", "number", "2.5 .5 *", "1.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const bool rounded = std::string_view(c.postfix).starts_with("round 2");
    const std::string line = "X " + std::string(c.type) + " formula=\"" + c.formula + "\"" +
                             (rounded ? " round=2" : "") + "\n";
    // The line goes between the fields and the records, which makes X the last field; the lookups
    // below rely on that.
    const Built b = Build(kFields + line + kRecord);
    ASSERT_TRUE(b.ok) << b.messages[0];
    const FieldDecl& x = b.def.fields.back();
    EXPECT_EQ(x.formula, c.formula);
    EXPECT_EQ(Postfix(b.def, x.compiled), c.postfix);
    ASSERT_EQ(b.def.records.size(), 1u);
    // Stays empty when the record holds no entry for X, so an expected "" accepts a missing value
    // as well as an empty one.
    std::string value;
    for (const RecordValue& v : b.def.records[0].values)
      if (v.field == b.def.fields.size() - 1) value = v.value;
    EXPECT_EQ(value, c.value);
  }
}

TEST(FormulaText, FieldReferencesCarryTheirClassByteForByte) {
  const Built b = Build(std::string(kFields) + "X number formula=\"A+Ordered\" round=1\n");
  ASSERT_TRUE(b.ok);
  // The length 13 is given because the code holds a zero byte, where a string made from the
  // literal alone would end.
  EXPECT_EQ(b.def.fields.back().compiled, std::string("\x0B\x01"
                                                      "\x07\x02\x02\x01\x01"
                                                      "\x07\x03\x02\x01\x04"
                                                      "\x00",
                                                      13));
  EXPECT_EQ(b.def.fields.back().type, FieldType::CalcNumber);
}

TEST(FormulaText, MistakesAreRefusedWithLineColumnAndReason) {
  // Columns count from 1 over the whole line: in X number formula="A * Prize" the formula starts
  // at column 19 and Prize at 23. An empty message means that the definition must be accepted.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"X number formula=\"A * Prize\"", "shop.def:9: column 23: no field is named \"Prize\""},
      {"X number formula=\"A * (B + C\"", "shop.def:9: column 23: a \"(\" without its \")\""},
      {"X number formula=\"A + B)\"", "shop.def:9: column 24: a \")\" without its \"(\""},
      {"X number formula=\"A +\"", "shop.def:9: column 22: the formula ends where"},
      {"X number formula=\"A * / B\"",
       "shop.def:9: column 23: a field, a number or \"(\" is due"},
      {"X number formula=\"A B\"", "shop.def:9: column 21: an operator or \")\" is due"},
      {"X number formula=\"+A\"", "shop.def:9: column 19: a field, a number or \"(\" is due"},
      {"X number formula=\"A * [Nothing]\"",
       "shop.def:9: column 23: no field is named \"Nothing\", and it is not a date or a time"},
      {"X number formula=\"[Due date\"", "shop.def:9: column 19: a \"[\" without its \"]\""},
      {"X number formula=\"A ] B\"", "shop.def:9: column 21: a \"]\" without its \"[\""},
      {"X number formula=\"A * []\"", "shop.def:9: column 23: empty brackets"},
      {"Name text\nX number formula=\"A + Name\"",
       "shop.def:10: column 23: the field \"Name\" holds no number, date or time"},
      {"X number formula=\"Y + 1\"\nY number formula=\"1\"",
       "shop.def:9: column 19: the calculation \"Y\" is defined below this one"},
      {"X number formula=\"X + 1\"",
       "shop.def:9: column 19: a formula cannot use its own field"},
      {"X number formula=\"" + std::string(19, '(') + "1" + std::string(19, ')') + "\"",
       ""},  // 19 parentheses are fine: one value each
      {"X number formula=\"" +
           [] {
             std::string t;
             // Each "1+(" leaves a 1 waiting for its sum. The twentieth 1 is one value too many
             // and stands at column 19 + 19 * 3 = 76.
             for (int i = 0; i < 20; ++i) t += "1+(";
             return t + "1" + std::string(20, ')');
           }() +
           "\"",
       "shop.def:9: column 76: the formula needs more than 19 values at once"},
      {"X number formula=\"" +
           [] {
             std::string t = "A";
             // 51 field references of 5 bytes and 50 operators of 1 byte make 305 bytes.
             for (int i = 0; i < 50; ++i) t += "+A";
             return t;
           }() +
           "\"",
       "shop.def:9: column 19: the compiled formula takes 305 bytes; at most 255"},
      {"X number formula=\"\"", "shop.def:9: the formula is empty"},
      {"X text formula=\"1\"", "shop.def:9: only number, date and time fields are calculated"},
      {"X date formula=\"Ordered\" round=2", "shop.def:9: round= belongs to a number field"},
      {"X number round=2", "shop.def:9: round= belongs to a number field with a formula"},
      {"X number formula=\"1\" round=10", "shop.def:9: round is a number of decimals 0..9"},
      {"X summary", "shop.def:9: the summary field \"X\" needs total=FIELD"},
      {"X summary total=Nothing", "shop.def:9: unknown field \"Nothing\""},
      {"X summary count=A total=B", "shop.def:9: a summary field summarizes one field"},
      {"X summary count=A\nY summary total=X",
       "shop.def:10: a summary cannot summarize the summary field \"X\""},
      {"X number total=A", "shop.def:9: total= belongs to a summary field"},
      {"X number formula=\"A\"\n[records]\nA,X\n1,2",
       "shop.def:11: the field \"X\" is computed from its definition"},
  };
  for (const auto& [lines, message] : cases) {
    SCOPED_TRACE(lines);
    const Built b = Build(kFields + lines + "\n");
    if (message.empty()) {
      EXPECT_TRUE(b.ok) << b.messages[0];
      continue;
    }
    EXPECT_FALSE(b.ok);
    ASSERT_FALSE(b.messages.empty());
    // Only the first message is compared, and only as far as the expected text goes, so the table
    // may give just the beginning.
    EXPECT_EQ(b.messages[0].substr(0, message.size()), message) << b.messages[0];
  }
}

// Columns are those of the line as written (bytes of UTF-8, an escape at its backslash).
TEST(FormulaText, ColumnsAreThoseOfTheLineAsWritten) {
  const Built b =
      Build(std::string(kFields) + "\"Café\" number\nX number formula=\"[Café] + \\\"x\"\n");
  ASSERT_FALSE(b.ok);
  // The "é" takes two bytes, so the backslash is at column 29; counted in letters it would be 28.
  // The 29 in substr is the length of the expected text and equals the column by chance.
  EXPECT_EQ(b.messages[0].substr(0, 29), "shop.def:10: column 29: no fi") << b.messages[0];
}

}  // namespace
}  // namespace cv
