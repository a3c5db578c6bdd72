/*
 * Holds the control codes and names of the supported printers and answers lookups by printer
 * number or by position in the model list. Printers with the same codes share one CodeSet, and
 * BuildPrinters spreads those sets into a table indexed by printer number on the first lookup.
 * PrinterOfNumber reads that table, and LoadPrinter packs one of its entries into a fixed byte
 * layout. The choice functions work on kModelList alone, whose positions count from 1 and are not
 * printer numbers.
 */
#include "output/printer_models.h"

#include <vector>

namespace cv {

namespace {

// Written before a literal, this joins with it into one string. The compiler decodes escapes
// before it joins literals, so ESC "E" is the escape byte followed by the letter E, whereas
// "\x1bE" in one literal would read E as another hex digit. The macro is undefined again after the
// table.
#define ESC "\x1b"

// One packed code set: slots 0..15 (slot 9 unused as a string) and the page-length form.
struct CodeSet {
  // The index is the slot number used by the pslot constants. Index 9 holds an empty string in the
  // table, because the page-length form is kept in its own field and LoadPrinter writes that byte
  // in its place.
  std::array<std::string_view, kPrinterSlotCount> slots;
  // Selects the case in PageLengthParameter that formats the paper length; 0 sends no length.
  uint8_t form;
  std::vector<int> printers;  // the printer numbers that share it
};

// Slot order: bold on/off, compressed bold on/off, underline on/off, 6 lpi, 8 lpi,
// page-length prefix, (form), 10 cpi, 12 cpi, compressed, wide on/off, initialise.
const std::vector<CodeSet>& CodeSets() {
  // Each printer number from 0 to 63 stands in exactly one set. Keep it so: a number left out
  // would have no codes and no name, and one listed twice would take the later set. Literals such
  // as "\x1e" "9" are split on purpose, since a hex escape runs on through every hex digit that
  // follows it. An empty slot sends nothing, and an empty bold-on or underline-on slot makes
  // EncodeLine overprint instead. Printers 12 and 13 share the empty set with printer 1 but keep
  // their own numbers, so SetupOf still sends them a carriage return.
  static const std::vector<CodeSet> sets = {
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        "\x12", "\x12", "\x0f", ESC "W1", ESC "W0", ""},
       1,
       {0, 4, 16, 24, 44}},
      {{}, 0, {1, 12, 13}},
      {{ESC "W", ESC "&", ESC "W", ESC "&", ESC "E", ESC "R",
        ESC "\x1e"
            "9",
        ESC "\x1e"
            "7",
        ESC "\x0c", "", ESC "\x1f\x0d", ESC "\x1f\x0b", ESC "\x1f\x0b", "", "", ""},
       1,
       {2, 8, 14, 29}},
      {{ESC "!", ESC "\"", ESC "!", ESC "\"", ESC "X", ESC "Y", ESC "A", ESC "B", "", "",
        ESC "N", ESC "E", ESC "Q", "\x0e", "\x0f", ""},
       0,
       {3}},
      {{ESC "!", ESC "\"", ESC "!", ESC "\"", ESC "X", ESC "Y", ESC "A", ESC "B", "", "",
        ESC "H", ESC "E", ESC "Q", "\x0e", "\x0f", ""},
       0,
       {5}},
      {{ESC "W", ESC "&", ESC "W", ESC "&", "", "", ESC "L08", ESC "L06", ESC "F", "",
        ESC "E12", ESC "E10", ESC "E10", "", "", ""},
       2,
       {6}},
      {{"", "", "", "", "", "", ESC "L08", ESC "L06", ESC "F", "", ESC "E12", ESC "E10",
        ESC "E10", "", "", ""},
       2,
       {7, 9}},
      {{"", "", "", "", "", "", ESC "808", ESC "806", "", "", ESC "P", ESC "E", ESC "E", "", "",
        ""},
       0,
       {10}},
      {{"", "", "", "", "", "", ESC "B,8$", ESC "B,6$", ESC "L,", "", "\x1d", "\x1e", "\x1f",
        "1", "2", ""},
       6,
       {11}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        "\x12" ESC "P", "\x12" ESC "M", "\x0f", ESC "W1", ESC "W0", ""},
       1,
       {15, 17, 25}},
      {{ESC "W", ESC "&", ESC "W", ESC "&", "", "",
        ESC "\x1e"
            "9",
        ESC "\x1e"
            "7",
        ESC "\x0c", "", ESC "\x1f\x0d", ESC "\x1f\x0b", ESC "\x1f\x0b", "", "", ""},
       1,
       {18}},
      {{ESC "G", ESC "H", ESC "G", ESC "H", ESC "-", ESC "'", ESC "2", ESC "0", ESC "C", "",
        ESC "S", ESC "I", ESC "I", "", "", ""},
       1,
       {19}},
      {{ESC "H", ESC "I", ESC "H", ESC "I", ESC "C", ESC "D", ESC "6", ESC "8", ESC "F", "",
        "\x1e", "\x1c", "\x1d", "", "", ""},
       2,
       {20}},
      {{"", "", "", "", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "", "\x12", "\x12",
        "\x0f", ESC "W1", ESC "W0", ""},
       1,
       {21}},
      {{ESC "Q", ESC "R", ESC "Q", ESC "R", ESC "I", ESC "J", ESC "L08", ESC "L06", ESC "F", "",
        ESC "E12", ESC "E10", ESC "E10", "", "", ""},
       2,
       {22}},
      {{"", "", "", "", ESC "0", ESC "9", ESC "[12x", ESC "[09x", ESC "[", "", ESC "[1w",
        ESC "[2w", ESC "[4w", ESC "8", ESC "<", ""},
       3,
       {23}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        ESC "B1", ESC "B2", ESC "B3", ESC "W1", ESC "W0", ""},
       1,
       {26, 27, 28}},
      {{ESC "(s3B", ESC "(s0B", ESC "(s3B", ESC "(s0B", ESC "&d0D", ESC "&d@",
        "sb3T" ESC "&l6D", "sb3T" ESC "&l8D", ESC "&l", "", ESC "(s10h12v", ESC "(s12h12v",
        ESC "(s12h12v", "", ESC "(0U" ESC "(s0P", ESC "E" ESC "&l0O"},
       8,
       {30, 37, 48, 50, 51, 52, 58, 62}},
      {{ESC "G", ESC "H", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", "", "", "",
        "", "", ESC "W1", ESC "W0", ""},
       0,
       {31}},
      {{"", "", "", "", "", "",
        ESC "\x1e"
            "9",
        ESC "\x1e"
            "7",
        ESC "\x0c", "", ESC "\x1f\x0d", ESC "\x1f\x0b", ESC "\x1f\x0b", "", "", ""},
       1,
       {32}},
      {{"", "", "", "", "", "", ESC "A", ESC "B", ESC "Z", "", ESC "N", ESC "N", ESC "N",
        "\x0e", "\x0f", ""},
       1,
       {33}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", "", "", ESC "2", ESC "0", ESC "C", "", ESC "y",
        ESC "z", ESC "P", ESC "S", ESC "T", ESC "@"},
       1,
       {34}},
      {{ESC "Q", ESC "R", ESC "Q", ESC "R", ESC "I", ESC "J",
        ESC "\x1e"
            "9",
        ESC "\x1e"
            "7",
        ESC "F", "", ESC "y", ESC "z", ESC "z", "", "", ESC "\x0dP"},
       2,
       {35}},
      {{"", "", "", "", "", "", ESC "]W", ESC "]U", "", "", ESC "]L", ESC "]J", ESC "]J", "",
        "", ""},
       0,
       {36}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        ESC "P", ESC "M", ESC "M", ESC "W1", ESC "W0", ""},
       1,
       {38, 43, 47, 53, 54}},
      {{"", "", "", "", "", "",
        ESC "\x1e"
            "9",
        ESC "\x1e"
            "7",
        "", "", ESC "\x1f\x0d", ESC "\x1f\x0b", ESC "\x1f\x0b", "", "", ""},
       0,
       {39}},
      {{"", "", "", "", ESC "I", ESC "J", ESC "L08", ESC "L06", ESC "F", "", ESC "E12",
        ESC "E10", ESC "E08", ESC "!", ESC "\"", ""},
       7,
       {40}},
      {{ESC "b", ESC "p", ESC "b", ESC "p", ESC "u", ESC "w", "", "", "", "", "", "", "", "",
        "", ""},
       0,
       {41}},
      {{ESC "(s3B", ESC "(s0B", ESC "(s3B", ESC "(s0B", ESC "&d0D", ESC "&d@",
        "sb3T" ESC "&l6D", "sb3T" ESC "&l8D", "", "", ESC "(s10h12v", ESC "(s12h12v",
        ESC "(s12h12v", "", ESC "(0U" ESC "(s0P", ESC "E" ESC "&l1O"},
       0,
       {42, 49, 59, 60, 63}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        ESC "P", ESC "M", "\x0f", ESC "W1", ESC "W0", ESC "@"},
       1,
       {45}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "&l", "",
        ESC "P", ESC "M", "\x0f", ESC "W1", ESC "W0", ESC "&l1O"},
       8,
       {46}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        "\x12", ESC ":", ESC "M", ESC "W1", ESC "W0", ESC "k"},
       1,
       {55}},
      {{ESC "E", ESC "F", ESC "G", ESC "H", ESC "-1", ESC "-0", ESC "2", ESC "0", ESC "C", "",
        "\x12", ESC ":", ESC "M", ESC "W1", ESC "W0", ESC "l"},
       1,
       {56}},
      {{ESC "[1m", ESC "[22m", ESC "[1m", ESC "[22m", ESC "[4m", ESC "[24m", ESC "[0 L",
        ESC "[4 L", "", "", ESC "[0 K", ESC "[1 K", ESC "[1 K", "", "", ESC "c" ESC ";"},
       0,
       {57}},
      {{ESC "strtbld~", ESC "stopbld~", ESC "strcbld~", ESC "stpcbld~", ESC "strtund~",
        ESC "stopund~", ESC "set6lpi~", ESC "set8lpi~", ESC "setpgln~", "", ESC "setpc10~",
        ESC "setpc12~", ESC "setpcxx~", ESC "strtwid~", ESC "stopwid~", ESC "initilz~"},
       0,
       {61}},
  };
  return sets;
}

#undef ESC

// The model list in choice order: name and printer number.
struct ModelChoice {
  // Blanks at the end of a name are part of it and count in the length that LoadPrinter stores.
  std::string_view name;
  int printer;
};
// A position is the index here plus 1: position 1 is printer 2, and position 29 is printer 0. The
// last entry must stay last, because positions out of range fall back to it. Keep kModelListCount
// equal to the number of entries: with too few, the array fills up with nameless entries for
// printer 0, and with too many it does not compile.
constexpr std::array<ModelChoice, kModelListCount> kModelList = {{
    {"Brother HR-15/25", 2},
    {"C. Itoh 8510 (Prowriter)", 3},
    {"C. Itoh 8510 (IBM mode)", 4},
    {"C. Itoh 8600", 5},
    {"C. Itoh A10", 6},
    {"C. Itoh F10 (Starwriter)", 7},
    {"Canon Color Ink Jet", 31},
    {"Canon LBP-8 II", 57},
    {"Citizen", 54},
    {"Comrex II", 8},
    {"Daisy M45", 9},
    {"DaisyWriter 2000", 10},
    {"Dataproducts Prism", 11},
    {"Diablo 630 ECS", 29},
    {"Dynax 15", 14},
    {"Epson FX", 15},
    {"Epson LQ-1500", 38},
    {"Epson MX", 16},
    {"Epson RX", 17},
    {"HP Desk Jet", 52},
    {"HP Desk Jet Plus", 58},
    {"HP Laser Jet (portrait)", 37},
    {"HP Laser Jet (landscape)", 42},
    {"HP Laser Jet Series II (portrait)", 50},
    {"HP Laser Jet Series II (landscape)", 59},
    {"HP Laser Jet Series III (portrait)", 51},
    {"HP Laser Jet Series III (landscape)", 60},
    {"HP Think Jet", 30},
    {"IBM Graphics", 0},
    {"IBM Laser 4019/4019E (portrait)", 55},
    {"IBM Laser 4019/4019E (landscape)", 56},
    {"Juki 6100", 18},
    {"NEC Pinwriters", 47},
    {"NEC Silentwriter", 48},
    {"NEC Silentwriter (landscape)", 49},
    {"NEC 3550 Spinwriter", 19},
    {"NEC 7730 Spinwriter", 36},
    {"Okidata 82, 84, 92, 93", 20},
    {"Okidata 82, 84, 92, 93 (IBM mode)", 21},
    {"Okidata Microline and Plus", 53},
    {"Okidata Laserline 6", 62},
    {"Okidata Laserline 6 (landscape)", 63},
    {"Panasonic 1624, 1124, 1191, 1180", 43},
    {"Panasonic (IBM mode)", 44},
    {"Panasonic KXP4450 (portrait) EpsonFX", 45},
    {"Panasonic KXP4450 (landscape) EpsonFX", 46},
    {"Qume Sprint 11", 22},
    {"Siemens PT88, 89", 23},
    {"Siemens PT88, 89 (IBM mode)", 24},
    {"SilverReed EXP 400/500/550", 39},
    {"Smith-Corona D-200, 300", 25},
    {"Star Delta-10/15", 26},
    {"Star Gemini-10X/15X", 27},
    {"Star Radix-10/15", 28},
    {"TI 855 (DP mode)", 34},
    {"TI 855 (WP mode)", 35},
    {"Toshiba P1340/1350", 40},
    {"Transtar 120/130", 32},
    {"Transtar 315", 33},
    {"Xerox 4045 Laser CP", 41},
    {"Verbose Codes Only (reserved)          ", 61},
    {"Other (no control codes)", 1},
}};

std::string_view NameOfPrinter(int number) {
  // Printers 12 and 13 have codes but no place in the model list, so their names are given here.
  // Every other number from 0 to 63 is found in the list.
  if (number == 12) return "Dataproducts Prism PRO";
  if (number == 13) return "Dataproducts Prism RGB";
  for (const ModelChoice& m : kModelList)
    if (m.printer == number) return m.name;
  return {};
}

std::array<PrinterModel, kPrinterCount> BuildPrinters() {
  std::array<PrinterModel, kPrinterCount> out{};
  for (const CodeSet& set : CodeSets()) {
    for (int number : set.printers) {
      // The number is used as an index unchecked, so each number in the code sets must be below
      // kPrinterCount. Copying the slots copies only views, and the literals behind them last as
      // long as the program.
      PrinterModel& p = out[static_cast<size_t>(number)];
      p.number = number;
      p.slots = set.slots;
      p.pageLengthForm = set.form;
      p.name = NameOfPrinter(number);
    }
  }
  return out;
}

// Each string slot takes 10 bytes, one for the length and up to 9 for the codes, while the form
// slot takes a single byte. So slot 8 starts at 80, the form is at 90, slot 10 starts at 91 and
// slot 15 at 141, which ends at 150, just before the name.
size_t SlotOffset(int k) { return k <= kPageLengthFormSlot ? 10 * k : 91 + 10 * (k - 10); }

}  // namespace

const PrinterModel& PrinterOfNumber(int number) {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::array<PrinterModel, kPrinterCount> printers = BuildPrinters();
  // A number outside the table gets the printer without control codes, not an error.
  if (number < 0 || number >= kPrinterCount) number = kNoCodesPrinter;
  return printers[static_cast<size_t>(number)];
}

// Starts from zero bytes, so whatever a short code or name does not fill stays zero. For printer
// 0, byte 0 is 2, bytes 1 and 2 are the escape byte and "E", and byte 90 is its form, 1.
std::string LoadPrinter(int number) {
  const PrinterModel& p = PrinterOfNumber(number);
  std::string out(kUnpackedPrinterSize, '\0');
  for (int k = 0; k < kPrinterSlotCount; ++k) {
    const size_t at = SlotOffset(k);
    if (k == kPageLengthFormSlot) {
      out[at] = static_cast<char>(p.pageLengthForm);
      continue;
    }
    // The length byte comes first, as codes have no terminator. A code longer than 9 bytes would
    // run into the next slot.
    out[at] = static_cast<char>(p.slot(k).size());
    out.replace(at + 1, p.slot(k).size(), p.slot(k));
  }
  out[151] = static_cast<char>(p.name.size());
  // The replaced range is as long as the name, so the string keeps its size as long as the name
  // fits between offset 152 and the end.
  out.replace(152, p.name.size(), p.name);
  return out;
}

// Position 0 and anything past the end give the last entry, which is printer 1.
int PrinterOfChoice(int position) {
  if (position < 1 || position > kModelListCount) position = kModelListCount;
  return kModelList[static_cast<size_t>(position - 1)].printer;
}

std::string_view ModelListName(int position) {
  // The same fallback as in PrinterOfChoice, so a name and a printer number taken from one
  // position belong together.
  if (position < 1 || position > kModelListCount) position = kModelListCount;
  return kModelList[static_cast<size_t>(position - 1)].name;
}

// The reverse of PrinterOfChoice for listed printers: 2 gives position 1. Printers 12 and 13 give
// 0, which is no position; passing that 0 back to PrinterOfChoice yields printer 1, so test for it
// first if the number has to be kept.
int ChoiceOfPrinter(int number) {
  for (size_t i = 0; i < kModelList.size(); ++i)
    if (kModelList[i].printer == number) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace cv
