/*
 * Turns formula text into compiled code in three passes: Tokens cuts the text into operands,
 * operators and parentheses and resolves the field names, Postfix reorders them with an operator
 * stack, and CompileFormula counts the values held at once before the steps are encoded. Tokens
 * keep their offset in the text, so a later pass can still point at the place of a failure. The
 * first failure ends the work, and an empty reason in the shared problem means that nothing has
 * been refused so far.
 */
#include "definition/formula_compiler.h"

#include <charconv>
#include <vector>

#include "database/formula_code.h"
#include "database/formula_evaluation.h"
#include "definition/definition_lexer.h"
#include "platform/cp437.h"
#include "values/value_format.h"

namespace cv {

namespace {

constexpr std::string_view kOperandDue = "a field, a number or \"(\" is due here";

bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }
// Both brackets end a word too, so that in 'A]' the word is A and Tokens then meets the stray "]"
// and reports it.
bool EndsBareWord(char c) {
  return c == ' ' || c == '\t' || IsOperatorChar(c) || c == '(' || c == ')' || c == '[' ||
         c == ']';
}

uint8_t OperatorCode(char c) {
  switch (c) {
    case '+':
      return formula_op::Add;
    case '-':
      return formula_op::Subtract;
    case '*':
      return formula_op::Multiply;
    case '/':
      return formula_op::Divide;
    default:
      return formula_op::Power;
  }
}

// Results must stay above 0, because Postfix passes 0 to PopOperators to mean every operator down
// to the next "(".
int Priority(uint8_t op) {
  if (op == formula_op::Power) return 3;
  if (op == formula_op::Multiply || op == formula_op::Divide) return 2;
  return 1;
}

struct FormulaToken {
  enum class Kind : uint8_t { Operand, Operator, Open, Close };
  Kind kind = Kind::Operand;
  FormulaStep step;  // operands; operators carry their code in step.op
  size_t offset = 0;
};

// "12", "2.5", ".5": digits with at most one point.
bool ReadDecimal(std::string_view word, double& out) {
  size_t digits = 0, points = 0;
  for (char c : word) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  // At least one digit is required, so a lone "." is no number and word.front() below is never
  // taken from an empty word.
  if (digits == 0 || points > 1) return false;
  const std::string text = word.front() == '.' ? "0" + std::string(word) : std::string(word);
  // from_chars does not depend on the locale, so the point is the decimal sign everywhere. A value
  // out of range gives false, and Bare then tries the word as a field name.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

class Compiler {
 public:
  Compiler(std::string_view text, const FormulaFieldLookup& lookup, FormulaProblem& problem)
      : text_(text), lookup_(lookup), problem_(problem) {}

  bool Tokens(std::vector<FormulaToken>& out);
  bool Postfix(const std::vector<FormulaToken>& tokens, std::vector<FormulaToken>& out);

  // Returns false so that a caller can record the problem and leave in one statement.
  bool Fail(size_t offset, std::string reason) {
    problem_ = FormulaProblem{offset, std::move(reason)};
    return false;
  }

 private:
  bool Bracket(size_t& i, FormulaToken& t);
  bool Bare(size_t& i, FormulaToken& t);
  // The field of that name as an operand; false (with the problem) when it cannot be one.
  // `found` tells a missing field from one that may not be used.
  bool FieldOperand(std::string_view name, size_t offset, FormulaToken& t, bool& found);
  bool PopOperators(std::vector<FormulaToken>& stack, std::vector<FormulaToken>& out,
                    int priority);

  std::string_view text_;
  const FormulaFieldLookup& lookup_;
  FormulaProblem& problem_;
};

bool Compiler::FieldOperand(std::string_view name, size_t offset, FormulaToken& t,
                            bool& found) {
  FormulaField field;
  std::string why;
  found = lookup_(name, field, why);
  // An unknown name leaves problem_ untouched, which lets Bracket go on to try a date or a time; a
  // stated reason is final.
  if (!found) return why.empty() ? false : Fail(offset, why);
  const std::optional<OperandClass> c = FormulaClassOf(field.type);
  if (!c)
    return Fail(offset, "the field " + Quoted(name) +
                            " holds no number, date or time; a formula cannot use it");
  t.step = FieldStep(*c, field.key);
  if (!field.linkPath.empty()) {
    // The class and key set by FieldStep stay; only the operation changes and the link path is
    // added.
    t.step.op = formula_op::ClassedLookup;
    t.step.linkPath = field.linkPath;
  }
  return true;
}

// Expects i at the "[" and leaves it after the "]". A field is tried first, so a field whose name
// looks like a date wins over the date constant.
bool Compiler::Bracket(size_t& i, FormulaToken& t) {
  const size_t close = text_.find(']', i);
  if (close == std::string_view::npos) return Fail(i, "a \"[\" without its \"]\"");
  const std::string content = TrimFieldName(text_.substr(i + 1, close - i - 1));
  // i moves on before the content is checked, so the place of the "[" is kept for the messages.
  const size_t at = i;
  i = close + 1;
  if (content.empty()) return Fail(at, "empty brackets");
  bool found = false;
  if (FieldOperand(content, at, t, found)) return true;
  // Stops when the field exists but cannot be used, or when the lookup gave a reason; otherwise
  // that message would be replaced by one about dates and times.
  if (found || !problem_.reason.empty()) return false;
  if (const std::optional<CalendarDate> date = ReadDate(content)) {
    t.step = ConstantStep(OperandClass::Date, static_cast<double>(DayNumber(*date)));
    return true;
  }
  if (const std::optional<TimeOfDay> time = ReadTime(content)) {
    t.step = ConstantStep(OperandClass::Time, static_cast<double>(SecondCount(*time)));
    return true;
  }
  return Fail(at, "no field is named " + Quoted(content) + ", and it is not a date or a time");
}

// Tokens calls this only on a character that does not end a word, so the word has at least one
// character and i always advances.
bool Compiler::Bare(size_t& i, FormulaToken& t) {
  const size_t start = i;
  while (i < text_.size() && !EndsBareWord(text_[i])) ++i;
  const std::string_view word = text_.substr(start, i - start);
  double number = 0;
  // Numbers come before names, so a field named 12 can be reached only as [12].
  if (ReadDecimal(word, number)) {
    t.step = ConstantStep(OperandClass::Number, number);
    return true;
  }
  bool found = false;
  if (FieldOperand(word, start, t, found)) return true;
  if (found || !problem_.reason.empty()) return false;
  return Fail(start, "no field is named " + Quoted(word) +
                         " (a name with blanks or operators is written in brackets)");
}

bool Compiler::Tokens(std::vector<FormulaToken>& out) {
  size_t i = 0;
  while (i < text_.size()) {
    const char c = text_[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    FormulaToken t;
    t.offset = i;
    if (IsOperatorChar(c) || c == '(' || c == ')') {
      t.kind = IsOperatorChar(c) ? FormulaToken::Kind::Operator
               : c == '('        ? FormulaToken::Kind::Open
                                 : FormulaToken::Kind::Close;
      if (IsOperatorChar(c)) t.step = OperatorStep(OperatorCode(c));
      ++i;
    } else if (c == ']') {
      return Fail(i, "a \"]\" without its \"[\"");
    } else if (c == '[' ? !Bracket(i, t) : !Bare(i, t)) {
      return false;
    }
    out.push_back(std::move(t));
  }
  return true;
}

// Moves the operators of at least `priority` from the top of the stack to the output.
bool Compiler::PopOperators(std::vector<FormulaToken>& stack, std::vector<FormulaToken>& out,
                            int priority) {
  // A "(" is not an operator and stops the loop, which keeps the operators outside a parenthesis
  // waiting. Taking equal priorities as well makes operators left-associative: in A-B-C the second
  // minus pops the first, giving A B - C -.
  while (!stack.empty() && stack.back().kind == FormulaToken::Kind::Operator &&
         Priority(stack.back().step.op) >= priority) {
    out.push_back(std::move(stack.back()));
    stack.pop_back();
  }
  return true;
}

// Operands go straight to the output while operators wait on the stack for their right side.
// `operandDue` says which kind of token may come next. For 2*(3+4) the output takes 2, 3 and 4
// while the stack grows to * ( +; the ")" moves + out and drops the "(", and the end moves * out:
// 2 3 4 + *.
bool Compiler::Postfix(const std::vector<FormulaToken>& tokens,
                       std::vector<FormulaToken>& out) {
  std::vector<FormulaToken> stack;  // operators and "("
  bool operandDue = true;
  for (const FormulaToken& t : tokens) {
    // Only the zero is added here. The minus itself then goes through the switch as an ordinary
    // operator, which is why operandDue must be cleared first.
    if (operandDue && t.kind == FormulaToken::Kind::Operator &&
        t.step.op == formula_op::Subtract) {
      FormulaToken zero;
      zero.step = ConstantStep(OperandClass::Number, 0);
      zero.offset = t.offset;
      out.push_back(std::move(zero));
      operandDue = false;
    }
    switch (t.kind) {
      case FormulaToken::Kind::Operand:
        if (!operandDue) return Fail(t.offset, "an operator or \")\" is due here");
        out.push_back(t);
        operandDue = false;
        break;
      case FormulaToken::Kind::Open:
        if (!operandDue) return Fail(t.offset, "an operator is due before \"(\"");
        stack.push_back(t);
        break;
      case FormulaToken::Kind::Operator:
        if (operandDue) return Fail(t.offset, std::string(kOperandDue));
        PopOperators(stack, out, Priority(t.step.op));
        stack.push_back(t);
        operandDue = true;
        break;
      case FormulaToken::Kind::Close:
        if (operandDue) return Fail(t.offset, std::string(kOperandDue));
        PopOperators(stack, out, 0);
        if (stack.empty()) return Fail(t.offset, "a \")\" without its \"(\"");
        // operandDue stays false, since the closed parenthesis counts as a finished operand and an
        // operator or another ")" must follow.
        stack.pop_back();
        break;
    }
  }
  // Checked before operandDue, which is also still true for an empty formula and would give the
  // less fitting message.
  if (tokens.empty()) return Fail(0, "the formula is empty");
  if (operandDue)
    return Fail(text_.size(), "the formula ends where " + std::string(kOperandDue));
  PopOperators(stack, out, 0);
  // All operators above the last "(" have been moved out, so the top of the stack is the innermost
  // one left open: for '((A' the offset is 1.
  if (!stack.empty()) return Fail(stack.back().offset, "a \"(\" without its \")\"");
  return true;
}

}  // namespace

bool CompileFormula(std::string_view text, std::optional<int> rounding,
                    const FormulaFieldLookup& lookup, std::string& code,
                    FormulaProblem& problem) {
  problem = FormulaProblem{};
  Compiler compiler(text, lookup, problem);
  std::vector<FormulaToken> tokens, postfix;
  if (!compiler.Tokens(tokens) || !compiler.Postfix(tokens, postfix)) return false;
  DecodedFormula formula;
  formula.rounding = rounding;
  size_t depth = 0;
  for (FormulaToken& t : postfix) {
    // An operand adds a value; an operator takes two and leaves one. A+B*C, as A B C * +, runs
    // through depths 1, 2, 3, 2, 1. Postfix has made sure that each operator has both its
    // operands, so the unsigned count cannot wrap.
    depth = t.kind == FormulaToken::Kind::Operand ? depth + 1 : depth - 1;
    if (depth > kFormulaStackDepth)
      return compiler.Fail(t.offset, "the formula needs more than " +
                                         std::to_string(kFormulaStackDepth) +
                                         " values at once; use parentheses less deeply");
    formula.steps.push_back(std::move(t.step));
  }
  code = EncodeFormula(formula);
  // The length is known only after encoding, so `code` has been set even when this fails; it is
  // valid only when true is returned.
  if (code.size() > kMaxCompiledFormula)
    return compiler.Fail(0, "the compiled formula takes " + std::to_string(code.size()) +
                                " bytes; at most " + std::to_string(kMaxCompiledFormula));
  return true;
}

}  // namespace cv
