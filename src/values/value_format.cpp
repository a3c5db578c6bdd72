/*
 * Reads typed dates and times, converts them to and from day and second counts, and shapes stored
 * values for display. ScanDate and ScanTime advance a position owned by the caller, which lets
 * ReadDate and ReadTime handle a pattern sign in front and a second value after a range marker.
 * FormatValue unpacks the display options, picks a formatter by field type and passes the result
 * to Justify, which holds it to the width. Date and time text that cannot be read is shown as
 * stored.
 */
#include "values/value_format.h"

#include <array>
#include <cstdio>

#include "values/display_options.h"
#include "values/number_text.h"

namespace cv {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days before each month in a common year.
constexpr std::array<int, 12> kDaysBefore = {0,   31,  59,  90,  120, 151,
                                             181, 212, 243, 273, 304, 334};

constexpr int64_t kSecondsPerDay = 86400;
// Digit runs are read with a ceiling well above every valid value, so that a long run
// of digits cannot overflow and still reads as out of range.
constexpr int kDigitCeiling = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Past the end this gives a NUL, so ReadMark can look several characters ahead without bounds
// checks. A NUL byte inside the text therefore looks like the end to it.
char At(std::string_view s, size_t pos) { return pos < s.size() ? s[pos] : '\0'; }

void SkipBlanks(std::string_view s, size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
}

// Without a digit the result is 0 and `pos` stays put, so an absent number and a typed 0 differ
// only in `count`.
int ReadDigits(std::string_view s, size_t& pos, int* count = nullptr) {
  int value = 0;
  int n = 0;
  while (pos < s.size() && IsDigit(s[pos])) {
    value = value * 10 + (s[pos] - '0');
    if (value > kDigitCeiling) value = kDigitCeiling;
    ++pos;
    ++n;
  }
  if (count) *count = n;
  return value;
}

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Skips the comparison signs a find pattern may put in front of a date or time.
void SkipPatternOperator(std::string_view s, size_t& pos) {
  SkipBlanks(s, pos);
  // Longer signs come first; if "<" were tried before "<=", the "=" would be left in front of the
  // date.
  for (std::string_view op : {"<>=", "<=", ">=", "<>", "<", ">", "="}) {
    if (s.substr(pos, op.size()) == op) {
      pos += op.size();
      break;
    }
  }
  SkipBlanks(s, pos);
}

// Takes a range marker ".." or "..." at pos.
bool TakeRange(std::string_view s, size_t& pos) {
  SkipBlanks(s, pos);
  if (s.substr(pos, 2) != "..") return false;
  // Three points are tried first, so that the third is not left over to be read as part of the
  // second value.
  pos += s.substr(pos, 3) == "..." ? 3 : 2;
  return true;
}

enum class Mark { None, Am, Pm, Bad };

// After a number of a time: a mark, a separator (skipped, unless this follows the
// seconds), or nothing.
Mark ReadMark(std::string_view s, size_t& pos, bool afterSeconds) {
  const size_t start = pos;
  SkipBlanks(s, pos);
  const char c = At(s, pos);
  // A blank can stand for the separator: in "13 30" it is skipped and the next digit begins the
  // minutes.
  if (c == '\0' || IsDigit(c)) return Mark::None;
  if (c == 'a' || c == 'A' || c == 'p' || c == 'P') {
    const Mark mark = (c == 'a' || c == 'A') ? Mark::Am : Mark::Pm;
    ++pos;
    // The letter alone is a mark, as in "9a". One blank or point may stand between it and the "m",
    // and anything else that follows makes the mark bad, as in "9ax".
    const bool pointAfterLetter = At(s, pos) == '.';
    if (At(s, pos) == ' ' || pointAfterLetter) ++pos;
    const char next = At(s, pos);
    if (next == 'm' || next == 'M') {
      ++pos;
      // "p.m." ends with a point of its own, unless the points after "m" are just a range.
      const bool justRange = At(s, pos + 1) == '.' && At(s, pos + 2) != '.';
      if (pointAfterLetter && At(s, pos) == '.' && !justRange) ++pos;
    } else if (next != ' ' && next != '\0') {
      return Mark::Bad;
    }
    return mark;
  }
  if (afterSeconds) {
    // The blanks and the character after them are given back, so that a range marker behind the
    // seconds is still there for TakeRange.
    pos = start;
  } else {
    ++pos;  // a separator
  }
  return Mark::None;
}

std::string Justify(std::string text, int width, Justification j) {
  // `width` must not be negative, or the cast would give a huge size; FormatValue raises it to 0
  // first.
  const size_t w = static_cast<size_t>(width);
  if (text.size() >= w) {
    text.resize(w);
    return text;
  }
  size_t pad = 0;
  if (j == Justification::Right) pad = w - text.size();
  if (j == Justification::Center) pad = (w - text.size()) / 2;
  return std::string(pad, ' ') + text;
}

// The number before decoration: "?" across the width for "?", the text cleaned when
// `clean`, rounded when `digits` is 0..7, and cut to the width. `final` is set when nothing
// may be added (an empty, cut or "?" text).
std::string ShapeNumber(std::string_view value, size_t w, bool clean, int digits, bool& final) {
  final = true;
  if (value == "?") return std::string(w, '?');
  std::string text;
  if (clean) {
    text = CleanNumberText(value);
    // Cleaned text without digits stays empty here; rounding it would produce a zero that nobody
    // stored.
    if (digits >= 0 && digits <= 7 && !text.empty()) text = RoundNumberText(text, digits);
  } else {
    text = std::string(value);
  }
  if (text.empty()) return text;

  if (text.size() > w) {
    // Cut: only the leading digits may be lost, never those before the point.
    const size_t point = text.find('.');
    // The column is counted from 1. At w = 6, "1234.567" has column 5 and is cut to "1234.5",
    // without rounding. "123456.7" has column 7 and still gives "123456". "1234567" has no point,
    // counts as column 8 and gives six "?".
    const size_t pointColumn = point == std::string::npos ? text.size() + 1 : point + 1;
    text.resize(w);
    if (pointColumn > w + 1 || text == "-") return std::string(w, '?');
    // A cut can leave no digit at all: ".5" at width 1 shows "0" and "-.5" at width 2 shows "-0".
    if (text == ".") text = "0";
    if (text == "-.") text = "-0";
    return text;
  }
  final = false;
  return text;
}

std::string FormatNumber(std::string_view value, int width, const DisplayOptions& o) {
  const size_t w = static_cast<size_t>(width);
  bool final = false;
  // Currency and commas need cleaned text even when no rounding is asked for; the -1 then lies
  // outside 0..7 and leaves the decimals as they are.
  std::string text = ShapeNumber(value, w, o.rounding() || o.currencyShown || o.commas,
                                 o.rounding() ? o.digits : -1, final);
  if (final) return text;

  size_t signAt = 0;
  if (o.currencyShown) {
    const std::string_view symbol = CurrencySymbol(o.currencyIndex);
    text.insert(0, symbol);
    // The symbol now stands before the minus, so the sign is looked for behind it. With the symbol
    // "$", "-20.00" becomes "($20.00)".
    signAt = symbol.size();
  }
  if (signAt < text.size() && text[signAt] == '-') {
    text.erase(signAt, 1);
    text = "(" + text + ")";
  } else {
    // This blank takes the column of the closing parenthesis, so that positive and negative
    // numbers line up at the right.
    text += ' ';
  }

  if (o.commas) {
    size_t anchor = text.find('.');
    if (anchor == std::string::npos) {
      // Without a point, groups are counted from just after the last digit, which skips the
      // trailing blank or parenthesis.
      anchor = text.size();
      while (anchor > 0 && !IsDigit(text[anchor - 1])) --anchor;
    }
    // Commas go in from the right while columns are free. "1234567 " becomes "1234,567 " and then
    // "1,234,567 "; at width 9 it stops after the first one.
    for (size_t i = anchor; i > 3 && text.size() < w;) {
      i -= 3;
      // A symbol or parenthesis in front ends the grouping, so "$123 " gets no comma after the
      // "$".
      if (!IsDigit(text[i - 1])) break;
      text.insert(i, ",");
    }
  }
  return text;
}

std::string FormatDate(std::string_view value, const DisplayOptions& o) {
  const int style = o.dateStyle;
  if (style < 2 || style > 8) return std::string(value);
  const auto date = ReadDate(value);
  if (!date) return std::string(value);
  const std::string_view month = MonthName(date->month);
  const std::string_view weekday = WeekdayName(Weekday(DayNumber(*date)));
  const std::string day = std::to_string(date->day);
  const std::string year = std::to_string(date->year);
  switch (style) {
    case 2:
      return DateText(*date);
    case 3:
      return std::string(month.substr(0, 3)) + " " + day + ", " + year;
    case 4:
      return std::string(month) + " " + day + ", " + year;
    case 5:
      return std::string(weekday.substr(0, 3)) + ", " + std::string(month.substr(0, 3)) + " " +
             day + ", " + year;
    case 6:
      return std::string(weekday) + ", " + std::string(month) + " " + day + ", " + year;
    case 7: {
      std::string y = year;
      // 4 March 1990 gives "04Mar90", while a year outside the 1900s stays whole, as in
      // "04Mar1850". The size test leaves shorter years such as 190 alone.
      if (y.size() >= 4 && y.compare(0, 2, "19") == 0) y.erase(0, 2);
      return TwoDigits(date->day) + std::string(month.substr(0, 3)) + y;
    }
    default: {  // 8
      char buf[32];
      std::snprintf(buf, sizeof buf, "%02d %02d %04d", date->day, date->month, date->year);
      return buf;
    }
  }
}

std::string FormatTime(std::string_view value, const DisplayOptions& o) {
  const int style = o.timeStyle;
  if (style < 2 || style > 5) return std::string(value);
  const auto time = ReadTime(value);
  if (!time) return std::string(value);
  if (style == 2 || style == 3) {
    std::string out = TwoDigits(time->hour) + ":" + TwoDigits(time->minute);
    if (style == 2) out += ":" + TwoDigits(time->second);
    return out;
  }
  // Hour 0 shows as 12 and 13 as 1: 00:30 gives "12:30am" and 13:05 gives "01:05pm".
  const int hour12 = time->hour % 12 == 0 ? 12 : time->hour % 12;
  std::string out = TwoDigits(hour12) + ":" + TwoDigits(time->minute);
  if (style == 4) out += ":" + TwoDigits(time->second);
  out += time->hour < 12 ? "am" : "pm";
  return out;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kLengths = {31, 28, 31, 30, 31, 30,
                                                   31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kLengths[static_cast<size_t>(month - 1)];
}

bool IsValidDate(const CalendarDate& d) {
  return d.month >= 1 && d.month <= 12 && d.year >= 1 && d.year <= 3000 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

std::string_view MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[static_cast<size_t>(month - 1)];
}

std::string_view WeekdayName(int weekday) {
  if (weekday < 0 || weekday > 6) return {};
  return kWeekdayNames[static_cast<size_t>(weekday)];
}

DateScan ScanDate(std::string_view text, size_t& pos) {
  DateScan scan;
  SkipBlanks(text, pos);
  scan.date.month = ReadDigits(text, pos);
  // Whatever character follows the digits is taken as the separator. Without one, "030490" reads
  // as a month of 30490 and the date is invalid.
  if (pos < text.size()) ++pos;
  scan.date.day = ReadDigits(text, pos);
  if (pos < text.size()) ++pos;
  int yearDigits = 0;
  const int year = ReadDigits(text, pos, &yearDigits);
  SkipBlanks(text, pos);
  // This tests the year as typed, before 1900 is added; afterwards it could not be told from a
  // typed 1900.
  scan.allZero = scan.date.month == 0 && scan.date.day == 0 && year == 0;
  // The number of digits decides, not the value: "90" is 1990 but "0090" is the year 90. An absent
  // year has no digits and becomes 1900.
  scan.date.year = yearDigits <= 2 ? year + 1900 : year;
  scan.valid = IsValidDate(scan.date);
  return scan;
}

TimeScan ScanTime(std::string_view text, size_t& pos, bool allow24) {
  TimeScan scan;
  // The scan runs on a copy, so that `pos` keeps its value when no digit is found.
  size_t p = pos;
  SkipBlanks(text, p);
  if (!IsDigit(At(text, p))) return scan;
  scan.sawDigit = true;
  int h = ReadDigits(text, p);
  int m = 0;
  int s = 0;
  Mark mark = ReadMark(text, p, false);
  // A mark ends the time early: "9am" leaves minutes and seconds at 0.
  if (mark == Mark::None) {
    m = ReadDigits(text, p);
    mark = ReadMark(text, p, false);
    if (mark == Mark::None) {
      s = ReadDigits(text, p);
      mark = ReadMark(text, p, true);
    }
  }
  pos = p;
  scan.time = {h, m, s};
  if (mark == Mark::Bad) return scan;
  if (mark == Mark::None) {
    // "9:15" is ambiguous and refused, while "0:30" and "13:30" can only be 24-hour times and
    // pass.
    if (h >= 1 && h <= 12) return scan;  // needs am or pm
  } else {
    if (h == 0 && mark == Mark::Pm) return scan;
    if (h > 12 && mark == Mark::Am) return scan;
    // "1pm" becomes 13 and "12am" becomes 0; "12pm" and "13:30pm" keep their hour.
    if (mark == Mark::Pm && h >= 1 && h <= 11) h += 12;
    if (mark == Mark::Am && h == 12) h = 0;
  }
  scan.time.hour = h;
  const bool inDay = h <= 23 && m <= 59 && s <= 59;
  scan.valid = inDay || (allow24 && h == 24 && m == 0 && s == 0);
  return scan;
}

std::optional<CalendarDate> ReadDate(std::string_view text, bool patternMode) {
  size_t pos = 0;
  if (patternMode) SkipPatternOperator(text, pos);
  const DateScan first = ScanDate(text, pos);
  bool ok = first.valid || (patternMode && first.allZero);
  if (patternMode && TakeRange(text, pos)) {
    const DateScan second = ScanDate(text, pos);
    // An open range such as "3/4/90.." passes because scanning the empty rest reads three zeros,
    // which sets `allZero`.
    ok = ok && (second.valid || second.allZero);
  }
  SkipBlanks(text, pos);
  // Unlike ReadTime, this refuses a text with anything left over after the date.
  if (!ok || pos != text.size()) return std::nullopt;
  return first.date;
}

std::optional<TimeOfDay> ReadTime(std::string_view text, bool patternMode) {
  size_t pos = 0;
  if (patternMode) SkipPatternOperator(text, pos);
  const TimeScan first = ScanTime(text, pos, patternMode);
  if (!first.valid) return std::nullopt;
  if (patternMode && TakeRange(text, pos)) {
    SkipBlanks(text, pos);
    // Nothing after the marker is an open range; whatever does follow must be a valid time, and
    // 24:00:00 counts as one.
    if (pos < text.size()) {
      const TimeScan second = ScanTime(text, pos, true);
      if (!second.valid) return std::nullopt;
    }
  }
  return first.time;
}

int64_t DayNumber(const CalendarDate& date) {
  const int64_t y = date.year - 1;
  // Counts the days of the full years before this one with their leap days. For 4 March 1990, y is
  // 1989 and the sum 725985 + 497 - 19 + 4 = 726467; the 59 days before March and the day itself
  // make 726530.
  int64_t days = 365 * y + y / 4 - y / 100 + y / 400;
  if (date.month >= 1 && date.month <= 12) {
    days += kDaysBefore[static_cast<size_t>(date.month - 1)];
    if (date.month > 2 && IsLeapYear(date.year)) days += 1;
  }
  return days + date.day;
}

int64_t DayNumber(std::string_view dateText) {
  const auto date = ReadDate(dateText);
  // No valid date has the number 0, since the count begins with 1.
  return date ? DayNumber(*date) : 0;
}

CalendarDate DateOfDayNumber(int64_t day) {
  int64_t n = day - 1;  // days since 1 January of year 1
  const int64_t q400 = n / 146097;
  n %= 146097;
  int64_t q100 = n / 36524;
  // Each 400-year cycle has one day more than four centuries of 36524. For day 146097, n is 146096
  // and the quotient 4; uncapped, it would give 1 January 401 instead of 31 December 400.
  if (q100 == 4) q100 = 3;  // the last day of a 400-year cycle
  n -= q100 * 36524;
  const int64_t q4 = n / 1461;
  n %= 1461;
  int64_t q1 = n / 365;
  if (q1 == 4) q1 = 3;  // the last day of a 4-year cycle
  n -= q1 * 365;
  CalendarDate d;
  d.year = static_cast<int>(400 * q400 + 100 * q100 + 4 * q4 + q1 + 1);
  int month = 1;
  // `n` is now the day within the year counted from 0, and each full month is taken off it in
  // turn.
  while (month < 12 && n >= DaysInMonth(d.year, month)) {
    n -= DaysInMonth(d.year, month);
    ++month;
  }
  d.month = month;
  d.day = static_cast<int>(n) + 1;
  return d;
}

int Weekday(int64_t day) {
  // Day 1 is a Monday, so multiples of 7 are Sundays: 726530, 4 March 1990, gives 0. The remainder
  // of a negative number is negative in C++ and is moved into 0..6.
  const int64_t w = day % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

std::string DateText(const CalendarDate& date) {
  std::string year;
  if (date.year >= 1901 && date.year <= 1999) {
    year = TwoDigits(date.year % 100);
  } else if (date.year < 100) {
    // Four digits keep ScanDate from adding 1900: the year 90 is written "0090".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", date.year);
    year = buf;
  } else {
    year = std::to_string(date.year);
  }
  return std::to_string(date.month) + "/" + TwoDigits(date.day) + "/" + year;
}

std::string DateText(int64_t day) {
  // Years beyond 9999 are no date anyone types; keep the text short and readable.
  if (day < 1 || day > DayNumber(CalendarDate{9999, 12, 31})) return "?";
  return DateText(DateOfDayNumber(day));
}

int64_t SecondCount(const TimeOfDay& time) {
  return 3600 * static_cast<int64_t>(time.hour) + 60 * time.minute + time.second;
}

std::optional<int64_t> SecondCount(std::string_view timeText) {
  const auto time = ReadTime(timeText);
  if (!time) return std::nullopt;
  return SecondCount(*time);
}

std::string TimeText(int64_t seconds) {
  int64_t s = seconds % kSecondsPerDay;
  // The remainder keeps the sign of the count, so a negative one is moved up by a day. 90061
  // seconds leave 3661, which is "01:01:01am".
  if (s < 0) s += kSecondsPerDay;
  return TimeText(TimeOfDay{static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                            static_cast<int>(s % 60)});
}

std::string TimeText(const TimeOfDay& time) {
  std::string out =
      TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
  // ScanTime refuses hours 1 to 12 without a mark, so these get one; hour 0 and hours from 13 on
  // read back without it.
  if (time.hour >= 1 && time.hour <= 11) out += "am";
  if (time.hour == 12) out += "pm";
  return out;
}

std::string TodayText(const Clock& clock) { return DateText(clock.Today()); }
std::string NowText(const Clock& clock) { return TimeText(clock.Now()); }

std::string PlainNumberText(std::string_view value, int width, int digits) {
  bool final = false;
  // More than 7 digits turns the cleaning off and keeps the stored text, apart from the cut.
  // `final` is not needed, since no decoration follows.
  return ShapeNumber(value, static_cast<size_t>(width < 0 ? 0 : width), digits <= 7, digits,
                     final);
}

std::string FormatValue(std::string_view value, FieldType type, int width, uint8_t format,
                        uint8_t flags) {
  if (width < 0) width = 0;
  if (value.empty()) return {};
  const DisplayOptions o = UnpackDisplayOptions(format, flags);
  std::string text;
  if (IsNumberResult(type)) {
    text = FormatNumber(value, width, o);
    // A value that cleans to nothing, such as "abc" with rounding on, stays empty instead of being
    // filled with blanks by Justify.
    if (text.empty()) return text;
  } else if (IsDateResult(type)) {
    text = FormatDate(value, o);
  } else if (IsTimeResult(type)) {
    text = FormatTime(value, o);
  } else {
    // Text types and unknown type codes both end here and show the stored text.
    text = std::string(value);
  }
  return Justify(std::move(text), width, o.justification);
}

}  // namespace cv
