/*
 * Turns print options into the printer's setup string and page rules, and turns attributed text
 * into the bytes of one line. SetupOf picks the bold and underline codes once for the run;
 * EncodeLine then reads them from the PrinterSetup for each line and falls back to overprinting
 * where a start code is empty.
 */
#include "output/printer_codes.h"

#include <algorithm>

namespace cv {

namespace {

std::string TwoDigits(int n) {
  n = std::clamp(n, 0, 99);
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string ThreeDigits(int n) {
  n = std::clamp(n, 0, 999);
  return std::to_string(n / 100) + TwoDigits(n % 100);
}

// An 11-inch page is 66 lines at 6 lpi or 88 at 8 lpi, and both give "11000e" in form 4, "528$" in
// form 6 and "66" in form 7.
std::string PageLengthParameter(uint8_t form, int length, bool eight) {
  switch (form) {
    case 1:
      return std::string(1, static_cast<char>(length & 0xFF));
    case 2:
      return TwoDigits(std::min(length, 99));
    case 3:
      return TwoDigits(std::min(length, 99)) + "p";
    case 4:
      return TwoDigits(eight ? (length + 7) / 8 : (length + 5) / 6) + "000e";
    case 5:
    case 8:
      return TwoDigits(std::min(length, 99)) + "P";
    case 6:
      return ThreeDigits(eight ? length * 6 : length * 8) + "$";
    case 7:
      return TwoDigits(eight ? length * 6 / 8 : length);
    default:
      return {};
  }
}

// The second pass of a line for an attribute the printer is not told of.
template <class Marked>
void SecondPass(std::string_view text, std::string_view attrs, Marked marked, bool copy,
                std::string& out) {
  // The carriage return has no line feed, so this pass lands on the line just printed.
  out += '\r';
  for (size_t i = 0; i < text.size(); ++i)
    out += marked(static_cast<uint8_t>(attrs[i])) ? (copy ? text[i] : '_') : ' ';
}

}  // namespace

PrinterSetup SetupOf(const PrintOptions& o) {
  const PrinterModel& p = PrinterOfNumber(o.printer);
  const bool compressed = IsCompressed(o.charSpacing);
  const bool eight = o.lineSpacing == LineSpacing::Eight;
  PrinterSetup s;
  s.boldOn = p.slot(compressed ? pslot::CompressedBoldOn : pslot::BoldOn);
  s.boldOff = p.slot(compressed ? pslot::CompressedBoldOff : pslot::BoldOff);
  s.underlineOn = p.slot(pslot::UnderlineOn);
  s.underlineOff = p.slot(pslot::UnderlineOff);
  if (p.number != kNoCodesPrinter) s.setup += '\r';
  s.setup += p.slot(pslot::Initialise);
  s.setup += p.slot(IsWide(o.charSpacing) ? pslot::WideOn : pslot::WideOff);
  s.setup += p.slot(compressed ? pslot::Compressed : pslot::Pitch10);
  s.setup += p.slot(eight ? pslot::EightLpi : pslot::SixLpi);
  s.setup += p.slot(pslot::PageLengthPrefix);
  s.setup += PageLengthParameter(p.pageLengthForm, o.paperLength, eight);
  // Ending with both stop codes matches EncodeLine, which assumes that bold and underline are off
  // when a line begins.
  s.setup += s.underlineOff;
  s.setup += s.boldOff;
  if (s.setup.size() > kMaxSetupLength) s.setup.resize(kMaxSetupLength);
  s.layoutLength = o.paperLength;
  // With form 8, 66 lines at 6 lpi are laid out as 60, and 88 at 8 lpi as 80; the result never
  // falls below 1.
  if (p.pageLengthForm == 8) s.layoutLength = std::max(1, o.paperLength - (eight ? 8 : 6));
  // A printer that was not told the length gets form feeds only for an 11-inch page.
  s.formFeed = p.pageLengthForm != 0 || o.paperLength == (eight ? 88 : 66);
  return s;
}

void EncodeLine(const PrinterSetup& s, std::string_view text, std::string_view attrs,
                std::string& out) {
  const bool tellBold = !s.boldOn.empty();
  const bool tellUnderline = !s.underlineOn.empty();
  bool bold = false, underline = false, anyBold = false, anyUnderline = false;
  if (!tellBold && !tellUnderline) {
    for (char c : attrs) {
      anyBold = anyBold || IsBold(static_cast<uint8_t>(c));
      anyUnderline = anyUnderline || IsUnderlined(static_cast<uint8_t>(c));
    }
    out += text;
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t a = static_cast<uint8_t>(attrs[i]);
      anyBold = anyBold || IsBold(a);
      anyUnderline = anyUnderline || IsUnderlined(a);
      // Codes go out only where the attribute changes: "ab" with a bold b gives a, boldOn, b, then
      // boldOff after the loop.
      if (tellBold && IsBold(a) != bold) {
        bold = !bold;
        out += bold ? s.boldOn : s.boldOff;
      }
      if (tellUnderline && IsUnderlined(a) != underline) {
        underline = !underline;
        out += underline ? s.underlineOn : s.underlineOff;
      }
      out += text[i];
    }
  }
  if (bold) out += s.boldOff;
  if (underline) out += s.underlineOff;
  // With no bold code, "abc" with a bold b becomes "abc", a carriage return and " b ".
  if (!tellBold && anyBold) SecondPass(text, attrs, IsBold, true, out);
  if (!tellUnderline && anyUnderline) SecondPass(text, attrs, IsUnderlined, false, out);
  out += "\r\n";
}

}  // namespace cv
