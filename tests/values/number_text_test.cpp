#include "values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cv {
namespace {

struct TextCase {
  const char* in;
  const char* out;
};

TEST(CleanNumberText, KeepsSignPointAndSignificantDigits) {
  const TextCase cases[] = {
      {"$1,234.50", "1234.50"},
      {"0.25", ".25"},
      {"007", "7"},
      {"0.05", ".05"},
      {"-0.5", "-.5"},
      {"1-2", "12"},
      {"--5", "-5"},
      {"5-", "5"},
      {"1.2.3", "1.23"},
      {"000", "0"},
      {"-0.00", "0"},
      {"5.", "5"},
      {"abc", ""},
      {"-", "-"},
      {".", ""},
      {"-.", "-"},
      {"", ""},
      {" 12 34 ", "1234"},
      {"(42)", "42"},
      {"1e5", "15"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanNumberText(c.in), c.out) << c.in;
}

TEST(ReadNumber, ReadsTypedTextOrFails) {
  struct Case {
    const char* in;
    std::optional<double> out;
  };
  const Case cases[] = {
      {"$1,234.50", 1234.5}, {"0.25", 0.25},       {"-7", -7.0},
      {"12 apples", 12.0},   {"0", 0.0},           {"-0", 0.0},
      {"abc", std::nullopt}, {"", std::nullopt},   {"-", std::nullopt},
      {".", std::nullopt},   {"-.", std::nullopt}, {"007.50", 7.5},
      {"-.5", -0.5},         {"5.", 5.0},          {"1.2.3", 1.23},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadNumber(c.in), c.out) << c.in;
  EXPECT_FALSE(std::signbit(*ReadNumber("-0")));
  EXPECT_FALSE(std::signbit(*ReadNumber("-0.00")));
}

TEST(ReadNumber, LongDigitRunsStayFinite) {
  EXPECT_NEAR(*ReadNumber(std::string(255, '9')), 1e255, 1e241);
  EXPECT_EQ(ReadNumber(std::string(255, 'x')), std::nullopt);
  // Longer than any stored value: beyond the range of a real, so no number.
  EXPECT_EQ(ReadNumber(std::string(400, '9')), std::nullopt);
}

TEST(NumberText, WritesFourteenSignificantDigits) {
  struct Case {
    double in;
    const char* out;
  };
  const Case cases[] = {
      {1.0 / 3, ".33333333333333"},
      {2.0 / 3, ".66666666666667"},
      {0.5, ".5"},
      {-0.5, "-.5"},
      {0.05, ".05"},
      {1234.5, "1234.5"},
      {10, "10"},
      {0, "0"},
      {-0.0, "0"},
      {9.995, "9.995"},  // the nearest double lies below 9.995; 14 digits restore it
      {0.1 + 0.2, ".3"},
      {123456789012.5, "123456789012.5"},
      {1234567890123.25, "1234567890123.2"},  // e = 12: 13 digits before the point
      {12345678901234.0, "12345678901234"},   // e = 13: no point
      {1e20, "100000000000000000000"},
      {-2.5e15, "-2500000000000000"},
      {1e-5, ".00001"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.in), c.out) << c.in;
}

TEST(NumberText, UnwritableNumbersAreQuestionMarks) {
  EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), "?");
  EXPECT_EQ(NumberText(std::nan("")), "?");
  EXPECT_EQ(NumberText(1e240), std::string("1") + std::string(240, '0'));
  EXPECT_EQ(NumberText(1e241), "?");  // exponent beyond the room of a value (255 - 15)
  // The exponent of 1e20 is 20: a target of 35 has room for it, one of 34 has not.
  EXPECT_EQ(NumberText(1e20, 35), "100000000000000000000");
  EXPECT_EQ(NumberText(1e20, 34), "?");
  // A tiny number whose text would not fit a value: "." and 259 zeros before the digit.
  EXPECT_EQ(NumberText(1e-260), "?");
  EXPECT_EQ(NumberText(1e-250).size(), 251u);
}

TEST(RoundNumberText, RoundsHalfUpOnTheDecimalText) {
  struct Case {
    const char* in;
    int digits;
    const char* out;
  };
  const Case cases[] = {
      {"9.995", 2, "10.00"},
      {"-9.995", 2, "-10.00"},
      {".33333333333333", 2, ".33"},
      {".66666666666667", 0, "1"},
      {".5", 0, "1"},
      {"-.5", 0, "-1"},
      {".4", 0, "0"},
      {"-.4", 0, "0"},
      {"1234.5", 2, "1234.50"},
      {"1234.5", 0, "1235"},
      {"1234", 2, "1234.00"},
      {"99.96", 1, "100.0"},
      {"12.345", 2, "12.35"},
      {"12.344", 2, "12.34"},
      {"12.3449", 2, "12.34"},  // only the next digit decides
      {"5", 0, "5"},
      {"", 0, "0"},
      {"-", 0, "0"},
      {"", 2, ".00"},
      {"1.5", 7, "1.5000000"},
      {"0", 3, "0.000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundNumberText(c.in, c.digits), c.out) << c.in << " to " << c.digits;
  }
}

TEST(RoundNumberText, CalculatedValuesRoundAsTheirDecimalText) {
  // The path of a calculation with a rounding prefix: real -> NumberText -> round.
  EXPECT_EQ(RoundNumberText(NumberText(9.995), 2), "10.00");
  EXPECT_EQ(RoundNumberText(NumberText(1.005), 2), "1.01");
  EXPECT_EQ(RoundNumberText(NumberText(2.675), 2), "2.68");
  EXPECT_EQ(RoundNumberText(NumberText(1.0 / 3), 2), ".33");
}

}  // namespace
}  // namespace cv
