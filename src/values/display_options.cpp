/*
 * Converts between the packed format and flags bytes and DisplayOptions, and looks up the texts
 * for currency symbols and styles. Unpacking works without the field type, so it reads the low
 * four bits as digits, date style and time style at once; packing is given the type and stores
 * just the one that applies. The lookups check their own range, because unpacked styles can be
 * numbers without a label.
 */
#include "values/display_options.h"

namespace cv {

namespace {

// Bits 7-6 of the format byte to the justification.
constexpr std::array<Justification, 4> kJustificationOfBits = {
    Justification::Right, Justification::Center, Justification::Full, Justification::Left};

// The inverse of kJustificationOfBits. The enum's own numbers can't be stored: Right is 2 there
// but 00 in the byte, and Left is 0 there but 11.
uint8_t JustificationBits(Justification j) {
  switch (j) {
    case Justification::Right:
      return 0;
    case Justification::Center:
      return 1;
    case Justification::Full:
      return 2;
    case Justification::Left:
      break;
  }
  return 3;
}

// "£" 9C, "ƒ" 9F, "Ö" 99, "¥" 9D in code page 437.
constexpr std::array<std::string_view, 15> kCurrencySymbols = {"$",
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

// The count fixes both the array's size and the range DateStyleLabel accepts, so raising it
// without adding a label still compiles and gives an empty text.
constexpr std::array<std::string_view, kDateStyleCount> kDateStyleLabels = {
    "Unformatted date",      "3/04/90", "Mar 4, 1990", "March 4, 1990", "Fri, Mar 4, 1990",
    "Friday, March 4, 1990", "04Mar90", "04 03 1990"};

constexpr std::array<std::string_view, kTimeStyleCount> kTimeStyleLabels = {
    "Unformatted time", "13:30:00", "13:30", "01:30:00PM", "01:30PM"};

}  // namespace

DisplayOptions UnpackDisplayOptions(uint8_t format, uint8_t flags) {
  DisplayOptions o;
  // Decoding 255 bit by bit would instead turn the currency symbol on and give style 15.
  if (format == kDefaultDisplayFormat) return o;
  // For example, 0x65 is 01 1 0 0101: Center, currency shown, commas, and 5 as digits and as both
  // styles.
  o.justification = kJustificationOfBits[format >> 6];
  o.currencyShown = (format & 0x20) != 0;
  o.commas = (format & 0x10) == 0;
  const uint8_t n = format & 0x0F;
  // 8 to 15 all become 14, so options that mean the same compare equal on this field.
  o.digits = n > 7 ? kNoRounding : n;
  o.dateStyle = n;
  o.timeStyle = n;
  o.currencyIndex = static_cast<uint8_t>(flags >> 4);
  if (o.currencyIndex == 0) o.currencyIndex = 1;
  return o;
}

uint8_t PackDisplayFormat(const DisplayOptions& options, FieldType type) {
  uint8_t low = 15;
  if (IsNumberResult(type)) {
    // kNoRounding is 14, so it fails this test and is written as 15, which unpacks to 14 again.
    low = options.digits <= 7 ? options.digits : 15;
  } else if (IsDateResult(type)) {
    // The mask keeps a large style out of the option bits: 16 would otherwise set the no-commas
    // bit.
    low = options.dateStyle & 0x0F;
  } else if (IsTimeResult(type)) {
    low = options.timeStyle & 0x0F;
  }
  uint8_t a = static_cast<uint8_t>(JustificationBits(options.justification) << 6);
  if (options.currencyShown) a |= 0x20;
  if (!options.commas) a |= 0x10;
  a |= low;
  // 255 reads as "all defaults", which would lose a shown currency symbol. It arises
  // only for Left + currency + no commas + 15: on a number, write "no rounding" as 14
  // instead; on other types the currency bit means nothing and is left clear.
  if (a == kDefaultDisplayFormat) a = IsNumberResult(type) ? 0xFE : 0xDF;
  return a;
}

// Justification keeps its initial true for every type.
ApplicableOptions OptionsFor(FieldType type) {
  ApplicableOptions a;
  if (IsNumberResult(type)) {
    a.currency = a.commas = a.digits = true;
  } else if (IsDateResult(type)) {
    a.dateStyle = true;
  } else if (IsTimeResult(type)) {
    a.timeStyle = true;
  }
  return a;
}

std::string_view CurrencySymbol(int index) {
  if (index < 1 || index > 15) index = 1;
  return kCurrencySymbols[static_cast<size_t>(index - 1)];
}

std::string_view DateStyleLabel(int style) {
  // Styles 0 and 9 to 15 can come straight from an unpacked byte and end here.
  if (style < 1 || style > kDateStyleCount) return {};
  return kDateStyleLabels[static_cast<size_t>(style - 1)];
}

std::string_view TimeStyleLabel(int style) {
  if (style < 1 || style > kTimeStyleCount) return {};
  return kTimeStyleLabels[static_cast<size_t>(style - 1)];
}

}  // namespace cv
