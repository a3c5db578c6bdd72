/*
 * Pins how two stored bytes, format and flags, turn into display options and back, which options
 * each field type offers, and the label and currency texts. Unpacking fills the digits and both
 * styles from the same low four bits of the format byte, so packing has to be told the field type
 * to know which of them to write. Format byte 255 is reserved for the defaults, and packing has to
 * steer around it.
 */
#include "values/display_options.h"

#include <gtest/gtest.h>

namespace cv {
namespace {

using J = Justification;

// Bits 7 and 6 of the format byte give the justification, bit 5 shows the currency, a set bit 4
// turns commas off, and the low four bits hold digits or style. For 0xA7 that is 0x80 + 0x20 + 7:
// Full, currency, commas on, 7 digits. The case notes call the flags byte B; its high four bits
// are the currency index.
TEST(UnpackDisplayOptions, ReadsTheTwoBytes) {
  struct Case {
    uint8_t format, flags;
    DisplayOptions options;
  };
  const Case cases[] = {
      // 255: every option at its default, whatever B holds.
      {255, 0xF5, {J::Left, false, 1, false, kNoRounding, 1, 1}},
      // 0x12: Right, no currency, no commas, 2 digits.
      {0x12, 0x00, {J::Right, false, 1, false, 2, 2, 2}},
      // 0x0F: Right, commas, no rounding (15 > 7).
      {0x0F, 0x00, {J::Right, false, 1, true, kNoRounding, 15, 15}},
      // 0x45: Center, style 5.
      {0x45, 0x00, {J::Center, false, 1, true, 5, 5, 5}},
      // 0x80 Full, 0xC0 Left; bit 5 currency; B = 0x25: index 2 (size bits ignored).
      {0xA7, 0x25, {J::Full, true, 2, true, 7, 7, 7}},
      {0xF8, 0xF0, {J::Left, true, 15, false, kNoRounding, 8, 8}},
      {0xE0, 0x05, {J::Left, true, 1, true, 0, 0, 0}},  // index 0 reads as 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnpackDisplayOptions(c.format, c.flags), c.options)
        << std::hex << int(c.format) << " " << int(c.flags);
  }
}

TEST(UnpackDisplayOptions, SizeModeIsNotADisplayOption) {
  // The flags byte is shared: the size mode sits in the low four bits, below the currency index,
  // so 0x25 is index 2 with size mode 5.
  EXPECT_EQ(SizeModeBits(0x25), uint8_t(SizeMode::HeightVariable));
  EXPECT_EQ(SizeModeBits(0x21), uint8_t(SizeMode::WidthVariable));
  EXPECT_EQ(PackItemFlags(2, 5), 0x25);
  EXPECT_EQ(UnpackDisplayOptions(0x20, 0x25).currencyIndex, 2);
}

TEST(PackDisplayFormat, RoundTripsEveryFormatByte) {
  // Every byte but 255 unpacks and packs back to itself for the type whose low nibble
  // it carries (numbers: digits 8..15 all mean no rounding and pack as 15).
  for (int a = 0; a < 255; ++a) {
    const auto o = UnpackDisplayOptions(static_cast<uint8_t>(a), 0);
    EXPECT_EQ(PackDisplayFormat(o, FieldType::Date), a);
    EXPECT_EQ(PackDisplayFormat(o, FieldType::Time), a);
    const int low = a & 15;
    const int expected = low > 7 ? (a | 15) : a;
    // Bytes 0xF8 to 0xFE would pack as 255, the reserved byte, so they are left out here.
    if (expected != 255) {
      EXPECT_EQ(PackDisplayFormat(o, FieldType::Number), expected) << a;
    }
  }
}

TEST(PackDisplayFormat, NeverWritesTheDefaultsByte) {
  DisplayOptions o;  // Left, no commas, no rounding
  // Left, currency, no commas and no rounding add up to 0xC0 + 0x20 + 0x10 + 0x0F = 255. Packing
  // must pick another low value above 7, which still unpacks as no rounding.
  o.currencyShown = true;
  const uint8_t number = PackDisplayFormat(o, FieldType::Number);
  EXPECT_NE(number, kDefaultDisplayFormat);
  const DisplayOptions back = UnpackDisplayOptions(number, 0);
  EXPECT_EQ(back.justification, J::Left);
  EXPECT_TRUE(back.currencyShown);
  EXPECT_FALSE(back.commas);
  EXPECT_FALSE(back.rounding());
  o.currencyShown = false;
  EXPECT_EQ(PackDisplayFormat(o, FieldType::Number), 0xDF);
  o.currencyShown = true;
  EXPECT_NE(PackDisplayFormat(o, FieldType::Text), kDefaultDisplayFormat);
}

TEST(OptionsFor, FollowsTheFieldType) {
  const ApplicableOptions text{true, false, false, false, false, false};
  const ApplicableOptions number{true, true, true, true, false, false};
  const ApplicableOptions date{true, false, false, false, true, false};
  const ApplicableOptions time{true, false, false, false, false, true};
  struct Case {
    // An int, so that codes without a field type, such as 255, can be tried; they get the text
    // options.
    int type;
    ApplicableOptions options;
  };
  const Case cases[] = {{0, text},   {1, text},   {6, text},   {2, number}, {4, number},
                        {5, number}, {7, number}, {9, number}, {3, date},   {8, date},
                        {10, time},  {11, time},  {12, text},  {255, text}};
  for (const auto& c : cases) {
    EXPECT_EQ(OptionsFor(static_cast<FieldType>(c.type)), c.options) << c.type;
  }
}

TEST(DisplayOptionTexts, AreTheProgramsOwn) {
  EXPECT_EQ(kJustificationLabel, "Justification:");
  EXPECT_EQ(kCurrencyLabel, "Currency symbol:");
  EXPECT_EQ(kCommasLabel, "Commas:");
  EXPECT_EQ(kDigitsLabel, "Number of digits:");
  EXPECT_EQ(kDateStyleLabel, "Date style:");
  EXPECT_EQ(kTimeStyleLabel, "Time style:");
  EXPECT_EQ(kJustificationNames[2], "Right");
  EXPECT_EQ(kJustificationNames[3], "Full");
  EXPECT_EQ(DateStyleLabel(1), "Unformatted date");
  EXPECT_EQ(DateStyleLabel(5), "Fri, Mar 4, 1990");
  EXPECT_EQ(DateStyleLabel(6), "Friday, March 4, 1990");
  EXPECT_EQ(DateStyleLabel(8), "04 03 1990");
  EXPECT_EQ(DateStyleLabel(9), "");
  EXPECT_EQ(TimeStyleLabel(1), "Unformatted time");
  EXPECT_EQ(TimeStyleLabel(4), "01:30:00PM");
  EXPECT_EQ(TimeStyleLabel(5), "01:30PM");
  EXPECT_EQ(TimeStyleLabel(0), "");
}

TEST(CurrencySymbol, ListsFifteenSymbolsInCodePage437) {
  // "\x9C" and "E " are separate literals because a hex escape takes in every hex digit that
  // follows it, and E is one.
  const char* symbols[] = {"$",
                           "DM ",
                           "FF",
                           "\x9C",
                           "Sfr",
                           "\x9F ",
                           "\x99S",
                           "Lit",
                           "P ",
                           "Kr ",
                           "\x9D ",
                           "\x9C"
                           "E ",
                           "I\x9C ",
                           "Kc ",
                           " Z "};
  for (int i = 1; i <= 15; ++i) {
    EXPECT_EQ(CurrencySymbol(i), symbols[i - 1]) << i;
    EXPECT_LE(CurrencySymbol(i).size(), 3u);
  }
  EXPECT_EQ(CurrencySymbol(0), "$");
  EXPECT_EQ(CurrencySymbol(16), "$");
}

}  // namespace
}  // namespace cv
