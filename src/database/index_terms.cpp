/*
 * Cuts a field value or find criterion into sortable byte terms and turns such terms back into
 * readable text. A reader keeps one position in its copy of the text; each step moves it past an
 * operator, one term of the kind chosen by the field type, and a range marker, and the next step
 * goes on from there. Words are cut by two character tables in which a blank means "not part of a
 * word", while numbers, dates and times go through encoders. The decoding at the end mirrors those
 * encoders bit for bit, so the two sides must change together, and any change to the terms puts
 * existing indexes out of step.
 */
#include "database/index_terms.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "values/value_format.h"

namespace cv {

namespace {

constexpr size_t kMaxWordLength = 20;
// With a sign, 100 digits make 101 half-bytes, which fill 51 bytes; the leading count byte brings
// the longest number term to 52.
constexpr size_t kMaxNumberDigits = 100;
constexpr int kMaxIntegerDigits = 99;

using Table = std::array<uint8_t, 256>;

// Both ends are included. The counter is an int because a uint8_t could never pass 255 and the
// loop would not end.
constexpr void Set(Table& t, int from, int to, int value) {
  for (int c = from; c <= to; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(value);
}
constexpr void Keep(Table& t, int from, int to) {
  for (int c = from; c <= to; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
}

// The blank fill must come first, since later entries overwrite it. Accented letters mostly fold
// to their base letter here, so 131 to 133 all become 'A'. The marks & ' - / stay blank, so no
// word can start with one.
constexpr Table MakeUpperTable() {
  Table t{};
  Set(t, 0, 255, ' ');
  Keep(t, '0', '9');
  Keep(t, 'A', 'Z');
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 32);
  Keep(t, 128, 128);
  Set(t, 129, 129, 85);
  Set(t, 130, 130, 144);
  Set(t, 131, 133, 65);
  Set(t, 134, 134, 143);
  Set(t, 135, 135, 128);
  Set(t, 136, 138, 69);
  Set(t, 139, 141, 73);
  Set(t, 142, 142, 65);
  Keep(t, 143, 144);
  Set(t, 145, 146, 146);
  Set(t, 147, 149, 79);
  Set(t, 150, 151, 85);
  Set(t, 152, 152, 89);
  Set(t, 153, 153, 79);
  Set(t, 154, 154, 85);
  Set(t, 160, 160, 65);
  Set(t, 161, 161, 73);
  Set(t, 162, 162, 79);
  Set(t, 163, 163, 85);
  Set(t, 164, 165, 165);
  Set(t, 166, 166, 65);
  Set(t, 167, 167, 79);
  Keep(t, 225, 225);
  return t;
}

// Unlike the upper-case table, this one keeps & ' - / and most accented lower-case letters, so
// 'AT&T' stays one word, 'At&t'. Both cases of a letter must map to the same byte, as 128 and 135
// both give 135.
constexpr Table MakeWordTable() {
  Table t{};
  Set(t, 0, 255, ' ');
  Keep(t, '&', '\'');  // 38, 39
  Keep(t, '-', '-');
  Keep(t, '/', '/');
  Keep(t, '0', '9');
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = static_cast<uint8_t>(c + 32);
  Keep(t, 'a', 'z');
  Set(t, 128, 128, 135);
  Set(t, 129, 129, 117);
  Keep(t, 130, 131);
  Set(t, 132, 132, 97);
  Keep(t, 133, 141);
  Set(t, 142, 142, 97);
  Set(t, 143, 143, 134);
  Set(t, 144, 144, 130);
  Set(t, 145, 146, 145);
  Keep(t, 147, 147);
  Set(t, 148, 148, 111);
  Keep(t, 149, 152);
  Set(t, 153, 153, 111);
  Set(t, 154, 154, 117);
  Keep(t, 160, 164);
  Set(t, 165, 165, 164);
  Keep(t, 166, 167);
  Keep(t, 225, 225);
  return t;
}

constexpr Table kUpperTable = MakeUpperTable();
constexpr Table kWordTable = MakeWordTable();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
uint8_t Byte(char c) { return static_cast<uint8_t>(c); }
bool IsTrimmed(char c) { return c == '&' || c == '\'' || c == '-' || c == '/'; }

// The bytes of a number term from its digits (as characters), the count of those that
// stand before the point, and the sign.
std::string EncodeNumber(const std::string& digits, int integerDigits, bool negative) {
  // Half-bytes: each digit + 1, then a 0 that marks a negative number, then a 0 that fills
  // the last byte.
  const size_t halves = digits.size() + (negative ? 1 : 0);
  // Adding one to each digit leaves 0 free as an end mark that sorts below every digit. Past the
  // digits this gives 0, which serves both as the negative mark and as the filler.
  const auto half = [&](size_t i) {
    return i < digits.size() ? static_cast<uint8_t>(digits[i] - '0' + 1) : uint8_t{0};
  };
  std::string term;
  term.reserve(1 + (halves + 1) / 2);
  // Numbers with more integer digits sort higher. This byte runs from 80 to E3, and complemented
  // from 7F down to 1C, so negative numbers come before all others.
  term += static_cast<char>(0x80 + std::min(integerDigits, kMaxIntegerDigits));
  for (size_t i = 0; i < halves; i += 2)
    term += static_cast<char>((half(i) << 4) | half(i + 1));
  // The extra 0 half-byte keeps negative numbers in order: -12 gives 82 23 00, complemented 7D DC
  // FF, which sorts after -12.5 (7D DC 9F). Without it -12 would be 7D DC, a prefix of the other,
  // and would sort first.
  if (negative) {
    for (char& b : term) b = static_cast<char>(255 - Byte(b));
  }
  return term;
}

std::string NumberTermText(std::string_view term) {
  if (term.empty()) return {};
  std::string bytes(term);
  bool negative = Byte(bytes[0]) < 0x80;
  if (negative) {
    for (char& b : bytes) b = static_cast<char>(255 - Byte(b));
  }
  const int integerDigits = Byte(bytes[0]) - 0x80;
  if (integerDigits < 0 || integerDigits > kMaxIntegerDigits) return {};
  std::string digits;
  for (size_t i = 1; i < bytes.size(); ++i) {
    // A 0 half-byte ends the digits. The break leaves only this inner loop; the test after it ends
    // the outer one.
    for (int half : {Byte(bytes[i]) >> 4, Byte(bytes[i]) & 0x0F}) {
      if (half == 0) break;
      if (half > 10) return {};
      digits += static_cast<char>('0' + half - 1);
    }
    if ((Byte(bytes[i]) & 0x0F) == 0) break;
  }
  std::string text;
  // Without a fraction the digits are the whole text, zero-filled up to the integer count; zero
  // has no digits at all and needs its "0" put in. For .05 the count is 0 and the digits are 05,
  // so the other branch gives ".05".
  if (static_cast<int>(digits.size()) <= integerDigits) {
    text = digits + std::string(static_cast<size_t>(integerDigits) - digits.size(), '0');
    if (text.empty()) text = "0";
  } else {
    text = digits.substr(0, static_cast<size_t>(integerDigits)) + "." +
           digits.substr(static_cast<size_t>(integerDigits));
  }
  if (negative) text.insert(text.begin(), '-');
  return text;
}

}  // namespace

TermKind TermKindOf(FieldType type) {
  if (IsTextResult(type)) return TermKind::Word;
  switch (type) {
    case FieldType::Number:
    case FieldType::CalcUntyped:
    case FieldType::CalcNumber:
      return TermKind::Number;
    case FieldType::Date:
    case FieldType::CalcDate:
      return TermKind::Date;
    default:
      return TermKind::Time;
  }
}

uint8_t UpperCaseMap(uint8_t c) { return kUpperTable[c]; }
uint8_t WordMap(uint8_t c) { return kWordTable[c]; }

// The month needs four bits and the day five, so the month's top bit moves into the year byte.
// July 3, 2024 gives 14 30 E3 and August 1, 2024 gives 14 31 01, still in calendar order.
std::string DateTerm(const CalendarDate& date) {
  std::string term(3, '\0');
  term[0] = static_cast<char>(date.year / 100);
  term[1] = static_cast<char>(2 * (date.year % 100) + (date.month >= 8 ? 1 : 0));
  term[2] = static_cast<char>(32 * (date.month % 8) + date.day);
  return term;
}

// The fields are packed from the top bit down, so byte order is time order: 13:45:30 gives 6D AF
// 00.
std::string TimeTerm(const TimeOfDay& time) {
  const uint32_t bits = (static_cast<uint32_t>(time.hour) << 19) |
                        (static_cast<uint32_t>(time.minute) << 13) |
                        (static_cast<uint32_t>(time.second) << 7);
  std::string term(3, '\0');
  term[0] = static_cast<char>((bits >> 16) & 0xFF);
  term[1] = static_cast<char>((bits >> 8) & 0xFF);
  term[2] = static_cast<char>(bits & 0xFF);
  return term;
}

std::string ZeroTerm() { return EncodeNumber({}, 0, false); }
std::string NegativeZeroTerm() { return EncodeNumber({}, 0, true); }

// No valid date has day 0, so this term cannot clash with one. It sorts before all dates, whereas
// the term for no time sorts after 23:59:59.
std::string NoDateTerm() { return std::string(3, '\0'); }
std::string NoTimeTerm() { return TimeTerm(TimeOfDay{24, 0, 0}); }

TermReader::TermReader(FieldType type, std::string_view value)
    : kind_(TermKindOf(type)), text_(value) {
  // Peek returns a zero byte for the end of the text, so one inside the value would cut off
  // everything behind it.
  std::replace(text_.begin(), text_.end(), '\0', ' ');
}

char TermReader::Peek(size_t ahead) const {
  const size_t at = pos_ + ahead;
  return at < text_.size() ? text_[at] : '\0';
}

void TermReader::ReadOperator() {
  // Skips blanks and punctuation such as '$', but stops at '-' and '.', which may belong to a
  // number like -5 or .05.
  for (char c = Peek(); c != '\0' && c != '-' && c != '.' && c != '<' && c != '>' && c != '=' &&
                        UpperCaseMap(Byte(c)) == ' ';
       c = Peek()) {
    ++pos_;
  }
  switch (Peek()) {
    case '<':
      ++pos_;
      if (Peek() == '=') {
        ++pos_;
        op_ = TermOp::LessEqual;
      } else if (Peek() == '>') {
        ++pos_;
        // A plain "<>" sets only the negation and leaves the operator at None.
        negated_ = true;
        if (Peek() == '=') {
          ++pos_;
          op_ = TermOp::Equal;
        }
      } else {
        op_ = TermOp::Less;
      }
      break;
    case '>':
      ++pos_;
      if (Peek() == '=') {
        ++pos_;
        op_ = TermOp::GreaterEqual;
      } else {
        op_ = TermOp::Greater;
      }
      break;
    case '=':
      ++pos_;
      op_ = TermOp::Equal;
      break;
    default:
      break;
  }
}

bool TermReader::NextTerm() {
  term_.clear();
  op_ = TermOp::None;
  negated_ = false;
  range_ = false;
  ReadOperator();
  // Whenever a reader returns true, the position must have moved on, or loops such as the one in
  // ValueTerms would never end.
  bool produced = false;
  switch (kind_) {
    case TermKind::Word:
      produced = ReadWord();
      break;
    case TermKind::Number:
      produced = ReadNumber();
      break;
    case TermKind::Date:
      produced = ReadDate();
      break;
    case TermKind::Time:
      produced = ReadTime();
      break;
  }
  if (!produced) return false;
  while (Peek() == ' ') ++pos_;
  // Two or three dots make a range marker; a single dot is left for the next call.
  if (Peek() == '.' && Peek(1) == '.') {
    pos_ += Peek(2) == '.' ? 3 : 2;
    range_ = true;
  }
  return true;
}

bool TermReader::ReadWord() {
  while (Peek() != '\0' && UpperCaseMap(Byte(Peek())) == ' ') ++pos_;
  if (Peek() == '\0') return false;
  char prev = Peek();
  term_ += static_cast<char>(UpperCaseMap(Byte(prev)));
  ++pos_;
  auto append = [this](char c) {
    // Characters past the limit are dropped but still consumed, so the tail of a long word does
    // not become a second term.
    if (term_.size() < kMaxWordLength) term_ += c;
  };
  for (char c = Peek(); c != '\0'; c = Peek()) {
    if (c == ',' || c == '.' || c == ':') {
      // Between two digits these marks do not end the word: '10:30' stays whole and '1,250.5'
      // becomes '1250.5', losing only the comma.
      if (!(IsDigit(prev) && IsDigit(Peek(1)))) break;
      if (c != ',') append(c);
    } else {
      const uint8_t m = WordMap(Byte(c));
      if (m == ' ') break;
      append(static_cast<char>(m));
    }
    prev = c;
    ++pos_;
  }
  // A run of the same mark loses just its last one: 'Jones--' becomes 'Jones-', while two
  // different marks at the end both go.
  while (IsTrimmed(term_.back())) {
    const char removed = term_.back();
    term_.pop_back();
    if (term_.back() == removed) break;  // the first character is never trimmed
  }
  return true;
}

// Takes everything up to the end or a "..", ignoring other characters, so a stored value normally
// gives one number: '1,250.00' collects 125000 with four integer digits, then drops the two
// fraction zeros.
bool TermReader::ReadNumber() {
  std::string digits;
  int integerDigits = 0;
  bool negative = false;
  bool point = false;
  bool anyDigit = false;
  for (char c = Peek(); c != '\0' && !(c == '.' && Peek(1) == '.'); c = Peek()) {
    ++pos_;
    if (IsDigit(c)) {
      anyDigit = true;
      // Zeros right after the point are kept because they carry place value: '0.05' gives the
      // digits 05 with no integer digits, encoded 80 16.
      if (!point && c == '0' && digits.empty()) continue;  // a leading zero
      if (digits.size() >= kMaxNumberDigits) continue;
      digits += c;
      if (!point) ++integerDigits;
    } else if (c == '-') {
      // A minus counts until the first digit is stored; in '5-3' it is ignored and the number is
      // 53.
      if (digits.empty()) negative = true;
    } else if (c == '.') {
      point = true;
    }
  }
  if (!anyDigit) return false;
  // Zeros after the last non-zero digit of the fraction carry no value.
  while (static_cast<int>(digits.size()) > integerDigits && digits.back() == '0') {
    digits.pop_back();
  }
  // "-0" is a negative number without digits (7F FF), as other writers index it too: a
  // term computed otherwise would put the index out of step with their files.
  term_ = EncodeNumber(digits, integerDigits, negative);
  return true;
}

bool TermReader::ReadDate() {
  while (Peek() == ' ') ++pos_;
  if (Peek() == '\0') return false;
  const DateScan scan = ScanDate(text_, pos_);
  term_ = scan.valid ? DateTerm(scan.date) : NoDateTerm();
  return true;
}

bool TermReader::ReadTime() {
  while (Peek() == ' ') ++pos_;
  if (Peek() == '\0') return false;
  const TimeScan scan = ScanTime(text_, pos_);
  if (!scan.sawDigit) ++pos_;  // the character can start no time: step over it
  term_ = scan.valid ? TimeTerm(scan.time) : NoTimeTerm();
  return true;
}

std::vector<std::string> ValueTerms(FieldType type, std::string_view value) {
  std::vector<std::string> terms;
  TermReader reader(type, value);
  while (reader.NextTerm()) terms.push_back(reader.Term());
  // Sorting must come first, as unique drops only neighbours. std::string compares bytes as
  // unsigned, so 7F FF stands before 80.
  std::sort(terms.begin(), terms.end());
  terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
  return terms;
}

std::string TermText(FieldType type, std::string_view term) {
  switch (TermKindOf(type)) {
    case TermKind::Word:
      return std::string(term);
    case TermKind::Number:
      return NumberTermText(term);
    case TermKind::Date: {
      if (term.size() != 3) return {};
      const int century = Byte(term[0]);
      const int b1 = Byte(term[1]);
      const int b2 = Byte(term[2]);
      // For 14 31 01 the year is 20 * 100 + 49 / 2 = 2024; the odd middle byte adds 8 to month 0,
      // giving August 1.
      CalendarDate d{century * 100 + b1 / 2, 0, b2 % 32};
      d.month = b2 / 32 + ((b1 & 1) ? 8 : 0);
      if (!IsValidDate(d)) return {};
      return DateText(d);
    }
    case TermKind::Time: {
      if (term.size() != 3) return {};
      const uint32_t bits = (static_cast<uint32_t>(Byte(term[0])) << 16) |
                            (static_cast<uint32_t>(Byte(term[1])) << 8) | Byte(term[2]);
      const TimeOfDay t{static_cast<int>(bits >> 19), static_cast<int>((bits >> 13) & 0x3F),
                        static_cast<int>((bits >> 7) & 0x3F)};
      // Hour 24 is let through so that the term for no time shows as 24:00:00.
      if (t.minute > 59 || t.second > 59 || t.hour > 24) return {};
      char buf[16];
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
      return buf;
    }
  }
  return {};
}

}  // namespace cv
