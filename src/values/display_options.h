// Display options of a layout field item: how the DisplayFormat byte (A) and the upper
// half of the ItemFlags byte (B) pack justification, currency symbol, commas, decimal
// digits and the date and time styles; which options apply to which field type; and
// the option names, value names and style labels the program shows for them.
//
// Packing (A != 255):  bits 7-6 justification (00 Right, 01 Center, 10 Full, 11 Left),
// bit 5 currency shown, bit 4 set = no commas, bits 3-0 digits (8..15 = no rounding) or
// the date or time style. B: bits 7-4 currency index (0 reads as 1), bits 2-0 SizeMode.
// A = 255 is "every option at its default" and B is then not read.
//
// Every byte value unpacks to a valid DisplayOptions; nothing here fails.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "values/field_type.h"

namespace cv {

constexpr uint8_t kDefaultDisplayFormat = 255;
constexpr uint8_t kNoRounding = 14;  // the digits value that means "no rounding"

enum class Justification : uint8_t { Left = 0, Center = 1, Right = 2, Full = 3 };

struct DisplayOptions {
  Justification justification = Justification::Left;
  bool currencyShown = false;
  uint8_t currencyIndex = 1;  // 1..15
  bool commas = false;
  uint8_t digits = kNoRounding;  // 0..7, or kNoRounding
  uint8_t dateStyle = 1;         // the low nibble of A (styles 1..8 have a meaning)
  uint8_t timeStyle = 1;         // the low nibble of A (styles 1..5 have a meaning)

  bool rounding() const { return digits <= 7; }
  bool operator==(const DisplayOptions&) const = default;
};

DisplayOptions UnpackDisplayOptions(uint8_t format, uint8_t flags);

// The DisplayFormat byte for options of a field of type `type`: the low nibble holds the
// digits (no rounding as 15) for number types, the date style for date types, the time
// style for time types, and 15 otherwise. Never 255 (an item that wants the defaults
// stores kDefaultDisplayFormat itself).
uint8_t PackDisplayFormat(const DisplayOptions& options, FieldType type);

// SizeMode of ItemFlags bits 2-0 (0 "Fixed size", 1 "Width variable", 5 "Height variable").
enum class SizeMode : uint8_t { Fixed = 0, WidthVariable = 1, HeightVariable = 5 };
constexpr uint8_t SizeModeBits(uint8_t flags) { return flags & 0x07; }
// ItemFlags from a currency index (1..15; 0 is stored as is and reads as 1) and size bits.
constexpr uint8_t PackItemFlags(uint8_t currencyIndex, uint8_t sizeModeBits) {
  return static_cast<uint8_t>(((currencyIndex & 0x0F) << 4) | (sizeModeBits & 0x07));
}

// Which options matter for a field type.
struct ApplicableOptions {
  bool justification = true;
  bool currency = false;
  bool commas = false;
  bool digits = false;
  bool dateStyle = false;
  bool timeStyle = false;
  bool operator==(const ApplicableOptions&) const = default;
};
ApplicableOptions OptionsFor(FieldType type);

// The currency symbols by index 1..15, in code page 437 (each at most 3 characters,
// blanks included). An index outside 1..15 gives the symbol of index 1.
std::string_view CurrencySymbol(int index);

// Option names and value texts.
constexpr std::string_view kJustificationLabel = "Justification:";
constexpr std::string_view kCurrencyLabel = "Currency symbol:";
constexpr std::string_view kCommasLabel = "Commas:";
constexpr std::string_view kDigitsLabel = "Number of digits:";
constexpr std::string_view kDateStyleLabel = "Date style:";
constexpr std::string_view kTimeStyleLabel = "Time style:";
constexpr std::array<std::string_view, 4> kJustificationNames = {"Left", "Center", "Right",
                                                                 "Full"};
constexpr std::array<std::string_view, 2> kCommasNames = {"No", "Yes"};
constexpr int kDateStyleCount = 8;
constexpr int kTimeStyleCount = 5;
// The label naming a date style 1..8 or a time style 1..5; empty for other numbers.
std::string_view DateStyleLabel(int style);
std::string_view TimeStyleLabel(int style);

}  // namespace cv
