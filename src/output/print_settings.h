// The print options a layout keeps with its output settings, their defaults and stored
// limits, and the numbers a print run reads from them.
//
//   (4)(5)(layout)(2)     the layout's output settings (export settings beside them)
//     (1)                 destination: a file or device name, at most 14 characters ("LPT1:")
//     (5)                 printer number 0..63, one byte (1: "Other (no control codes)")
//     (6)                 paper length: at most 3 digits ("66")
//     (7)                 character spacing, one byte: 0 Wide, 1 Wide compressed,
//                         2 Normal (10 cpi), 3 Compressed (2)
//     (8)                 line spacing, one byte: 0 Normal (6 lpi), 1 Dense (8 lpi) (0)
//     (9)                 pause between pages, one byte: 0 No, 1 Yes (0)
//     (11)                number of labels across: 1 digit ("1")
//     (12)                label width: at most 2 digits, or empty (empty)
//     (13)                Divide Body, one byte: 0 No, 1 Yes (0)
//
// Readers take any bytes: a missing key, a one-byte option out of its range or a text
// option too long reads as its default.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/layout_model.h"
#include "store/store.h"

namespace cv {

namespace printkey {
constexpr uint8_t Destination = 1, Printer = 5, PaperLength = 6, CharSpacing = 7,
                  LineSpacing = 8, Pause = 9, Labels = 11, LabelWidth = 12, DivideBody = 13;
}  // namespace printkey

enum class CharSpacing : uint8_t { Wide = 0, WideCompressed = 1, Normal = 2, Compressed = 3 };
enum class LineSpacing : uint8_t { Six = 0, Eight = 1 };

constexpr size_t kMaxPrintDestination = 14;
inline constexpr std::string_view kDefaultPrintDestination = "LPT1:";

struct PrintSettings {
  std::string destination{kDefaultPrintDestination};
  uint8_t printer = 1;
  CharSpacing charSpacing = CharSpacing::Normal;
  LineSpacing lineSpacing = LineSpacing::Six;
  std::string paperLength = "66";
  bool pause = false;
  std::string labels = "1";
  std::string labelWidth;
  bool divideBody = false;
  bool operator==(const PrintSettings&) const = default;
};

inline bool IsCompressed(CharSpacing s) {
  return s == CharSpacing::Compressed || s == CharSpacing::WideCompressed;
}
inline bool IsWide(CharSpacing s) {
  return s == CharSpacing::Wide || s == CharSpacing::WideCompressed;
}

// The settings of the layout; defaults for what is missing or does not decode.
PrintSettings ReadPrintSettings(Store& store, int db, LayoutId layout);
// Creates (2)() of the layout when missing and stores every option (texts cut to their
// limits). REQUIRES: the layout exists.
void WritePrintSettings(Store& store, int db, LayoutId layout, const PrintSettings& settings);

// The paper length as stored after an edit or a model change: 0 or no number becomes 66;
// with page-length form 1 at most 127, with form 2 or more at most 99.
std::string LimitPaperLength(std::string_view digits, uint8_t pageLengthForm);

// What a print run reads from the settings.
struct PrintOptions {
  std::string destination;
  int printer = 1;
  int paperLength = 66;  // a paper length that is no number reads as 66
  CharSpacing charSpacing = CharSpacing::Normal;
  LineSpacing lineSpacing = LineSpacing::Six;
  bool pause = false;
  int labelsAcross = 1;  // 1..9; anything else reads as 1
  int labelWidth = 0;    // 0 when empty
  bool divideBody = false;
};
PrintOptions OptionsOf(const PrintSettings& settings);

}  // namespace cv
