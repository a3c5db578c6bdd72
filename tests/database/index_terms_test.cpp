/*
 * Checks how field values turn into index terms, byte strings whose plain byte order has to follow
 * the order of the values. Most tests go through Terms(), which runs a fresh TermReader over a
 * value until NextTerm() fails, or HexTerms(), which shows the same bytes as hex, and compare the
 * result with fixed tables. Number, date and time terms are also compared with their neighbours
 * over lists, random pairs and whole ranges. Later tests cover search operators and ranges, the
 * sorted sets of ValueTerms() and the way back through TermText(). Reader state such as Op() and
 * RangeFollows() is read after NextTerm().
 */
#include "database/index_terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/store_fixture.h"
#include "values/number_text.h"
#include "values/value_format.h"

namespace cv {
namespace {

using test::Hex;

// All terms of a value in reading order.
std::vector<std::string> Terms(FieldType type, std::string_view value) {
  std::vector<std::string> out;
  TermReader reader(type, value);
  while (reader.NextTerm()) out.push_back(reader.Term());
  return out;
}

// Number, date and time terms are raw bytes, so the hex form keeps tables and failure messages
// readable: "5" comes out as "81 60".
std::vector<std::string> HexTerms(FieldType type, std::string_view value) {
  std::vector<std::string> out;
  for (const auto& t : Terms(type, value)) out.push_back(Hex(t));
  return out;
}

using Words = std::vector<std::string>;

// The first letter takes its upper-case form and the rest their lower-case form, so "smith" and
// "SMITH" share one term. Marks such as "/" stay inside a word but a trailing one is dropped:
// "and/or/" gives "And/or". Commas and points depend on their neighbours: "1,000" loses its comma
// and stays whole, "3.5" keeps its point, "a,b" splits. A word is cut at 20 characters, and the
// remainder is skipped rather than becoming a second term.
TEST(WordTerms, CutWordsThroughBothTables) {
  struct Case {
    const char* value;
    Words terms;
  };
  // Some literals are split in two because a hex escape takes in all hex digits that follow it: in
  // "\x81ber" the b and e would become part of the number.
  const Case cases[] = {
      {"smith", {"Smith"}},
      {"SMITH", {"Smith"}},
      {"Main St.", {"Main", "St"}},
      {"O'Neil's", {"O'neil's"}},
      {"rock-'n'-roll--", {"Rock-'n'-roll-"}},
      {"abc&'", {"Abc"}},  // different trailing marks all go
      {"and/or/", {"And/or"}},
      {"1,000 and 3.5", {"1000", "And", "3.5"}},
      {"12:30", {"12:30"}},
      {"a,b", {"A", "B"}},  // a comma not between digits ends the word
      {"1,", {"1"}},
      {"end.", {"End"}},
      {"  --x  ", {"X"}},  // a word never starts with a kept mark
      {"tom&jerry", {"Tom&jerry"}},
      {"abcdefghijklmnopqrstuvwxyz next", {"Abcdefghijklmnopqrst", "Next"}},
      {"", {}},
      {" .,;!? ", {}},
      // Accented letters: the first through the upper-case table, the rest lower.
      {"\x81"
       "ber \x8E"
       "RGER",
       {"Uber", "Arger"}},                                  // über ÄRGER
      {"Gr\x81\xE1 B\x84r", {"Gru\xE1", "Bar"}},            // Grüß Bär
      {"\x82t\x82 \x90T\x90", {"\x90t\x82", "\x90t\x82"}},  // été ÉTÉ
      {"\xA4"
       "and\xA5",
       {"\xA5"
        "and\xA4"}},  // ñandÑ
      {"\xE1"
       "e",
       {"\xE1"
        "e"}},                 // ß stays
      {"x\x9By", {"X", "Y"}},  // ¢ separates
  };
  for (const auto& c : cases) EXPECT_EQ(Terms(FieldType::Text, c.value), c.terms) << c.value;
  EXPECT_EQ(Terms(FieldType::CalcText, "red car"), (Words{"Red", "Car"}));
}

// A code that both tables map to 32 separates words. The marks 38, 39, 45 and 47 map to 32 in the
// upper-case table but to themselves in the word table, so they can continue a word but not start
// one. The point, 46, is 32 in both, so the one kept in "3.5" comes from a rule of the reader and
// not from these tables.
TEST(WordTerms, TablesMatchTheirDefinitionAtEveryCode) {
  // Spot checks across the table: separators, letters and the accented ranges.
  struct Case {
    int code, upper, word;
  };
  // The two columns are not plain case pairs. Code 131 becomes an unaccented A (65) at the start
  // of a word but stays 131 inside it, while 132 loses its accent in both places (65 and 97).
  const Case cases[] = {
      {0, 32, 32},     {32, 32, 32},    {38, 32, 38},    {39, 32, 39},    {45, 32, 45},
      {47, 32, 47},    {46, 32, 32},    {48, 48, 48},    {65, 65, 97},    {97, 65, 97},
      {122, 90, 122},  {128, 128, 135}, {129, 85, 117},  {130, 144, 130}, {131, 65, 131},
      {132, 65, 97},   {133, 65, 133},  {134, 143, 134}, {135, 128, 135}, {136, 69, 136},
      {139, 73, 139},  {141, 73, 141},  {142, 65, 97},   {143, 143, 134}, {144, 144, 130},
      {145, 146, 145}, {146, 146, 145}, {147, 79, 147},  {148, 79, 111},  {149, 79, 149},
      {150, 85, 150},  {152, 89, 152},  {153, 79, 111},  {154, 85, 117},  {155, 32, 32},
      {160, 65, 160},  {161, 73, 161},  {162, 79, 162},  {163, 85, 163},  {164, 165, 164},
      {165, 165, 164}, {166, 65, 166},  {167, 79, 167},  {168, 32, 32},   {224, 32, 32},
      {225, 225, 225}, {226, 32, 32},   {255, 32, 32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCaseMap(static_cast<uint8_t>(c.code)), c.upper) << c.code;
    EXPECT_EQ(WordMap(static_cast<uint8_t>(c.code)), c.word) << c.code;
  }
}

// The first byte is 0x80 plus the count of digits before the point, and each kept digit follows as
// a half-byte holding digit + 1, with 0 as filler. "12.50" has two digits before the point and
// drops its last zero, so 1, 2, 5 become 2, 3, 6: "82 23 60". Adding 1 keeps a real zero apart
// from the filler, as in "10", which gives "82 21".
TEST(NumberTerms, EncodeDigitsAsHalfBytes) {
  struct Case {
    const char* value;
    const char* term;
  };
  // A negative number is the complement of its positive form with one more zero half-byte after
  // the digits. "-1.5" starts from 81 26 00 and becomes 7E D9 FF. That closing F makes a shorter
  // number sort after a longer one that begins alike: -12 ends in FF, so it stands above -12.3, as
  // it must.
  const Case cases[] =
      {
          {"5", "81 60"},
          {"10", "82 21"},
          {"0.5", "80 60"},
          {"0.05", "80 16"},
          {"12.50", "82 23 60"},
          {"$1,250.00", "84 23 61"},
          {"007", "81 80"},
          {"100", "83 21 10"},
          {"0", "80"},
          {"0.000", "80"},
          {"-0", "7F FF"},  // a negative number without digits, as other writers index it
          {"-0.00", "7F FF"},
          {"-5", "7E 9F"},
          {"-1", "7E DF"},
          {"-1.5", "7E D9 FF"},
          {"-12", "7D DC FF"},
          {"1-2", "82 23"},      // a "-" after the first kept digit is ignored
          {"5 10", "83 62 10"},  // the whole value is one number
          {"1.2.3", "81 23 40"},
          {"abc 4", "81 50"},
      };
  for (const auto& c : cases) {
    // Comparing with a one-element list also proves that the value gives no second term.
    EXPECT_EQ(HexTerms(FieldType::Number, c.value), Words{c.term}) << c.value;
  }
  // Text without digits gives no number term at all, unlike an unreadable date or time, which gets
  // a term of its own.
  EXPECT_EQ(Terms(FieldType::Number, "abc"), Words{});
  EXPECT_EQ(Terms(FieldType::Number, ""), Words{});
  EXPECT_EQ(Terms(FieldType::CalcNumber, "10"), Terms(FieldType::Number, "10"));
  EXPECT_EQ(Terms(FieldType::CalcUntyped, "10"), Terms(FieldType::Number, "10"));
}

// The caps keep the first byte and the length in bounds. 0xE3 is 0x80 + 99, and 100 digits fill 50
// bytes after it, which makes 51. The negative form needs one more half-byte for its sign, which
// opens a 52nd byte.
TEST(NumberTerms, LongNumbersAreCapped) {
  const auto t150 = Terms(FieldType::Number, std::string(150, '7'));
  ASSERT_EQ(t150.size(), 1u);
  EXPECT_EQ(static_cast<uint8_t>(t150[0][0]), 0xE3);  // 99 digits before the point at most
  EXPECT_EQ(t150[0].size(), 51u);                     // 100 digits kept
  const auto neg = Terms(FieldType::Number, "-" + std::string(254, '9'));
  ASSERT_EQ(neg.size(), 1u);
  EXPECT_EQ(neg[0].size(), 52u);  // 100 digits, the sign half-byte, padding
  EXPECT_LE(neg[0].size(), 63u);  // always one key component
}

// The list mixes signs, lengths and fractions because each is ordered by another part of the term:
// the sign and the digit count by the first byte, the rest by the half-bytes.
TEST(NumberTerms, SortByValue) {
  const char* ascending[] = {"-1000", "-999.5", "-12", "-5",  "-1.5", "-1",   "-.5",
                             "-.05",  "0",      ".05", ".5",  "1",    "1.5",  "5",
                             "9.99",  "10",     "12",  "100", "999",  "1000", "12345.6"};
  std::vector<std::string> terms;
  // at(0) throws if a value gives no term, so a missing term cannot shift the later comparisons.
  for (const char* v : ascending) terms.push_back(Terms(FieldType::Number, v).at(0));
  for (size_t i = 1; i < terms.size(); ++i) {
    // std::string compares its characters as unsigned bytes, so 0x7E sorts below 0x81 even where
    // char is signed.
    EXPECT_LT(terms[i - 1], terms[i]) << ascending[i - 1] << " < " << ascending[i];
  }
  // Negative and positive terms of one magnitude are complements.
  const std::string pos = Terms(FieldType::Number, "5")[0];
  const std::string neg = Terms(FieldType::Number, "-5")[0];
  EXPECT_EQ(static_cast<uint8_t>(neg[0]), 255 - static_cast<uint8_t>(pos[0]));
}

// Compares the order of terms with the order of the values from ReadNumber() for 20000 pairs. The
// fixed seed makes a failure repeatable.
TEST(NumberTerms, OrderAsTheirValuesForRandomNumbers) {
  std::mt19937 rng(12345);
  // Both digit runs may be empty, so texts such as "", "-" and "." turn up as well. They test that
  // the reader and ReadNumber() agree on what is no number.
  auto randomNumber = [&rng]() {
    std::string text;
    if (rng() % 2) text += '-';
    const int intDigits = static_cast<int>(rng() % 6);
    for (int i = 0; i < intDigits; ++i) text += static_cast<char>('0' + rng() % 10);
    if (rng() % 2) {
      text += '.';
      const int fracDigits = static_cast<int>(rng() % 5);
      for (int i = 0; i < fracDigits; ++i) text += static_cast<char>('0' + rng() % 10);
    }
    return text;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = randomNumber(), b = randomNumber();
    const auto va = ReadNumber(a), vb = ReadNumber(b);
    const auto ta = Terms(FieldType::Number, a), tb = Terms(FieldType::Number, b);
    // A value exists exactly when there is one term; this has to hold before ta[0] is used below.
    ASSERT_EQ(va.has_value(), ta.size() == 1) << a;
    if (!va || !vb) continue;
    // "-0" and "0" are two neighbouring terms (the search takes both).
    if (*va == 0 && *vb == 0) continue;
    ASSERT_EQ(*va < *vb, ta[0] < tb[0]) << a << " vs " << b;
    // Equality is checked as well as order, so different spellings of one value, such as "1.50"
    // and "01.5", must share a term.
    ASSERT_EQ(*va == *vb, ta[0] == tb[0]) << a << " vs " << b;
  }
}

// The first byte is the century, and the next two pack the year within it in 7 bits, the month in
// 4 and the day in 5. For 12/25/1988 that is 19 (0x13), then 88, 12 and 25 as 1011000 1100 11001,
// which is B1 99. A text that is no date, including 2/29/1900 in a year without a leap day, gives
// three zero bytes.
TEST(DateTerms, EncodeCenturyYearMonthAndDay) {
  struct Case {
    const char* value;
    const char* term;
  };
  const Case cases[] = {
      {"12/25/88", "13 B1 99"},  {"12-25-1988", "13 B1 99"}, {"1/1/2000", "14 00 21"},
      {"7/31/1999", "13 C6 FF"}, {"8/1/1999", "13 C7 01"},   {"12/31/3000", "1E 01 9F"},
      {"2/29/88", "13 B0 5D"},   {"2/30/90", "00 00 00"},    {"2/29/1900", "00 00 00"},
      {"hello", "00 00 00"},
  };
  for (const auto& c : cases) {
    const auto terms = HexTerms(FieldType::Date, c.value);
    // Stops before terms[0] is read from an empty list; further terms of the value are not
    // compared here.
    ASSERT_FALSE(terms.empty()) << c.value;
    EXPECT_EQ(terms[0], c.term) << c.value;
  }
  // An empty or blank date gives no term, so it differs from an unreadable one with its 00 00 00.
  EXPECT_EQ(Terms(FieldType::Date, ""), Words{});
  EXPECT_EQ(Terms(FieldType::Date, "   "), Words{});
  EXPECT_EQ(Terms(FieldType::CalcDate, "12/25/88"), Terms(FieldType::Date, "12/25/88"));
}

TEST(DateTerms, SortByDate) {
  // The impossible date 2/30/90 stands first because its zero term sorts below even 1/1/0001,
  // which packs to 00 02 21.
  const char* ascending[] = {"2/30/90", "1/1/0001", "12/31/1899", "1/1/1900", "7/31/88",
                             "8/1/88",  "12/25/88", "1/1/89",     "1/1/2000", "12/31/3000"};
  std::vector<std::string> terms;
  for (const char* v : ascending) terms.push_back(Terms(FieldType::Date, v).at(0));
  for (size_t i = 1; i < terms.size(); ++i) {
    EXPECT_LT(terms[i - 1], terms[i]) << ascending[i - 1] << " < " << ascending[i];
  }
}

// The range crosses two century changes, 1899 to 1900 and 1999 to 2000, where the low bytes fall
// back and the century byte alone must keep the order.
TEST(DateTerms, OrderAsDayNumbersForEveryDayOfSomeYears) {
  // An empty string sorts before any term, so the first day passes without a special case.
  std::string previous;
  for (int64_t day = DayNumber(CalendarDate{1899, 1, 1});
       day <= DayNumber(CalendarDate{2001, 12, 31}); ++day) {
    const auto terms = Terms(FieldType::Date, DateText(day));
    ASSERT_EQ(terms.size(), 1u);
    ASSERT_LT(previous, terms[0]) << DateText(day);
    previous = terms[0];
  }
}

// The top 17 of 24 bits hold the hour (5), minute (6) and second (6), and the low 7 stay zero.
// 13:30 is 01101 011110 000000, which gives 6B C0 00. A value that is no time gets C0 00 00, the
// pattern of hour 24. "1:30" without a mark falls there too, while "13:30" does not.
TEST(TimeTerms, PackHoursMinutesAndSeconds) {
  struct Case {
    const char* value;
    const char* term;
  };
  const Case cases[] = {
      {"0:00", "00 00 00"},     {"13:30", "6B C0 00"},   {"1:30 pm", "6B C0 00"},
      {"23:59:59", "BF 7D 80"}, {"0:00:01", "00 00 80"}, {"1:30", "C0 00 00"},
      {"25:00", "C0 00 00"},    {"junk", "C0 00 00"},
  };
  for (const auto& c : cases) {
    const auto terms = HexTerms(FieldType::Time, c.value);
    ASSERT_FALSE(terms.empty()) << c.value;
    EXPECT_EQ(terms[0], c.term) << c.value;
  }
  // The closing point of "a.m." and "p.m." belongs to the mark: no "not a time" term.
  EXPECT_EQ(HexTerms(FieldType::Time, "1:30 p.m."), Words{"6B C0 00"});
  EXPECT_EQ(HexTerms(FieldType::Time, "12:15 a.m."), Words{"01 E0 00"});
  EXPECT_EQ(Terms(FieldType::Time, ""), Words{});
  // Every other type reads times.
  EXPECT_EQ(Terms(FieldType::CalcTime, "13:30"), Terms(FieldType::Time, "13:30"));
  EXPECT_EQ(Terms(FieldType::Summary, "13:30"), Terms(FieldType::Time, "13:30"));
  // A type number outside the named ones also takes the time path, so the reader needs no error
  // case for it.
  EXPECT_EQ(Terms(static_cast<FieldType>(77), "13:30"), Terms(FieldType::Time, "13:30"));
}

TEST(TimeTerms, OrderAsSecondCountsForEverySecondOfTheDay) {
  std::string previous;
  for (int64_t s = 0; s < 86400; ++s) {
    const auto terms = Terms(FieldType::Time, TimeText(s));
    ASSERT_EQ(terms.size(), 1u);
    ASSERT_LT(previous, terms[0]) << TimeText(s);
    previous = terms[0];
  }
  // The last second, 23:59:59, is BF 7D 80, just below C0 00 00.
  EXPECT_LT(previous, NoTimeTerm());  // a value that is no time sorts after all times
}

// A leading operator is taken off before the first term is built. "<>" sets the negated flag and
// leaves Op() free, so "<>=" reports both negation and Equal. Operators are recorded even if no
// term follows, as with "=". RangeFollows() is true after the first term even for "5..", where the
// upper end is missing.
TEST(TermReader, ReadsOperatorsAndRanges) {
  struct Case {
    FieldType type;
    const char* criterion;
    TermOp op;
    bool negated;
    bool range;
    const char* term;  // hex of the first term, or nullptr for none
  };
  const Case cases[] = {
      {FieldType::Number, "5", TermOp::None, false, false, "81 60"},
      {FieldType::Number, "<5", TermOp::Less, false, false, "81 60"},
      {FieldType::Number, ">5", TermOp::Greater, false, false, "81 60"},
      {FieldType::Number, "=5", TermOp::Equal, false, false, "81 60"},
      {FieldType::Number, "<=5", TermOp::LessEqual, false, false, "81 60"},
      {FieldType::Number, ">=5", TermOp::GreaterEqual, false, false, "81 60"},
      {FieldType::Number, "<>5", TermOp::None, true, false, "81 60"},
      {FieldType::Number, "  < 5", TermOp::Less, false, false, "81 60"},
      {FieldType::Number, "1..5", TermOp::None, false, true, "81 20"},
      {FieldType::Number, "1...5", TermOp::None, false, true, "81 20"},
      {FieldType::Number, "5..", TermOp::None, false, true, "81 60"},
      {FieldType::Number, "=", TermOp::Equal, false, false, nullptr},
      {FieldType::Number, "<>=", TermOp::Equal, true, false, nullptr},
      {FieldType::Number, "-5", TermOp::None, false, false, "7E 9F"},
      {FieldType::Text, "=smith", TermOp::Equal, false, false, "53 6D 69 74 68"},
      {FieldType::Text, "a .. b", TermOp::None, false, true, "41"},
      {FieldType::Date, ">12/25/88", TermOp::Greater, false, false, "13 B1 99"},
      {FieldType::Date, "1/1/90..2/1/90", TermOp::None, false, true, "13 B4 21"},
      {FieldType::Time, "13:00:00..14:00:00", TermOp::None, false, true, "68 00 00"},
      {FieldType::Time, "1:00pm..2:00pm", TermOp::None, false, true, "68 00 00"},
  };
  for (const auto& c : cases) {
    TermReader reader(c.type, c.criterion);
    const bool got = reader.NextTerm();
    EXPECT_EQ(got, c.term != nullptr) << c.criterion;
    EXPECT_EQ(reader.Op(), c.op) << c.criterion;
    EXPECT_EQ(reader.Negated(), c.negated) << c.criterion;
    EXPECT_EQ(reader.RangeFollows(), c.range) << c.criterion;
    // c.term is null where no term is expected, so it must not reach the string comparison.
    if (got && c.term) {
      EXPECT_EQ(Hex(reader.Term()), c.term) << c.criterion;
    }
  }
}

// Each end of a range is a term of its own, which requires the number, date and time readers to
// stop at the points instead of taking them as part of the value.
TEST(TermReader, RangeGivesBothEnds) {
  EXPECT_EQ(HexTerms(FieldType::Number, "1..5"), (Words{"81 20", "81 60"}));
  EXPECT_EQ(HexTerms(FieldType::Date, "1/1/90..2/1/90"), (Words{"13 B4 21", "13 B4 41"}));
  EXPECT_EQ(HexTerms(FieldType::Time, "13:00:00..14:00:00"), (Words{"68 00 00", "70 00 00"}));
  // The range after "p.m." keeps its points, with or without the mark's own.
  for (const char* range :
       {"1:00 p.m...2:00 p.m.", "1:00 p.m..2:00 p.m.", "1:00 p.m....2:00 p.m."})
    EXPECT_EQ(HexTerms(FieldType::Time, range), (Words{"68 00 00", "70 00 00"})) << range;
  EXPECT_EQ(Terms(FieldType::Text, "a..b"), (Words{"A", "B"}));
}

TEST(TermReader, ReadsPartsAsOneTextAndZeroBytesAsBlanks) {
  // A value stored in three parts is read as their concatenation.
  const std::string parts = std::string("The qu") + "ick bro" + "wn fox";
  EXPECT_EQ(Terms(FieldType::Text, parts), (Words{"The", "Quick", "Brown", "Fox"}));
  // The explicit length is needed because a string built from a plain literal would stop at the
  // zero byte.
  EXPECT_EQ(Terms(FieldType::Text, std::string("red\0blue", 8)), (Words{"Red", "Blue"}));
  // The literal is split after \0, since "\05" would be read as one octal escape. The blank does
  // not end a number, so 1 and 5 join into 15, giving 82 26.
  EXPECT_EQ(HexTerms(FieldType::Number, std::string("1\0"
                                                    "5",
                                                    3)),
            Words{"82 26"});
}

TEST(TermReader, EveryByteValueEndsWithoutCrashing) {
  // Every value of up to 255 bytes of any kind gives at most one term per byte.
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  for (FieldType type :
       {FieldType::Text, FieldType::Number, FieldType::Date, FieldType::Time}) {
    for (const std::string& v :
         {all, std::string(255, '.'), std::string(255, '<'), std::string(255, ':'),
          std::string(255, '9'), std::string(255, 'p')}) {
      const auto terms = Terms(type, v);
      // The bound shows that the reader moves on with each term; 63 bytes is the longest term that
      // fits one key component.
      EXPECT_LE(terms.size(), v.size());
      for (const auto& t : terms) {
        EXPECT_GE(t.size(), 1u);
        EXPECT_LE(t.size(), 63u);
      }
    }
  }
}

TEST(TermReader, RandomBytesEndWithoutCrashing) {
  std::mt19937 rng(777);
  const std::string alphabet = "0123456789.-,:/ <>=apmAPM&'\x81\xE1x\0";
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 39. An empty value must give no term, since the first count of 1 would
    // already exceed its size.
    std::string v(rng() % 40, ' ');
    for (char& c : v) {
      // About three bytes in four come from characters the readers react to, such as digits,
      // points and operators, so the input gets further into them than plain noise would.
      c = rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
    }
    for (int type : {1, 2, 3, 10}) {
      TermReader reader(static_cast<FieldType>(type), v);
      size_t count = 0;
      while (reader.NextTerm()) {
        // The check sits inside the loop so that a reader that stops advancing fails the test
        // instead of running on for good.
        ASSERT_LE(++count, v.size());
        ASSERT_FALSE(reader.Term().empty());
        ASSERT_LE(reader.Term().size(), 63u);
      }
    }
  }
}

TEST(ValueTerms, AreSortedAndUnique) {
  // Duplicates are removed after the case is evened out, so "cat" and "Cat" count as one term.
  EXPECT_EQ(ValueTerms(FieldType::Text, "the cat saw the Cat"), (Words{"Cat", "Saw", "The"}));
  EXPECT_EQ(ValueTerms(FieldType::Text, ""), Words{});
  // Unsigned byte order: accented capitals sort after plain ones.
  EXPECT_EQ(ValueTerms(FieldType::Text, "\x90t\x82 zoo"), (Words{"Zoo", "\x90t\x82"}));
  // An index update compares old and new term sets: changing 'red blue' to
  // 'blue green' drops Red, adds Green and keeps Blue.
  const auto before = ValueTerms(FieldType::Text, "red blue");
  const auto after = ValueTerms(FieldType::Text, "blue green");
  Words removed, added;
  // set_difference needs both ranges sorted by the same order, which is what ValueTerms()
  // provides.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(removed));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  EXPECT_EQ(removed, Words{"Red"});
  EXPECT_EQ(added, Words{"Green"});
}

// The text is rebuilt from the term alone, so details of the spelling are lost: "$1,250.00" comes
// back as "1250" and "0.05" as ".05". The unreadable time has the hour 24 in its term and shows as
// "24:00:00", while the zero term of an unreadable date gives empty text.
TEST(TermText, TurnsTermsBackIntoText) {
  struct Case {
    FieldType type;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {FieldType::Text, "smith", "Smith"},
      {FieldType::Number, "$1,250.00", "1250"},
      {FieldType::Number, "0.05", ".05"},
      {FieldType::Number, "12.50", "12.5"},
      {FieldType::Number, "100", "100"},
      {FieldType::Number, "0", "0"},
      {FieldType::Number, "-0.00", "-0"},  // a term of its own, listed apart from "0"
      {FieldType::Number, "-5", "-5"},
      {FieldType::Number, "-1.5", "-1.5"},
      {FieldType::Number, "-12", "-12"},
      {FieldType::Number, "-.25", "-.25"},
      {FieldType::Date, "12/25/1988", "12/25/88"},
      {FieldType::Date, "1/1/2000", "1/01/2000"},
      {FieldType::Date, "2/30/90", ""},
      {FieldType::Time, "1:30 pm", "13:30:00"},
      {FieldType::Time, "9:05:03 am", "09:05:03"},
      {FieldType::Time, "junk", "24:00:00"},
  };
  for (const auto& c : cases) {
    const auto terms = ValueTerms(c.type, c.value);
    ASSERT_EQ(terms.size(), 1u) << c.value;
    EXPECT_EQ(TermText(c.type, terms[0]), c.text) << c.value;
  }
  // Bytes that no reader writes give empty text.
  EXPECT_EQ(TermText(FieldType::Number, ""), "");
  // 0xF0 would mean 112 digits before the point, above the cap of 99. The date below is one byte
  // short, and the time holds hour 31.
  EXPECT_EQ(TermText(FieldType::Number, "\xF0\xFF"), "");
  EXPECT_EQ(TermText(FieldType::Date, "\x13\xB1"), "");
  EXPECT_EQ(TermText(FieldType::Time, "\xFF\xFF\xFF"), "");
}

}  // namespace
}  // namespace cv
