// Dates and times as text, and values as a layout item shows them.
//
// Reading: ReadDate / ReadTime check typed text (month/day/year with any one separator,
// 2-digit years in the 1900s; hours:minutes:seconds with am/pm marks, 1-12 needing one).
// Arithmetic forms: a day number counts days from 1 January of year 1 (day 1, a Monday)
// in the Gregorian calendar carried back; a second count runs 0..86399 from midnight.
// Writing: DateText ("3/04/90") and TimeText ("09:15:00am", "13:30:00") are the forms
// calculated values are stored in; they read back as the same date and time.
// FormatValue applies the display options of an item (values/display_options.h) to a stored
// value; it never changes the stored value and never returns more than `width` bytes.
//
// Every function takes any text (any bytes, any length); a reading that fails says so by
// its result, never by a crash.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "values/field_type.h"

namespace cv {

// Calendar helpers.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);     // 0 for a month outside 1..12
bool IsValidDate(const CalendarDate& d);  // month 1-12, day in the month, year 1-3000

// Month and weekday names: index 1..12 and 0..6 (0 Sunday); empty for other indexes.
std::string_view MonthName(int month);
std::string_view WeekdayName(int weekday);

// The low-level date scan shared with the index-term reader: from text[pos], skip
// blanks, read month digits, skip one character, day digits, skip one character, year
// digits (2 digits or fewer: 1900 is added), then skip blanks. Advances pos.
struct DateScan {
  CalendarDate date;
  bool valid = false;    // IsValidDate
  bool allZero = false;  // month, day and year were all read as 0 (or absent)
};
DateScan ScanDate(std::string_view text, size_t& pos);

// The low-level time scan: from text[pos], skip blanks; hours (at least one digit),
// then, while no am/pm mark was met, minutes and seconds, each number followed by an
// optional mark or one separator. Stops after the mark (with the closing point of "a.m."
// and "p.m.") or after the seconds (a character after the seconds is not taken). Advances pos;
// pos is left unchanged when no digit begins the time.
struct TimeScan {
  TimeOfDay time;  // 24-hour after applying the mark
  bool valid = false;
  bool sawDigit = false;
};
TimeScan ScanTime(std::string_view text, size_t& pos, bool allow24 = false);

// A typed date. Pattern mode (find criteria) also takes the comparison signs "<", ">",
// "=", "<=", ">=", "<>", "<>=" in front and a range "a..b" or "a...b" (the second date
// may be missing), and counts a date whose numbers are all zero as valid. The date
// returned is the first one.
std::optional<CalendarDate> ReadDate(std::string_view text, bool patternMode = false);

// A typed time. Anything after the seconds is ignored. Pattern mode takes the signs and
// the range as ReadDate does, and also accepts 24:00:00.
std::optional<TimeOfDay> ReadTime(std::string_view text, bool patternMode = false);

// Day numbers. DayNumber of a text gives 0 when the text is not a date.
int64_t DayNumber(const CalendarDate& date);
int64_t DayNumber(std::string_view dateText);
CalendarDate DateOfDayNumber(int64_t day);  // REQUIRES: day >= 1
int Weekday(int64_t day);                   // 0 Sunday .. 6 Saturday
// M/DD/YY for the years 1901-1999, M/DD/YYYY otherwise (years below 100 with leading
// zeros, so that they do not read back as 19xx); "?" for a day number below 1 or past
// 31 December 9999.
std::string DateText(int64_t day);
std::string DateText(const CalendarDate& date);

// Second counts. SecondCount of a text gives nothing when the text is not a time.
int64_t SecondCount(const TimeOfDay& time);
std::optional<int64_t> SecondCount(std::string_view timeText);
// HH:MM:SS, 24-hour, "am" after hours 1-11 and "pm" after hour 12; the count is first
// brought into one day (-1 is 23:59:59).
std::string TimeText(int64_t seconds);
std::string TimeText(const TimeOfDay& time);

// Today's date as DateText and the current time as TimeText.
std::string TodayText(const Clock& clock);
std::string NowText(const Clock& clock);

// The text a layout item of `width` columns shows for a stored value of a field of
// type `type`, with the item's DisplayFormat and ItemFlags bytes. Empty for an empty
// value; otherwise at most `width` columns: a longer text is cut, a shorter one gets
// blanks in front for Right (all the difference) and Center (half, rounded down).
std::string FormatValue(std::string_view value, FieldType type, int width, uint8_t format,
                        uint8_t flags);

// A number value as plain decimal text of at most `width` characters, as FormatValue
// shapes it for a left-justified item without currency symbol or commas: cleaned and
// rounded to `digits` decimals (0..7; a larger count keeps the text as stored), cut to the
// width ("?" across it when the digits before the point do not fit), but with a minus
// sign instead of parentheses and no trailing blank. Empty for an empty value. Export
// writes numbers so: "(20.00)" would not read back as a number.
std::string PlainNumberText(std::string_view value, int width, int digits);

}  // namespace cv
