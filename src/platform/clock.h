// The local date and time of day. A Clock either asks the system each time or answers
// with values fixed at construction; the program builds one from the settings
// CORVANTA_TODAY=YYYY-MM-DD and CORVANTA_NOW=HH:MM:SS (for tests and reproducible
// output), tests build their own with fixed values. No global state.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace cv {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  bool operator==(const CalendarDate&) const = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const TimeOfDay&) const = default;
};

class Clock {
 public:
  // A clock that reads the system's local date and time.
  Clock() = default;
  // A clock whose date and/or time is fixed; a part not given is read from the system.
  Clock(std::optional<CalendarDate> fixedDate, std::optional<TimeOfDay> fixedTime)
      : fixedDate_(fixedDate), fixedTime_(fixedTime) {}

  CalendarDate Today() const;
  TimeOfDay Now() const;

 private:
  std::optional<CalendarDate> fixedDate_;
  std::optional<TimeOfDay> fixedTime_;
};

// A clock from the two settings' texts (each may be null: not set). A text that is not
// of the form YYYY-MM-DD (a real date, year 1 to 9999) or HH:MM:SS (00:00:00 to
// 23:59:59) leaves `error` naming the setting and the bad text; the clock then uses the
// system for that part.
struct ClockSetup {
  Clock clock;
  std::string error;  // empty when both settings were usable or absent
};
ClockSetup ClockFromSettings(const char* today, const char* now);

// The parsers behind ClockFromSettings.
std::optional<CalendarDate> ParseIsoDate(std::string_view text);
std::optional<TimeOfDay> ParseIsoTime(std::string_view text);

}  // namespace cv
