// Numbers as text: reading typed number text into a real, writing a real as the plain
// decimal text that calculated values are stored as, and rounding such text.
//
// Rounding is done on the decimal text, half up, never on the binary real: 9.995 (stored
// as text, or written from a real by NumberText as "9.995") rounded to 2 digits is
// "10.00", although the nearest double to 9.995 lies below it. NumberText keeps 14
// significant digits, which absorbs the binary error of every real that came from a
// decimal text of up to 14 digits.
//
// Every function takes any text (any bytes, any length) and never fails with more than
// its documented result.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace cv {

// The cleaning step of ReadNumber: keeps the digits, a "-" only as the first kept
// character and the first "."; drops zeros before the first other digit (or the point)
// and every other character. Only zeros seen gives "0"; a trailing "." is dropped.
// The result may be "", "-" (no digits) or any clean decimal text.
std::string CleanNumberText(std::string_view text);

// The real that a typed text stands for ('$1,234.50' is 1234.5), or nothing when the
// cleaned text holds no digit ("abc", "-", ".").
std::optional<double> ReadNumber(std::string_view text);

// The room a stored value has: 255 characters.
constexpr int kValueRoom = 255;

// A real as plain decimal text with 14 significant digits, no leading zero before the
// point ('.5'), no exponent ('1234567890000000'), trailing zeros of a fraction removed.
// "?" when the real is not finite or its text would not fit in `room` characters.
std::string NumberText(double value, int room = kValueRoom);

// Rounds a decimal text half up to `digits` decimals (0 cuts at the point; more pads or
// cuts to exactly that many decimals). REQUIRES: digits >= 0. Meant for clean text (from
// CleanNumberText or NumberText); other characters are carried over unchanged.
std::string RoundNumberText(std::string_view text, int digits);

}  // namespace cv
