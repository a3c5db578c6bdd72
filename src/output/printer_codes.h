// What a print run sends a printer besides the text: the setup string at the start of a
// run, how pages end, and the codes inside a line for bold and underline.
//
// Setup string (at most 90 bytes): a carriage return (not for printer 1), slot 15, slot 13
// (Wide, Wide compressed) or 14, slot 12 (Compressed, Wide compressed) or 10, slot 6 (6 lpi)
// or 7 (8 lpi), slot 8 with the paper length in the model's page-length form, slot 5, and
// the stop-bold slot (1, or 3 in compressed spacing).
//
// Page-length forms (the parameter after slot 8; L the paper length):
//   0 nothing; 1 L as one byte; 2 L (at most 99) as two digits; 3 form 2 then "p";
//   4 L in inches rounded up, two digits, then "000e"; 5 form 2 then "P"; 6 L in 48ths of
//   an inch as three digits, then "$"; 7 L in lines of 6 per inch as two digits; 8 form 2
//   then "P", and pages are laid out 6 lines (8 at 8 lpi) shorter.
//
// A line: each character carries an attribute. Bold (attribute bit 8) and underline (low
// three bits 1) are switched with the start and stop slots where the start slot has codes
// (bold in compressed spacing with slots 2 and 3), and the switch is turned off again
// before the line ends. Where the start slot is empty, a second pass follows the line
// after a carriage return: the bold characters again (the others blank), and "_" under the
// underlined ones. Every line ends with carriage return and line feed.
#pragma once
#include <string>
#include <string_view>

#include "output/print_settings.h"
#include "output/printer_models.h"

namespace cv {

constexpr size_t kMaxSetupLength = 90;
constexpr char kFormFeed = '\x0c';

struct PrinterSetup {
  std::string setup;      // sent once at the start of a run
  int layoutLength = 66;  // the page length pages are laid out with
  bool formFeed = true;   // pages end with a form feed; else with blank lines
  std::string_view boldOn, boldOff, underlineOn, underlineOff;
};

PrinterSetup SetupOf(const PrintOptions& options);

// The bytes of one output line: `text` with one attribute a character in `attrs`.
// REQUIRES: attrs.size() == text.size().
void EncodeLine(const PrinterSetup& setup, std::string_view text, std::string_view attrs,
                std::string& out);

inline bool IsBold(uint8_t attribute) { return (attribute & 0x08) != 0; }
inline bool IsUnderlined(uint8_t attribute) { return (attribute & 0x07) == 1; }

}  // namespace cv
