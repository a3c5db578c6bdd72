/*
 * Translates compiled formulas between their byte form and a list of steps. Decoding takes the
 * optional rounding prefix, then one step after another through a reader that checks the room
 * left, and gives up at the first malformed one. Encoding writes the same layout back from the
 * steps. Only the form is checked here: whether the operators find enough operands shows when the
 * formula is evaluated.
 */
#include "database/formula_code.h"

#include <cstring>

namespace cv {

namespace {

constexpr size_t kRealBytes = 8;

// Needs at least 8 bytes, which ReadStep makes sure of through Bytes. Building the number by
// shifts gives the same result on machines of either byte order: the bytes 00 00 00 00 00 00 F0 3F
// read as 1.0.
double ReadReal(std::string_view bytes) {
  uint64_t bits = 0;
  // The inner cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the
  // higher bits.
  for (size_t i = 0; i < kRealBytes; ++i)
    bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The inverse of ReadReal: the same low-byte-first order, with the bit pattern kept exactly.
void AppendReal(std::string& out, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (size_t i = 0; i < kRealBytes; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Reads the code from left to right; every read checks the room left.
class CodeReader {
 public:
  explicit CodeReader(std::string_view code) : code_(code) {}
  bool done() const { return pos_ >= code_.size(); }
  bool Byte(uint8_t& out) {
    if (done()) return false;
    out = static_cast<uint8_t>(code_[pos_++]);
    return true;
  }
  // Gives a view into the code, not a copy, so whoever keeps the bytes must copy them, as
  // ReadReference does.
  bool Bytes(size_t n, std::string_view& out) {
    // `pos_` never passes the end, so the subtraction cannot wrap around. On failure the position
    // stays where it is.
    if (code_.size() - pos_ < n) return false;
    out = code_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  // A length byte and that many bytes.
  bool Prefixed(std::string_view& out) {
    // A length byte of 0 succeeds with an empty view; callers that need content must test for it.
    uint8_t n = 0;
    return Byte(n) && Bytes(n, out);
  }
  bool Class(OperandClass& out) {
    uint8_t c = 0;
    if (!Byte(c)) return false;
    // Tested before the cast, so that `out` only ever receives one of the three named classes.
    if (c != 2 && c != 3 && c != 10) return false;
    out = static_cast<OperandClass>(c);
    return true;
  }

 private:
  std::string_view code_;
  size_t pos_ = 0;
};

OperandClass ClassOfConstant(uint8_t op) {
  return op == formula_op::Date   ? OperandClass::Date
         : op == formula_op::Time ? OperandClass::Time
                                  : OperandClass::Number;
}

uint8_t ConstantOp(OperandClass c) {
  return c == OperandClass::Date   ? formula_op::Date
         : c == OperandClass::Time ? formula_op::Time
                                   : formula_op::Number;
}

// `step.op` must be set already, since hasClassByte() and isLookup() derive the layout from it.
// Instructions 5 and 6 have no class byte and keep the default class, Number.
bool ReadReference(CodeReader& in, FormulaStep& step) {
  step.kind = FormulaStep::Kind::Field;
  if (step.hasClassByte() && !in.Class(step.operandClass)) return false;
  if (step.isLookup()) {
    std::string_view path;
    if (!in.Prefixed(path) || path.empty()) return false;
    step.linkPath = std::string(path);
  }
  std::string_view key;
  if (!in.Prefixed(key) || !IsFieldKey(key)) return false;
  step.field = std::string(key);
  return true;
}

bool ReadStep(CodeReader& in, FormulaStep& step) {
  uint8_t op = 0;
  if (!in.Byte(op)) return false;
  // Clears what an earlier use left in the step; operators need no more than `op`, as Operator is
  // the default kind.
  step = FormulaStep{};
  step.op = op;
  std::string_view real;
  switch (op) {
    case formula_op::Add:
    case formula_op::Subtract:
    case formula_op::Multiply:
    case formula_op::Divide:
    case formula_op::Power:
      return true;
    case formula_op::Number:
    case formula_op::Date:
    case formula_op::Time:
      if (!in.Bytes(kRealBytes, real)) return false;
      step = ConstantStep(ClassOfConstant(op), ReadReal(real));
      return true;
    case formula_op::Field:
    case formula_op::Lookup:
    case formula_op::ClassedField:
    case formula_op::ClassedLookup:
      return ReadReference(in, step);
    default:
      return false;
  }
}

// The length has to fit in one byte, so `bytes` may be at most 255 long.
void AppendPrefixed(std::string& out, std::string_view bytes) {
  out += static_cast<char>(bytes.size());
  out += bytes;
}

}  // namespace

std::optional<OperandClass> FormulaClassOf(FieldType type) {
  switch (type) {
    case FieldType::Number:
    case FieldType::CalcUntyped:
    case FieldType::CalcNumber:
      return OperandClass::Number;
    case FieldType::Date:
    case FieldType::CalcDate:
      return OperandClass::Date;
    case FieldType::Time:
    case FieldType::CalcTime:
      return OperandClass::Time;
    default:
      return std::nullopt;
  }
}

OperandClass ResultClassOf(FieldType type) {
  if (type == FieldType::CalcDate) return OperandClass::Date;
  if (type == FieldType::CalcTime) return OperandClass::Time;
  return OperandClass::Number;
}

bool DecodeFormula(std::string_view code, DecodedFormula& out) {
  out = DecodedFormula{};
  if (code.size() > kMaxCompiledFormula) return false;
  CodeReader in(code);
  // The prefix counts only as the first instruction; an 11 further on reaches ReadStep and fails
  // as unknown. An empty code decodes to no steps.
  if (!code.empty() && static_cast<uint8_t>(code[0]) == formula_op::Round) {
    uint8_t op = 0, digits = 0;
    if (!in.Byte(op) || !in.Byte(digits) || digits > kMaxRoundingDigits) return false;
    out.rounding = digits;
  }
  while (!in.done()) {
    FormulaStep step;
    if (!ReadStep(in, step)) return false;
    out.steps.push_back(std::move(step));
  }
  return true;
}

std::string EncodeFormula(const DecodedFormula& formula) {
  std::string out;
  if (formula.rounding) {
    out += static_cast<char>(formula_op::Round);
    out += static_cast<char>(*formula.rounding);
  }
  for (const FormulaStep& step : formula.steps) {
    // A constant's class needs no byte of its own, because the instruction (4, 9 or 12) already
    // tells it.
    out += static_cast<char>(step.op);
    if (step.kind == FormulaStep::Kind::Constant) AppendReal(out, step.constant);
    if (step.kind != FormulaStep::Kind::Field) continue;
    if (step.hasClassByte()) out += static_cast<char>(step.operandClass);
    if (step.isLookup()) AppendPrefixed(out, step.linkPath);
    AppendPrefixed(out, step.field);
  }
  return out;
}

// Looks at the first two bytes only and does not check the rest: 11 2 gives 2, while 11 12 gives
// 15 because 12 is above the limit of 9.
int GetRounding(std::string_view code) {
  if (code.size() < 2 || static_cast<uint8_t>(code[0]) != formula_op::Round)
    return kNoRoundingDigits;
  const int digits = static_cast<uint8_t>(code[1]);
  return digits <= kMaxRoundingDigits ? digits : kNoRoundingDigits;
}

FormulaStep OperatorStep(uint8_t op) {
  FormulaStep s;
  s.op = op;
  return s;
}

FormulaStep ConstantStep(OperandClass c, double value) {
  FormulaStep s;
  s.kind = FormulaStep::Kind::Constant;
  s.op = ConstantOp(c);
  s.operandClass = c;
  s.constant = value;
  return s;
}

// Always makes the form with a class byte, for numbers too, so that a number field encodes as 7 2
// and the prefixed key.
FormulaStep FieldStep(OperandClass c, std::string_view field) {
  FormulaStep s;
  s.kind = FormulaStep::Kind::Field;
  s.op = formula_op::ClassedField;
  s.operandClass = c;
  s.field = std::string(field);
  return s;
}

}  // namespace cv
