/*
 * Converts between typed text, doubles and decimal text. ReadNumber sends plain text straight to
 * ParseClean and other text through CleanNumberText first. NumberText takes 14 significant digits
 * in scientific form and places the point itself from the exponent, while RoundNumberText works on
 * characters only and never goes through a double.
 */
#include "values/number_text.h"

#include <charconv>
#include <cmath>

namespace cv {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A value as numbers are mostly stored: an optional minus, digits, and a point followed by
// digits; at least one digit. It reads as it is, without the cleaning.
bool IsPlainNumber(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    const size_t point = i++;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // "5." is not plain: it goes through the cleaning, which drops the point. ".5" and "-.5" are
    // plain.
    if (i == point + 1) return false;
    digits += i - point - 1;
  }
  return i == text.size() && digits > 0;
}

std::optional<double> ParseClean(std::string_view clean) {
  double value = 0;
  const char* end = clean.data() + clean.size();
  auto [ptr, ec] = std::from_chars(clean.data(), end, value);
  // The whole text must be consumed, and a number too large for a double gives nothing.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}
}  // namespace

std::string CleanNumberText(std::string_view text) {
  std::string out;
  bool sawDigit = false;
  bool sawNonZero = false;
  bool sawPoint = false;
  for (char c : text) {
    if (c == '-') {
      // Dropped characters do not count, so "$-5" gives "-5", while "5-3" gives "53".
      if (out.empty()) out += '-';
    } else if (c == '.') {
      if (!sawPoint) {
        sawPoint = true;
        out += '.';
      }
    } else if (IsDigit(c)) {
      sawDigit = true;
      if (c == '0' && !sawNonZero && !sawPoint) continue;  // a leading zero
      if (c != '0') sawNonZero = true;
      out += c;
    }
  }
  if (sawDigit && !sawNonZero) return "0";
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::optional<double> ReadNumber(std::string_view text) {
  if (IsPlainNumber(text)) {
    const std::optional<double> value = ParseClean(text);
    if (value && *value == 0) return 0.0;  // "-0" and "-.0" read as 0, as cleaned
    return value;
  }
  const std::string clean = CleanNumberText(text);
  if (clean.empty() || clean == "-") return std::nullopt;
  return ParseClean(clean);
}

std::string NumberText(double value, int room) {
  if (!std::isfinite(value)) return "?";
  if (value == 0) return "0";  // also -0
  constexpr int kDigits = 14;
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                           std::chars_format::scientific, kDigits - 1);
  if (res.ec != std::errc()) return "?";
  // buf: d.ddddddddddddde[+-]xx
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, kDigits - 1);
  const char* expAt = buf + 2 + (kDigits - 1);
  if (*expAt != 'e') return "?";
  int e = 0;
  const char* expStart = expAt + 1;
  // std::from_chars accepts a minus but no plus.
  if (*expStart == '+') ++expStart;
  std::from_chars(expStart, res.ptr, e);
  if (e > room - 15) return "?";

  std::string out;
  if (e < 0) {
    // 0.05 has e = -2, so one zero goes before the digits: ".05" once trimmed.
    out = ".";
    out.append(static_cast<size_t>(-e - 1), '0');
    out += digits;
  } else if (e <= 12) {
    out = digits.substr(0, static_cast<size_t>(e) + 1);
    out += '.';
    out += digits.substr(static_cast<size_t>(e) + 1);
  } else {
    // From e = 13 on, all 14 digits stand before the point. No point is written, so the trimming
    // below leaves the zeros alone.
    out = digits;
    out.append(static_cast<size_t>(e - 13), '0');
  }
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (value < 0) out.insert(out.begin(), '-');
  // Very small values end here: 1e-300 needs 299 zeros after the point and gives "?" for a room of
  // 255.
  if (static_cast<int>(out.size()) > room) return "?";
  return out;
}

std::string RoundNumberText(std::string_view text, int digits) {
  std::string out(text);
  if (digits < 0) digits = 0;
  size_t point = out.find('.');
  if (point != std::string::npos) {
    // The first dropped digit decides. "2.675" to 2 digits has its point at 1 and `decide` at 4,
    // where the '5' turns the 7 into 8. The sign plays no part: "-2.5" to 0 digits gives "-3".
    const size_t decide = point + static_cast<size_t>(digits) + 1;
    if (decide < out.size() && IsDigit(out[decide]) && out[decide] >= '5') {
      // Add one to the last kept digit, carrying through 9s and over the point; a carry
      // past the first digit puts a "1" in front of it (after a sign).
      std::ptrdiff_t i = static_cast<std::ptrdiff_t>(point) + digits;
      if (digits == 0) i = static_cast<std::ptrdiff_t>(point) - 1;
      for (;; --i) {
        if (i < 0 || !(IsDigit(out[i]) || out[i] == '.')) {
          // "-9.99" to 1 digit carries up to the sign and becomes "-10.09"; `point` moves along,
          // so the resize below leaves "-10.0".
          out.insert(out.begin() + (i + 1), '1');
          ++point;
          break;
        }
        char& c = out[i];
        if (c == '.') continue;
        if (c != '9') {
          ++c;
          break;
        }
        c = '0';
      }
    }
  }
  if (digits == 0) {
    if (point != std::string::npos) out.resize(point);
    // ".4" and "-.4" have no digit before the point, so both give "0".
    if (out.empty() || out == "-") out = "0";
    return out;
  }
  if (point == std::string::npos) {
    out += '.';
    point = out.size() - 1;
  }
  out.resize(point + 1 + static_cast<size_t>(digits), '0');
  return out;
}

}  // namespace cv
