/*
 * Checks the two ways a clock gets its values: fixed ones handed to the constructor, or the
 * system's. ClockFromSettings turns two optional strings into a clock plus an error text, and an
 * empty text means nothing was refused. The tests compare whole error strings, so a change of
 * wording shows up here.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

TEST(Clock, FixedValuesAreAnsweredAsGiven) {
  const Clock clock(CalendarDate{1988, 12, 25}, TimeOfDay{13, 30, 5});
  EXPECT_EQ(clock.Today(), (CalendarDate{1988, 12, 25}));
  EXPECT_EQ(clock.Now(), (TimeOfDay{13, 30, 5}));
}

TEST(Clock, SystemValuesAreInRange) {
  const Clock clock;
  const CalendarDate d = clock.Today();
  EXPECT_GE(d.year, 2000);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GE(d.day, 1);
  EXPECT_LE(d.day, 31);
  const TimeOfDay t = clock.Now();
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 59);
}

TEST(ClockFromSettings, ParsesTheSettings) {
  const ClockSetup both = ClockFromSettings("1990-03-04", "09:05:00");
  EXPECT_EQ(both.error, "");
  EXPECT_EQ(both.clock.Today(), (CalendarDate{1990, 3, 4}));
  EXPECT_EQ(both.clock.Now(), (TimeOfDay{9, 5, 0}));

  // Null means the setting is absent, which is no error. The date is a leap day that exists only
  // because 2000 is divisible by 400.
  const ClockSetup dateOnly = ClockFromSettings("2000-02-29", nullptr);
  EXPECT_EQ(dateOnly.error, "");
  EXPECT_EQ(dateOnly.clock.Today(), (CalendarDate{2000, 2, 29}));

  EXPECT_EQ(ClockFromSettings(nullptr, nullptr).error, "");
}

TEST(ClockFromSettings, NamesBadSettings) {
  struct Case {
    const char* today;
    const char* now;
    const char* error;
  };
  // Unlike null, an empty string is a setting that was given, so it is refused. With both parts
  // bad the messages are joined by "; ", date first.
  const Case cases[] = {
      {"1990-3-4", nullptr, "CORVANTA_TODAY must be YYYY-MM-DD, not \"1990-3-4\""},
      {"1990-02-30", nullptr, "CORVANTA_TODAY must be YYYY-MM-DD, not \"1990-02-30\""},
      {"0000-01-01", nullptr, "CORVANTA_TODAY must be YYYY-MM-DD, not \"0000-01-01\""},
      {"1990-01-01x", nullptr, "CORVANTA_TODAY must be YYYY-MM-DD, not \"1990-01-01x\""},
      {nullptr, "25:00:00", "CORVANTA_NOW must be HH:MM:SS, not \"25:00:00\""},
      {nullptr, "", "CORVANTA_NOW must be HH:MM:SS, not \"\""},
      {"", "1:00",
       "CORVANTA_TODAY must be YYYY-MM-DD, not \"\"; "
       "CORVANTA_NOW must be HH:MM:SS, not \"1:00\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClockFromSettings(c.today, c.now).error, c.error);
  }
  // A bad setting falls back to the system for that part only.
  const ClockSetup half = ClockFromSettings("bad", "10:11:12");
  EXPECT_EQ(half.clock.Now(), (TimeOfDay{10, 11, 12}));
}

}  // namespace
}  // namespace cv
