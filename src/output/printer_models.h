// The built-in table of printer models: 64 printers, numbered 0..63, each with 16 slots of
// control codes and a name, and the list of 62 models the Print screen offers.
//
// Slots (string slots hold at most 9 bytes):
//    0  start bold              8  set page length: prefix
//    1  stop bold               9  page-length parameter form 0..8 (one byte, not a string)
//    2  start bold, compressed 10  set 10 characters per inch
//    3  stop bold, compressed  11  set 12 characters per inch
//    4  start underline        12  set compressed characters
//    5  stop underline         13  start wide characters
//    6  set 6 lines per inch   14  stop wide characters
//    7  set 8 lines per inch   15  initialise the printer
//
// The unpacked record of a printer (LoadPrinter): 191 bytes. Slot k starts at byte 0, 10,
// 20, .. 90 for k = 0..9 and at 91, 101, .. 141 for k = 10..15; a string slot is its length
// byte and its bytes (zeros fill the rest), slot 9 the single form byte; bytes 151..190 hold
// the model name as a length-prefixed string of at most 39 characters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cv {

constexpr int kPrinterCount = 64;
constexpr int kModelListCount = 62;
constexpr int kPrinterSlotCount = 16;
constexpr int kPageLengthFormSlot = 9;
constexpr size_t kUnpackedPrinterSize = 191;
constexpr int kNoCodesPrinter = 1;  // "Other (no control codes)"

namespace pslot {
constexpr int BoldOn = 0, BoldOff = 1, CompressedBoldOn = 2, CompressedBoldOff = 3;
constexpr int UnderlineOn = 4, UnderlineOff = 5, SixLpi = 6, EightLpi = 7;
constexpr int PageLengthPrefix = 8, Pitch10 = 10, Pitch12 = 11, Compressed = 12;
constexpr int WideOn = 13, WideOff = 14, Initialise = 15;
}  // namespace pslot

struct PrinterModel {
  int number = kNoCodesPrinter;
  std::string_view name;
  std::array<std::string_view, kPrinterSlotCount> slots{};  // slot 9 is empty here
  uint8_t pageLengthForm = 0;                               // slot 9

  std::string_view slot(int k) const { return slots[static_cast<size_t>(k)]; }
};

// The printer of that number; a number outside 0..63 counts as 1.
const PrinterModel& PrinterOfNumber(int number);
// The unpacked 191-byte record of the printer (see above); a number above 63 counts as 1.
std::string LoadPrinter(int number);
// The printer number of model list position 1..62; any other position gives the last
// entry's (1, "Other (no control codes)").
int PrinterOfChoice(int position);
// The name shown at model list position 1..62 (the same rule for other positions).
std::string_view ModelListName(int position);
// The list position of a printer number; 0 for the printers not in the list (12, 13).
int ChoiceOfPrinter(int number);

}  // namespace cv
