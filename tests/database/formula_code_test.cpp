// The stored form of compiled formulas: every instruction byte for byte, and codes that do
// not decode.
#include "database/formula_code.h"

#include <gtest/gtest.h>

#include <string>

#include "support/store_fixture.h"

namespace cv {
namespace {

using test::Hex;

// Taking numbers instead of a literal keeps zero bytes in the string and allows values above 127.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// A field key of one component: the length 1, then the byte 5.
const FieldKey kFieldA = Bytes({1, 5});

FormulaStep Lookup(uint8_t op, OperandClass c, std::string path, std::string_view field) {
  FormulaStep s = FieldStep(c, field);
  s.op = op;
  s.linkPath = std::move(path);
  return s;
}

TEST(FormulaCode, EveryInstructionByteForByte) {
  struct Case {
    const char* name;
    FormulaStep step;
    std::string bytes;
  };
  // A constant is its instruction byte and an eight-byte double, lowest byte first, so 1 ends in
  // F0 3F. References hold strings with a length in front: in "lookup as number", 8 is the
  // instruction, 2 the class, 2 1 2 the link path and 2 1 5 the field key.
  const std::vector<Case> cases = {
      {"add", OperatorStep(formula_op::Add), Bytes({0})},
      {"subtract", OperatorStep(formula_op::Subtract), Bytes({1})},
      {"multiply", OperatorStep(formula_op::Multiply), Bytes({2})},
      {"divide", OperatorStep(formula_op::Divide), Bytes({3})},
      {"power", OperatorStep(formula_op::Power), Bytes({10})},
      {"number 1", ConstantStep(OperandClass::Number, 1),
       Bytes({4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"date 726530", ConstantStep(OperandClass::Date, 726530),
       Bytes({9, 0, 0, 0, 0, 0x04, 0x2C, 0x26, 0x41})},
      {"time 30600", ConstantStep(OperandClass::Time, 30600),
       Bytes({12, 0, 0, 0, 0, 0, 0xE2, 0xDD, 0x40})},
      {"field as date", FieldStep(OperandClass::Date, kFieldA), Bytes({7, 3, 2, 1, 5})},
      {"field as time", FieldStep(OperandClass::Time, kFieldA), Bytes({7, 10, 2, 1, 5})},
      {"lookup as number",
       Lookup(formula_op::ClassedLookup, OperandClass::Number, Bytes({1, 2}), kFieldA),
       Bytes({8, 2, 2, 1, 2, 2, 1, 5})},
      {"field without class",
       [] {
         // The class is not stored for this instruction, yet the decoded step must equal this one.
         // It therefore has to be Number, the class the decoder fills in.
         FormulaStep s = FieldStep(OperandClass::Number, kFieldA);
         s.op = formula_op::Field;
         return s;
       }(),
       Bytes({5, 2, 1, 5})},
      {"lookup without class",
       Lookup(formula_op::Lookup, OperandClass::Number, Bytes({1, 2, 1, 3}), kFieldA),
       Bytes({6, 4, 1, 2, 1, 3, 2, 1, 5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedFormula formula;
    formula.steps.push_back(c.step);
    EXPECT_EQ(Hex(EncodeFormula(formula)), Hex(c.bytes));
    DecodedFormula back;
    // Decoding checks the form of each instruction and not whether the formula can be computed: a
    // lone operator without operands decodes here.
    ASSERT_TRUE(DecodeFormula(c.bytes, back));
    EXPECT_EQ(back, formula);
  }
}

TEST(FormulaCode, RoundingPrefix) {
  DecodedFormula formula;
  formula.rounding = 2;
  formula.steps.push_back(ConstantStep(OperandClass::Number, 1));
  const std::string code = EncodeFormula(formula);
  EXPECT_EQ(Hex(code.substr(0, 2)), Hex(Bytes({11, 2})));
  EXPECT_EQ(GetRounding(code), 2);
  // Without the two prefix bytes the code starts with an ordinary instruction, and GetRounding
  // falls back to its default.
  EXPECT_EQ(GetRounding(code.substr(2)), kNoRoundingDigits);
  EXPECT_EQ(GetRounding(""), 15);
  DecodedFormula back;
  ASSERT_TRUE(DecodeFormula(code, back));
  EXPECT_EQ(back, formula);
}

TEST(FormulaCode, MalformedCodesDoNotDecode) {
  // This constant is valid by itself, so the cases that put a rounding prefix in front of it fail
  // because of the prefix alone. Likewise, 256 zero bytes are 256 well-formed additions, and only
  // the length is wrong.
  const std::string one = Bytes({4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a constant cut short", one.substr(0, 5)},
      {"an unknown instruction", Bytes({13})},
      {"a class byte that is no class", Bytes({7, 4, 2, 1, 5})},
      {"a key string past the end", Bytes({7, 2, 5, 1, 5})},
      {"a key string that is no field key", Bytes({7, 2, 3, 1, 5, 6})},
      {"an empty link path", Bytes({8, 2, 0, 2, 1, 5})},
      {"a rounding of 10 digits", Bytes({11, 10}) + one},
      {"a rounding without its digits", Bytes({11})},
      {"a second rounding prefix", Bytes({11, 2, 11, 2}) + one},
      {"longer than 255 bytes", std::string(256, '\0')},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    DecodedFormula out;
    EXPECT_FALSE(DecodeFormula(code, out));
  }
}

}  // namespace
}  // namespace cv
