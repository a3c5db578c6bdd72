/*
 * Answers date and time queries from a fixed value when one was given, and otherwise from a fresh
 * system reading. ClockFromSettings passes each non-null setting to its strict parser. A part that
 * fails to parse stays empty, so the clock falls back to the system for it while the error text
 * records why. The parsers share a cursor, pos, that the digit and separator helpers move forward.
 */
#include "platform/clock.h"

#include <ctime>

namespace cv {

namespace {

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Reads exactly `count` digits at text[pos]; advances pos.
std::optional<int> FixedDigits(std::string_view text, size_t& pos, int count) {
  // On failure pos stays at the offending character, so callers must give up rather than go on
  // parsing.
  int value = 0;
  for (int i = 0; i < count; ++i, ++pos) {
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
    value = value * 10 + (text[pos] - '0');
  }
  return value;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Month must be 1 to 12, since it indexes the table. February has 29 days in 2000 and 2024, but 28
// in 1900.
int MonthLength(int year, int month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

}  // namespace

CalendarDate Clock::Today() const {
  if (fixedDate_) return *fixedDate_;
  const std::tm tm = LocalNow();
  // std::tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

TimeOfDay Clock::Now() const {
  if (fixedTime_) return *fixedTime_;
  const std::tm tm = LocalNow();
  // A leap second reads as the last second of its minute.
  return {tm.tm_hour, tm.tm_min, tm.tm_sec > 59 ? 59 : tm.tm_sec};
}

std::optional<CalendarDate> ParseIsoDate(std::string_view text) {
  size_t pos = 0;
  auto y = FixedDigits(text, pos, 4);
  if (!y || !Expect(text, pos, '-')) return std::nullopt;
  auto m = FixedDigits(text, pos, 2);
  if (!m || !Expect(text, pos, '-')) return std::nullopt;
  auto d = FixedDigits(text, pos, 2);
  if (!d || pos != text.size()) return std::nullopt;
  // The month range is tested before MonthLength uses it as an index. 2023-02-29 fails here
  // because 29 > 28.
  if (*y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > MonthLength(*y, *m)) return std::nullopt;
  return CalendarDate{*y, *m, *d};
}

std::optional<TimeOfDay> ParseIsoTime(std::string_view text) {
  size_t pos = 0;
  auto h = FixedDigits(text, pos, 2);
  if (!h || !Expect(text, pos, ':')) return std::nullopt;
  auto m = FixedDigits(text, pos, 2);
  if (!m || !Expect(text, pos, ':')) return std::nullopt;
  auto s = FixedDigits(text, pos, 2);
  if (!s || pos != text.size()) return std::nullopt;
  // FixedDigits accepts no sign, so only the upper bounds need a test.
  if (*h > 23 || *m > 59 || *s > 59) return std::nullopt;
  return TimeOfDay{*h, *m, *s};
}

ClockSetup ClockFromSettings(const char* today, const char* now) {
  std::optional<CalendarDate> date;
  std::optional<TimeOfDay> time;
  std::string error;
  if (today != nullptr) {
    date = ParseIsoDate(today);
    if (!date) error = "CORVANTA_TODAY must be YYYY-MM-DD, not \"" + std::string(today) + "\"";
  }
  if (now != nullptr) {
    time = ParseIsoTime(now);
    if (!time) {
      // When both settings are bad, both messages are kept, joined by a semicolon.
      if (!error.empty()) error += "; ";
      error += "CORVANTA_NOW must be HH:MM:SS, not \"" + std::string(now) + "\"";
    }
  }
  return {Clock(date, time), error};
}

}  // namespace cv
