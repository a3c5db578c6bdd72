/*
 * Pins how dates, times and numbers kept as text are read, counted and shown. ReadDate and
 * ReadTime parse typed text, DayNumber and SecondCount turn it into counts, and DateText and
 * TimeText write counts in a form the readers accept again. FormatValue treats the value by its
 * field type and format byte, then fits it to the item's width. Text that is no date or time gives
 * nullopt from the readers, 0 from DayNumber, and is shown as stored by FormatValue. The last
 * tests hold the output to the width for very long and random values.
 */
#include "values/value_format.h"

#include <gtest/gtest.h>

#include <random>

namespace cv {
namespace {

using Date = std::optional<CalendarDate>;
using Time = std::optional<TimeOfDay>;

// Slash, hyphen and point all separate the parts. A year of one or two digits counts from 1900, so
// 88 is 1988, and a missing year gives 1900. The day is checked against the month and the leap
// year rule: 2000 has a 29 February, 1900 has none. Years end at 3000, and a number too long for
// an integer must fail, not wrap.
TEST(ReadDate, ReadsTypedDates) {
  struct Case {
    const char* in;
    Date out;
  };
  const Case cases[] = {
      {"12/25/88", CalendarDate{1988, 12, 25}},
      {"12-25-1988", CalendarDate{1988, 12, 25}},
      {"12.25.88", CalendarDate{1988, 12, 25}},
      {"  3/4/90  ", CalendarDate{1990, 3, 4}},
      {"3/4/1890", CalendarDate{1890, 3, 4}},
      {"3/4/0090", CalendarDate{90, 3, 4}},  // four digits: no 1900 added
      {"12/25", CalendarDate{1900, 12, 25}},
      {"2/29/88", CalendarDate{1988, 2, 29}},
      {"2/29/2000", CalendarDate{2000, 2, 29}},
      {"1/1/3000", CalendarDate{3000, 1, 1}},
      {"2/29/89", std::nullopt},
      {"2/29/1900", std::nullopt},
      {"2/30/88", std::nullopt},
      {"13/1/88", std::nullopt},
      {"0/1/88", std::nullopt},
      {"1/0/88", std::nullopt},
      {"1/1/3001", std::nullopt},
      {"1225/88", std::nullopt},
      {"12/25/88x", std::nullopt},
      {"12/25/88 1", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"99999999999999999999/1/1", std::nullopt},
      {"<12/25/88", std::nullopt},  // signs only in pattern mode
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDate(c.in), c.out) << c.in;
}

TEST(ReadDate, PatternModeTakesSignsRangesAndEmptyDates) {
  struct Case {
    // In pattern mode signs may stand alone, and a range may lack its end, but an end that is
    // given must be a real date: "1/1/90..2/30/90" fails.
    const char* in;
    bool ok;
  };
  const Case cases[] = {
      {"<12/25/88", true},
      {">= 1/1/90", true},
      {"<>=", true},
      {"=", true},
      {"1/1/90..2/1/90", true},
      {"1/1/90...2/1/90", true},
      {"1/1/90..", true},
      {"1/1/90 .. 2/1/90", true},
      {"2/30/88", false},
      {"1/1/90..2/30/90", false},
      {"1/1/90 x", false},
      {"12/25/88", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadDate(c.in, true).has_value(), c.ok) << c.in;
  // The date returned is the one behind the sign.
  EXPECT_EQ(ReadDate("<12/25/88", true), (CalendarDate{1988, 12, 25}));
}

// Hours 1 to 12 are ambiguous and need an am or pm mark; 0 and 13 to 23 stand alone. With pm, 1 to
// 11 gain 12 and 12 stays; with am, 12 becomes 0. A mark that contradicts the hour, as in "13:30
// am" or "0:30 pm", makes the text no time.
TEST(ReadTime, ReadsTypedTimes) {
  struct Case {
    const char* in;
    Time out;
  };
  const Case cases[] = {
      {"13:30", TimeOfDay{13, 30, 0}},
      {"0:30", TimeOfDay{0, 30, 0}},
      {"13:30:15", TimeOfDay{13, 30, 15}},
      {"1:30p", TimeOfDay{13, 30, 0}},
      {"1:30 PM", TimeOfDay{13, 30, 0}},
      {"1:30 p.m.", TimeOfDay{13, 30, 0}},
      {"1:30pm", TimeOfDay{13, 30, 0}},
      {"1:30:05 am", TimeOfDay{1, 30, 5}},
      {"12:15 am", TimeOfDay{0, 15, 0}},
      {"12:15 pm", TimeOfDay{12, 15, 0}},
      {"1pm", TimeOfDay{13, 0, 0}},
      {"13:30 pm", TimeOfDay{13, 30, 0}},
      {"0:10 am", TimeOfDay{0, 10, 0}},
      {"13", TimeOfDay{13, 0, 0}},
      {"13 30 10", TimeOfDay{13, 30, 10}},
      {"13:30:00 xyz", TimeOfDay{13, 30, 0}},  // anything after the seconds
      {"13:30:00 and more", std::nullopt},     // ... but an "a" there is a mark
      {"09:15:00am", TimeOfDay{9, 15, 0}},     // TimeText reads back
      {"1:30", std::nullopt},                  // hours 1 to 12 need a mark
      {"12:00", std::nullopt},
      {"13:30 am", std::nullopt},
      {"0:30 pm", std::nullopt},
      {"1:30 px", std::nullopt},
      {"25:00", std::nullopt},
      {"24:00:00", std::nullopt},
      {"13:60", std::nullopt},
      {"13:30:60", std::nullopt},
      {"", std::nullopt},
      {"pm", std::nullopt},
      {":30", std::nullopt},
      {"99999999999999999999:00", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadTime(c.in), c.out) << c.in;
}

TEST(ReadTime, PatternModeTakesSignsRangesAndMidnightAtTheEnd) {
  // 24:00:00 is accepted in pattern mode only, and not a second more. Unlike a date, a time cannot
  // be a sign alone.
  EXPECT_EQ(ReadTime("24:00:00", true), (TimeOfDay{24, 0, 0}));
  EXPECT_EQ(ReadTime(">13:30", true), (TimeOfDay{13, 30, 0}));
  EXPECT_TRUE(ReadTime("13:00:00..14:00:00", true));
  EXPECT_TRUE(ReadTime("1:00pm..2:00pm", true));
  EXPECT_TRUE(ReadTime("13:00..", true));
  EXPECT_FALSE(ReadTime("13:00:00..25:00", true));
  EXPECT_FALSE(ReadTime("24:00:01", true));
  EXPECT_FALSE(ReadTime("=", true));
}

// Leap days follow the Gregorian rule back to year 1: four years have 4 * 365 + 1 = 1461 days, a
// century 36524, and 400 years 146097. Counting from 1 leaves 0 free to mean "no date".
TEST(DayNumber, CountsFromTheFirstOfJanuaryOfYearOne) {
  struct Case {
    CalendarDate date;
    int64_t day;
  };
  const Case cases[] = {
      {{1, 1, 1}, 1},         {{1, 12, 31}, 365},      {{4, 12, 31}, 1461},
      {{100, 12, 31}, 36524}, {{400, 12, 31}, 146097}, {{1900, 1, 1}, 693596},
      {{1990, 3, 4}, 726530}, {{2000, 3, 1}, 730180},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.date), c.day);
    EXPECT_EQ(DateOfDayNumber(c.day), c.date) << c.day;
  }
  EXPECT_EQ(DayNumber("3/04/90"), 726530);
  EXPECT_EQ(DayNumber("2/30/90"), 0);
  EXPECT_EQ(DayNumber(""), 0);
}

TEST(DayNumber, RoundTripsThroughDateTextForEveryDayOfTheRange) {
  // Year 3000 is the last one ReadDate accepts, so this is the largest day number with a readable
  // text: 3000 * 365 + 727 leap days = 1095727.
  const int64_t last = DayNumber(CalendarDate{3000, 12, 31});
  for (int64_t day = 1; day <= last; ++day) {
    const std::string text = DateText(day);
    // ASSERT stops at the first bad day; EXPECT could print a million failures.
    ASSERT_EQ(DayNumber(text), day) << text;
  }
}

// The weekday fits the day number's remainder by 7, with 0 for Sunday: 726530 is 7 * 103790, so
// 3/4/1990 is a Sunday. Names end at 6.
TEST(Weekday, FollowsTheDayNumber) {
  EXPECT_EQ(Weekday(1), 1);  // 1 January of year 1 is a Monday
  EXPECT_EQ(WeekdayName(Weekday(DayNumber(CalendarDate{1990, 3, 4}))), "Sunday");
  EXPECT_EQ(WeekdayName(Weekday(DayNumber(CalendarDate{2000, 1, 1}))), "Saturday");
  EXPECT_EQ(WeekdayName(7), "");
  EXPECT_EQ(MonthName(13), "");
}

TEST(DateText, WritesTwoDigitYearsOnlyFor1901To1999) {
  struct Case {
    CalendarDate date;
    const char* text;
  };
  const Case cases[] = {
      {{1990, 3, 4}, "3/04/90"},   {{2001, 12, 25}, "12/25/2001"},
      {{1900, 1, 1}, "1/01/1900"}, {{2000, 1, 1}, "1/01/2000"},
      {{1901, 1, 1}, "1/01/01"},   {{1999, 12, 31}, "12/31/99"},
      {{1800, 6, 1}, "6/01/1800"}, {{450, 6, 1}, "6/01/450"},
      {{50, 6, 1}, "6/01/0050"},  // would read back as 1950 with two digits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateText(c.date), c.text);
    // Each text must read back as the same date, which is why 1900 and 2000 keep four digits and
    // year 50 is padded to "0050".
    EXPECT_EQ(ReadDate(c.text), c.date) << c.text;
  }
  EXPECT_EQ(DateText(int64_t{0}), "?");
  EXPECT_EQ(DateText(int64_t{-5}), "?");
  // 1 << 40 is far beyond the last day number.
  EXPECT_EQ(DateText(int64_t{1} << 40), "?");
}

// Marks appear only for hours 1 to 12, the ones ReadTime refuses without them. Counts outside one
// day wrap into it, negative ones too: -1 becomes 86399, or 23:59:59. The C++ remainder keeps the
// sign, so a plain % 86400 would not be enough.
TEST(TimeText, WritesOneDayOnTheTwentyFourHourClockWithMarks) {
  struct Case {
    int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {9 * 3600 + 15 * 60, "09:15:00am"},
      {12 * 3600 + 30 * 60, "12:30:00pm"},
      {13 * 3600 + 30 * 60, "13:30:00"},
      {5 * 60, "00:05:00"},
      {25 * 3600, "01:00:00am"},
      {-3600, "23:00:00"},
      {-1, "23:59:59"},
      {86400 * 3 + 1, "00:00:01"},
      {-86400 * 1000 - 60, "23:59:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeText(c.seconds), c.text) << c.seconds;
  // A step of 59 instead of 60 makes the seconds vary as well.
  for (int64_t s = 0; s < 86400; s += 59) {
    ASSERT_EQ(SecondCount(TimeText(s)), s) << TimeText(s);
  }
  // Failure is nullopt here, not 0 as for DayNumber, because 0 seconds is a valid time: midnight.
  EXPECT_EQ(SecondCount("1:30"), std::nullopt);
  EXPECT_EQ(SecondCount("13:30:15"), 13 * 3600 + 30 * 60 + 15);
}

TEST(TodayAndNow, UseTheClock) {
  // A fixed clock makes the expected texts the same on every run.
  const Clock clock(CalendarDate{1990, 3, 4}, TimeOfDay{9, 5, 7});
  EXPECT_EQ(TodayText(clock), "3/04/90");
  EXPECT_EQ(NowText(clock), "09:05:07am");
}

// FormatValue: the width is the item's; "|" marks the ends in failure output.
struct FormatCase {
  const char* value;
  FieldType type;
  int width;
  uint8_t format;
  // The high four bits choose the currency symbol, so 0x20 gives "DM ".
  uint8_t flags;
  const char* shown;
};

void ExpectFormats(const FormatCase* begin, const FormatCase* end) {
  for (const FormatCase* c = begin; c != end; ++c) {
    // The bytes are cast to int because a uint8_t would print as a character; std::hex comes after
    // the width, which stays decimal.
    EXPECT_EQ(FormatValue(c->value, c->type, c->width, c->format, c->flags), c->shown)
        << "value |" << c->value << "| type " << int(TypeCode(c->type)) << " width " << c->width
        << " format " << std::hex << int(c->format) << " flags " << int(c->flags);
  }
}

// Format bytes: 00 right, 40 center, 80 full, C0 left; 20 currency; 10 no commas.
constexpr uint8_t kRight = 0x00, kCenter = 0x40, kFull = 0x80, kLeft = 0xC0;
// The commas bit is inverted: a format without kNoCommas asks for commas. The low four bits are
// added as a number, digits or style by type.
constexpr uint8_t kCurrency = 0x20, kNoCommas = 0x10;
constexpr FieldType N = FieldType::Number;

// With digits set, the text is cleaned, rounded, checked against the width and then decorated.
// "-1234.5" becomes "-1234.50", then "($1,234.50)", 11 characters, so width 12 adds one blank in
// front. A positive number ends in a blank where the parenthesis would stand, which keeps the
// digits of a column aligned.
TEST(FormatValue, Numbers) {
  // Decimals may be cut off, but integer digits may not: "123456" in width 4 would read as 1234,
  // so the item is filled with question marks. Commas use only the room left over: in width 9,
  // seven digits and the end blank take 8, leaving space for one comma, the rightmost.
  const FormatCase cases[] = {
      // Currency, commas, 2 digits: negatives in parentheses, positives with a blank.
      {"-1234.5", N, 12, kRight | kCurrency | 2, 0x10, " ($1,234.50)"},
      {"1234.5", N, 12, kRight | kCurrency | 2, 0x10, "  $1,234.50 "},
      {"-1234.5", N, 3, kRight | kCurrency | 2, 0x10, "???"},
      // Width 7: the rounded text "-1234.50" is cut; it keeps its sign and integer
      // digits and gets no decoration.
      {"-1234.5", N, 7, kRight | kCurrency | 2, 0x10, "-1234.5"},
      {"1234.5", N, 7, kRight | kCurrency | 2, 0x10, "$1234.5"},  // fits, then decorated
      {"1234.5", N, 6, kRight | kCurrency | 2, 0x10, "1234.5"},
      {"1234.5", N, 5, kRight | kCurrency | 2, 0x10, "1234."},
      {"1234.5", N, 4, kRight | kCurrency | 2, 0x10, "1234"},  // point just past the width
      {"1234.5", N, 3, kRight | kCurrency | 2, 0x10, "???"},
      // Rounding on the decimal text.
      {"9.995", N, 8, kRight | kNoCommas | 2, 0, "  10.00 "},
      {"-9.995", N, 8, kRight | kNoCommas | 2, 0, " (10.00)"},
      {"1/3", N, 8, kRight | kNoCommas | 0, 0, "     13 "},  // cleaning drops the slash
      {".33333333333333", N, 6, kLeft | kNoCommas | 2, 0, ".33 "},
      {".66666666666667", N, 6, kLeft | kNoCommas | 0, 0, "1 "},
      {"$1,234.50", N, 10, kRight | kNoCommas | 2, 0, "  1234.50 "},
      {"$1,234.50", N, 10, kRight | kNoCommas | 0x0F, 0, "$1,234.50 "},  // as typed
      // Commas only while the text is shorter than the width.
      {"1234567", N, 12, kRight | 0x0F, 0, "  1,234,567 "},
      {"1234567", N, 10, kRight | 0x0F, 0, "1,234,567 "},
      {"1234567", N, 9, kRight | 0x0F, 0, "1234,567 "},  // from the point leftwards
      {"1234567", N, 8, kRight | 0x0F, 0, "1234567 "},
      {"123", N, 8, kRight | 0x0F, 0, "    123 "},
      {"-1234567.125", N, 16, kRight | 0x0F, 0, " (1,234,567.125)"},
      {"-123", N, 8, kRight | kCurrency | 0x0F, 0x20, "(DM 123)"},  // DM 1,23 never
      {"1234", N, 10, kLeft | kCurrency | kNoCommas | 0x08, 0x40,
       "\x9C"
       "1234 "},
      {"1234", N, 10, kLeft | kCurrency | kNoCommas | 0x08, 0x00, "$1234 "},  // index 0 is 1
      {"5", N, 10, kLeft | kCurrency | kNoCommas | 0x08, 0x70, "\x99S5 "},
      {"-5", N, 10, kLeft | kCurrency | kNoCommas | 0x08, 0xF0, "( Z 5)"},
      // Cut texts.
      {".5", N, 1, kRight | kNoCommas | 0x0F, 0, "0"},  // "." becomes "0"
      {"-.5", N, 2, kRight | kNoCommas | 0x0F, 0, "-0"},
      {"-5", N, 1, kRight | kNoCommas | 0x0F, 0, "?"},
      {"123456", N, 4, kRight | kNoCommas | 0x0F, 0, "????"},
      // The value "?" and empty values.
      {"?", N, 5, kRight, 0, "?????"},
      {"?", N, 3, 255, 0, "???"},
      {"abc", N, 8, kRight | 2, 0, ""},
      {"", N, 8, 255, 0, ""},
      // Unformatted (255): left, the text as typed, a blank at the end.
      {"1234.5", N, 10, 255, 0, "1234.5 "},
      {"12 apples", N, 12, 255, 0, "12 apples "},
      {"12 apples", N, 5, 255, 0, "?????"},
      // Number result types 4, 5, 7, 9 format the same way.
      {"2.5", FieldType::CalcUntyped, 6, kRight | kNoCommas | 1, 0, "  2.5 "},
      {"2.5", FieldType::Summary, 6, kRight | kNoCommas | 1, 0, "  2.5 "},
      {"2.5", FieldType::CalcNumber, 6, kRight | kNoCommas | 1, 0, "  2.5 "},
      {"2.5", FieldType::CalcSummary, 6, kRight | kNoCommas | 1, 0, "  2.5 "},
  };
  ExpectFormats(std::begin(cases), std::end(cases));
}

constexpr FieldType D = FieldType::Date;
constexpr FieldType T = FieldType::Time;

// The value is parsed first, so "3-4-90" and "3/4/90" format alike. Style 7 shortens 1900 to "00",
// while style 2 keeps all four digits. A date too long for the item is simply cut, as in "Sunda",
// and never becomes question marks.
TEST(FormatValue, DatesByStyle) {
  const FormatCase cases[] = {
      {"3/4/1990", D, 30, kLeft | 2, 0, "3/04/90"},
      {"3-4-90", D, 30, kLeft | 3, 0, "Mar 4, 1990"},
      {"3/4/90", D, 30, kLeft | 4, 0, "March 4, 1990"},
      {"3/4/90", D, 30, kLeft | 5, 0, "Sun, Mar 4, 1990"},
      {"3/4/90", D, 30, kLeft | 6, 0, "Sunday, March 4, 1990"},
      {"3/4/90", D, 30, kLeft | 7, 0, "04Mar90"},
      {"3/4/90", D, 30, kLeft | 8, 0, "04 03 1990"},
      {"1/1/2000", D, 30, kLeft | 7, 0, "01Jan2000"},
      {"1/1/2000", D, 30, kLeft | 2, 0, "1/01/2000"},
      {"1/1/1900", D, 30, kLeft | 7, 0, "01Jan00"},
      {"6/1/0450", D, 30, kLeft | 8, 0, "01 06 0450"},
      {"12/25/2001", FieldType::CalcDate, 30, kLeft | 3, 0, "Dec 25, 2001"},
      // Styles 0, 1 and above 8, and values that are no date, are shown as stored.
      {"3/4/90", D, 30, kLeft | 1, 0, "3/4/90"},
      {"3/4/90", D, 30, kLeft | 0, 0, "3/4/90"},
      {"3/4/90", D, 30, kLeft | 9, 0, "3/4/90"},
      {"3/4/90", D, 30, 255, 0, "3/4/90"},
      {"2/30/90", D, 30, kLeft | 4, 0, "2/30/90"},
      // Justification and cutting.
      {"3/4/90", D, 12, kRight | 2, 0, "     3/04/90"},
      {"3/4/90", D, 12, kCenter | 2, 0, "  3/04/90"},
      {"3/4/90", D, 5, kRight | 6, 0, "Sunda"},
  };
  ExpectFormats(std::begin(cases), std::end(cases));
}

// Styles 2 and 3 use the 24-hour clock, 4 and 5 the 12-hour clock with a mark, where hour 0 is
// written as 12: "0:05" gives "12:05:00am".
TEST(FormatValue, TimesByStyle) {
  const FormatCase cases[] = {
      {"1:30 pm", T, 12, kLeft | 2, 0, "13:30:00"},
      {"13:30", T, 12, kLeft | 3, 0, "13:30"},
      {"13:30", T, 12, kLeft | 4, 0, "01:30:00pm"},
      {"13:30", T, 12, kLeft | 5, 0, "01:30pm"},
      {"0:05", T, 12, kLeft | 4, 0, "12:05:00am"},
      {"12:05 pm", T, 12, kLeft | 5, 0, "12:05pm"},
      {"09:15:00am", FieldType::CalcTime, 12, kLeft | 2, 0, "09:15:00"},
      {"1:30", T, 12, kLeft | 2, 0, "1:30"},  // no time: shown as stored
      {"13:30", T, 12, kLeft | 1, 0, "13:30"},
      {"13:30", T, 12, kLeft | 6, 0, "13:30"},
      {"13:30", T, 12, 255, 0, "13:30"},
  };
  ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatValue, TextAndJustification) {
  const FieldType X = FieldType::Text;
  // Centering rounds the left margin down, so 7 and 8 letters in width 10 both get one blank, and
  // nothing is added on the right. Unknown type codes are treated as text, and a width of zero or
  // less gives an empty string.
  const FormatCase cases[] = {
      {"abcdefg", X, 10, kCenter, 0, " abcdefg"},  // (10 - 7) / 2 = 1
      {"abcdefgh", X, 10, kCenter, 0, " abcdefgh"},
      {"abc", X, 10, kRight, 0, "       abc"},
      {"abc", X, 10, kLeft, 0, "abc"},
      {"abc", X, 10, kFull, 0, "abc"},
      {"abc", X, 10, 255, 0, "abc"},
      {"abcdefghijk", X, 5, kRight, 0, "abcde"},
      {"-12", FieldType::CalcText, 6, kRight | 2, 0, "   -12"},  // text is not changed
      {"abc", FieldType::None, 4, kRight, 0, " abc"},
      {"abc", static_cast<FieldType>(200), 4, kRight, 0, " abc"},
      {"abc", X, 0, kRight, 0, ""},
      {"abc", X, -3, kRight, 0, ""},
  };
  ExpectFormats(std::begin(cases), std::end(cases));
}

TEST(FormatValue, LongValuesNeverOverflowTheItem) {
  const std::string longDigits(255, '9');
  const std::string longText(255, 'x');
  for (FieldType type : {FieldType::Text, N, D, T, FieldType::CalcNumber}) {
    // 0x22 asks for currency, commas and rounding together, the most that can be added to a
    // number.
    for (uint8_t format : {uint8_t{255}, uint8_t{0x00}, uint8_t{0x22}, uint8_t{0x45}}) {
      for (int width : {0, 1, 10, 240}) {
        for (const std::string& v : {longDigits, longText}) {
          EXPECT_LE(FormatValue(v, type, width, format, 0xF0).size(), size_t(width));
        }
      }
    }
  }
  EXPECT_EQ(FormatValue(longDigits, N, 10, kRight | 2, 0), "??????????");
}

TEST(FormatValue, RandomValuesStayInsideTheItem) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937 rng(4242);
  const std::string alphabet = "0123456789.-,:/ $?apm";
  for (int i = 0; i < 20000; ++i) {
    std::string v(rng() % 30, ' ');
    for (char& c : v) {
      // Three of four characters come from the alphabet, so that some values come close to real
      // dates, times or numbers; the rest are arbitrary bytes, zero included.
      c = rng() % 4 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
    }
    const auto type = static_cast<FieldType>(rng() % 13);
    const int width = static_cast<int>(rng() % 20);
    const auto format = static_cast<uint8_t>(rng());
    const auto flags = static_cast<uint8_t>(rng());
    const std::string shown = FormatValue(v, type, width, format, flags);
    ASSERT_LE(shown.size(), static_cast<size_t>(width)) << v;
    // The results are dropped: these calls only show that the readers get through any such text in
    // both modes.
    ReadDate(v, rng() % 2);
    ReadTime(v, rng() % 2);
  }
}

}  // namespace
}  // namespace cv
