// The printer model table against the table of code sets and the model list written
// out in the notation of printer documentation: each code as ESC, a decimal code of two or more
// digits, a quoted text, or the printable character itself; "—" an empty slot; the
// tenth column the page-length form. The rows are read here and compared with what
// LoadPrinter and PrinterOfChoice hand out.
#include "output/printer_models.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

namespace cv::test {
namespace {

// The first cell of a row lists the printers that share it; the next 16 are slots 0 to 15. A
// single digit is the character itself, so ESC - 1 sends the text "-1" after ESC, while 18 is one
// byte. A blank has to be written as 32, because blanks separate the codes, and a vertical bar
// could only be given by its number, because bars separate the cells.
const char kCodeSets[] = R"rows(
| 0, 4, 16, 24, 44 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | 18 | 18 | 15 | ESC W 1 | ESC W 0 | — |
| 1, 12, 13 | — | — | — | — | — | — | — | — | — | 0 | — | — | — | — | — | — |
| 2, 8, 14, 29 | ESC W | ESC & | ESC W | ESC & | ESC E | ESC R | ESC 30 9 | ESC 30 7 | ESC 12 | 1 | ESC 31 13 | ESC 31 11 | ESC 31 11 | — | — | — |
| 3 | ESC ! | ESC 34 | ESC ! | ESC 34 | ESC X | ESC Y | ESC A | ESC B | — | 0 | ESC N | ESC E | ESC Q | 14 | 15 | — |
| 5 | ESC ! | ESC 34 | ESC ! | ESC 34 | ESC X | ESC Y | ESC A | ESC B | — | 0 | ESC H | ESC E | ESC Q | 14 | 15 | — |
| 6 | ESC W | ESC & | ESC W | ESC & | — | — | ESC L 0 8 | ESC L 0 6 | ESC F | 2 | ESC E 1 2 | ESC E 1 0 | ESC E 1 0 | — | — | — |
| 7, 9 | — | — | — | — | — | — | ESC L 0 8 | ESC L 0 6 | ESC F | 2 | ESC E 1 2 | ESC E 1 0 | ESC E 1 0 | — | — | — |
| 10 | — | — | — | — | — | — | ESC 8 0 8 | ESC 8 0 6 | — | 0 | ESC P | ESC E | ESC E | — | — | — |
| 11 | — | — | — | — | — | — | ESC B , 8 $ | ESC B , 6 $ | ESC L , | 6 | 29 | 30 | 31 | 1 | 2 | — |
| 15, 17, 25 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | 18 ESC P | 18 ESC M | 15 | ESC W 1 | ESC W 0 | — |
| 18 | ESC W | ESC & | ESC W | ESC & | — | — | ESC 30 9 | ESC 30 7 | ESC 12 | 1 | ESC 31 13 | ESC 31 11 | ESC 31 11 | — | — | — |
| 19 | ESC G | ESC H | ESC G | ESC H | ESC - | ESC ' | ESC 2 | ESC 0 | ESC C | 1 | ESC S | ESC I | ESC I | — | — | — |
| 20 | ESC H | ESC I | ESC H | ESC I | ESC C | ESC D | ESC 6 | ESC 8 | ESC F | 2 | 30 | 28 | 29 | — | — | — |
| 21 | — | — | — | — | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | 18 | 18 | 15 | ESC W 1 | ESC W 0 | — |
| 22 | ESC Q | ESC R | ESC Q | ESC R | ESC I | ESC J | ESC L 0 8 | ESC L 0 6 | ESC F | 2 | ESC E 1 2 | ESC E 1 0 | ESC E 1 0 | — | — | — |
| 23 | — | — | — | — | ESC 0 | ESC 9 | ESC [ 1 2 x | ESC [ 0 9 x | ESC [ | 3 | ESC [ 1 w | ESC [ 2 w | ESC [ 4 w | ESC 8 | ESC < | — |
| 26, 27, 28 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | ESC B 1 | ESC B 2 | ESC B 3 | ESC W 1 | ESC W 0 | — |
| 30, 37, 48, 50, 51, 52, 58, 62 | ESC ( s 3 B | ESC ( s 0 B | ESC ( s 3 B | ESC ( s 0 B | ESC & d 0 D | ESC & d 64 | s b 3 T ESC & l 6 D | s b 3 T ESC & l 8 D | ESC & l | 8 | ESC ( s 1 0 h 1 2 v | ESC ( s 1 2 h 1 2 v | ESC ( s 1 2 h 1 2 v | — | ESC ( 0 U ESC ( s 0 P | ESC E ESC & l 0 O |
| 31 | ESC G | ESC H | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | — | 0 | — | — | — | ESC W 1 | ESC W 0 | — |
| 32 | — | — | — | — | — | — | ESC 30 9 | ESC 30 7 | ESC 12 | 1 | ESC 31 13 | ESC 31 11 | ESC 31 11 | — | — | — |
| 33 | — | — | — | — | — | — | ESC A | ESC B | ESC Z | 1 | ESC N | ESC N | ESC N | 14 | 15 | — |
| 34 | ESC E | ESC F | ESC G | ESC H | — | — | ESC 2 | ESC 0 | ESC C | 1 | ESC y | ESC z | ESC P | ESC S | ESC T | ESC 64 |
| 35 | ESC Q | ESC R | ESC Q | ESC R | ESC I | ESC J | ESC 30 9 | ESC 30 7 | ESC F | 2 | ESC y | ESC z | ESC z | — | — | ESC 13 P |
| 36 | — | — | — | — | — | — | ESC ] W | ESC ] U | — | 0 | ESC ] L | ESC ] J | ESC ] J | — | — | — |
| 38, 43, 47, 53, 54 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | ESC P | ESC M | ESC M | ESC W 1 | ESC W 0 | — |
| 39 | — | — | — | — | — | — | ESC 30 9 | ESC 30 7 | — | 0 | ESC 31 13 | ESC 31 11 | ESC 31 11 | — | — | — |
| 40 | — | — | — | — | ESC I | ESC J | ESC L 0 8 | ESC L 0 6 | ESC F | 7 | ESC E 1 2 | ESC E 1 0 | ESC E 0 8 | ESC ! | ESC 34 | — |
| 41 | ESC b | ESC p | ESC b | ESC p | ESC u | ESC w | — | — | — | 0 | — | — | — | — | — | — |
| 42, 49, 59, 60, 63 | ESC ( s 3 B | ESC ( s 0 B | ESC ( s 3 B | ESC ( s 0 B | ESC & d 0 D | ESC & d 64 | s b 3 T ESC & l 6 D | s b 3 T ESC & l 8 D | — | 0 | ESC ( s 1 0 h 1 2 v | ESC ( s 1 2 h 1 2 v | ESC ( s 1 2 h 1 2 v | — | ESC ( 0 U ESC ( s 0 P | ESC E ESC & l 1 O |
| 45 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | ESC P | ESC M | 15 | ESC W 1 | ESC W 0 | ESC 64 |
| 46 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC & l | 8 | ESC P | ESC M | 15 | ESC W 1 | ESC W 0 | ESC & l 1 O |
| 55 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | 18 | ESC : | ESC M | ESC W 1 | ESC W 0 | ESC k |
| 56 | ESC E | ESC F | ESC G | ESC H | ESC - 1 | ESC - 0 | ESC 2 | ESC 0 | ESC C | 1 | 18 | ESC : | ESC M | ESC W 1 | ESC W 0 | ESC l |
| 57 | ESC [ 1 m | ESC [ 2 2 m | ESC [ 1 m | ESC [ 2 2 m | ESC [ 4 m | ESC [ 2 4 m | ESC [ 0 32 L | ESC [ 4 32 L | — | 0 | ESC [ 0 32 K | ESC [ 1 32 K | ESC [ 1 32 K | — | — | ESC c ESC ; |
| 61 | ESC "strtbld~" | ESC "stopbld~" | ESC "strcbld~" | ESC "stpcbld~" | ESC "strtund~" | ESC "stopund~" | ESC "set6lpi~" | ESC "set8lpi~" | ESC "setpgln~" | 0 | ESC "setpc10~" | ESC "setpc12~" | ESC "setpcxx~" | ESC "strtwid~" | ESC "stopwid~" | ESC "initilz~" |
)rows";

// Each entry is a position in the list, a name and, in parentheses, the printer number that the
// code sets use: position 22 is printer 37. The raw string needs its own delimiter because names
// such as "C. Itoh 8510 (Prowriter)" contain a parenthesis followed by a quote, which would end a
// plain one.
const char kModelList[] =
    R"list(1 "Brother HR-15/25" (2), 2 "C. Itoh 8510 (Prowriter)" (3), 3 "C. Itoh 8510 (IBM mode)" (4), 4 "C. Itoh 8600" (5), 5 "C. Itoh A10" (6), 6 "C. Itoh F10 (Starwriter)" (7), 7 "Canon Color Ink Jet" (31), 8 "Canon LBP-8 II" (57), 9 "Citizen" (54), 10 "Comrex II" (8), 11 "Daisy M45" (9), 12 "DaisyWriter 2000" (10), 13 "Dataproducts Prism" (11), 14 "Diablo 630 ECS" (29), 15 "Dynax 15" (14), 16 "Epson FX" (15), 17 "Epson LQ-1500" (38), 18 "Epson MX" (16), 19 "Epson RX" (17), 20 "HP Desk Jet" (52), 21 "HP Desk Jet Plus" (58), 22 "HP Laser Jet (portrait)" (37), 23 "HP Laser Jet (landscape)" (42), 24 "HP Laser Jet Series II (portrait)" (50), 25 "HP Laser Jet Series II (landscape)" (59), 26 "HP Laser Jet Series III (portrait)" (51), 27 "HP Laser Jet Series III (landscape)" (60), 28 "HP Think Jet" (30), 29 "IBM Graphics" (0), 30 "IBM Laser 4019/4019E (portrait)" (55), 31 "IBM Laser 4019/4019E (landscape)" (56), 32 "Juki 6100" (18), 33 "NEC Pinwriters" (47), 34 "NEC Silentwriter" (48), 35 "NEC Silentwriter (landscape)" (49), 36 "NEC 3550 Spinwriter" (19), 37 "NEC 7730 Spinwriter" (36), 38 "Okidata 82, 84, 92, 93" (20), 39 "Okidata 82, 84, 92, 93 (IBM mode)" (21), 40 "Okidata Microline and Plus" (53), 41 "Okidata Laserline 6" (62), 42 "Okidata Laserline 6 (landscape)" (63), 43 "Panasonic 1624, 1124, 1191, 1180" (43), 44 "Panasonic (IBM mode)" (44), 45 "Panasonic KXP4450 (portrait) EpsonFX" (45), 46 "Panasonic KXP4450 (landscape) EpsonFX" (46), 47 "Qume Sprint 11" (22), 48 "Siemens PT88, 89" (23), 49 "Siemens PT88, 89 (IBM mode)" (24), 50 "SilverReed EXP 400/500/550" (39), 51 "Smith-Corona D-200, 300" (25), 52 "Star Delta-10/15" (26), 53 "Star Gemini-10X/15X" (27), 54 "Star Radix-10/15" (28), 55 "TI 855 (DP mode)" (34), 56 "TI 855 (WP mode)" (35), 57 "Toshiba P1340/1350" (40), 58 "Transtar 120/130" (32), 59 "Transtar 315" (33), 60 "Xerox 4045 Laser CP" (41), 61 "Verbose Codes Only (reserved)" followed by ten blanks (61), 62 "Other (no control codes)" (1).)list";

// Strips blanks only, no tabs. A cell of nothing but blanks gives an empty string, since no first
// character is found.
std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One cell in the notation above as bytes.
std::string CodesOf(const std::string& cell) {
  if (cell == "\u2014") return {};
  std::string out;
  std::istringstream in(cell);
  std::string token;
  // Codes are split at blanks, so a quoted text cannot contain one. The two-character minimum for
  // numbers is what keeps digits apart from bytes: "ESC E 1 2" becomes ESC and "E12", while "18
  // ESC P" becomes byte 18, ESC and "P".
  while (in >> token) {
    if (token == "ESC")
      out += '\x1b';
    else if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
      out += token.substr(1, token.size() - 2);
    else if (token.size() >= 2 && token.find_first_not_of("0123456789") == std::string::npos)
      out += static_cast<char>(std::stoi(token));
    else
      out += token;
  }
  return out;
}

struct Row {
  std::vector<int> printers;
  // The index is the slot number, so cells[9] holds the page-length form as a number and not as
  // codes.
  std::vector<std::string> cells;  // 16
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  std::istringstream in(kCodeSets);
  std::string line;
  while (std::getline(in, line)) {
    // The raw string starts with a line break, which yields an empty first line.
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::string cell;
    // Dropping the leading bar makes the printer list cell 0; otherwise an empty cell would come
    // first and shift the slots by one.
    std::istringstream cs(line.substr(1));
    while (std::getline(cs, cell, '|')) cells.push_back(Trim(cell));
    Row row;
    std::istringstream ps(cells[0]);
    std::string n;
    while (std::getline(ps, n, ',')) row.printers.push_back(std::stoi(n));
    // Needs at least 17 cells, the printer list and 16 slots; a shorter row would be read past its
    // end. The bar that closes a row adds no cell, as nothing follows it.
    row.cells.assign(cells.begin() + 1, cells.begin() + 17);
    rows.push_back(row);
  }
  return rows;
}

// Walks the written table and asks the program for each printer in it, so a printer that shares a
// row is still checked slot by slot.
TEST(PrinterModels, EverySlotOfEveryPrinterIsTheCodeOfItsRow) {
  std::set<int> seen;
  for (const Row& row : Rows()) {
    for (int number : row.printers) {
      SCOPED_TRACE("printer " + std::to_string(number));
      seen.insert(number);
      const PrinterModel& p = PrinterOfNumber(number);
      EXPECT_EQ(p.number, number);
      for (int k = 0; k < kPrinterSlotCount; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        // This slot is compared as a number: CodesOf would turn a form of 1 into the character
        // '1'.
        if (k == kPageLengthFormSlot) {
          EXPECT_EQ(p.pageLengthForm, std::stoi(row.cells[k]));
        } else {
          EXPECT_EQ(p.slot(k), CodesOf(row.cells[k]));
          // In the unpacked record a slot has ten bytes, the first of them its length, which
          // leaves nine for the code. Several codes fill it, such as ESC with "strtbld~".
          EXPECT_LE(p.slot(k).size(), 9u);
        }
      }
    }
  }
  // The set counts a number once even if two rows name it, so equality means that the rows cover
  // kPrinterCount different printers.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kPrinterCount));
}

// Checks the list in both directions, from position to printer and back, and the name both from
// the list and from the printer itself.
TEST(PrinterModels, TheModelListGivesItsPrinterAndName) {
  // The groups are the position, the name, the optional remark about blanks and the printer
  // number. The commas between entries are skipped by the search.
  const std::regex entry(R"re((\d+) "([^"]*)"( followed by ten blanks)? \((\d+)\))re");
  const std::string list = kModelList;
  int count = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it) {
    const int position = std::stoi((*it)[1]);
    std::string name = (*it)[2];
    // The list describes the trailing blanks in words, so they are added here before the names are
    // compared.
    if ((*it)[3].matched) name += std::string(10, ' ');
    const int printer = std::stoi((*it)[4]);
    SCOPED_TRACE(name);
    // Also checks the order: the positions must run 1, 2, 3 and so on without a gap.
    EXPECT_EQ(position, ++count);
    EXPECT_EQ(PrinterOfChoice(position), printer);
    EXPECT_EQ(ModelListName(position), name);
    EXPECT_EQ(PrinterOfNumber(printer).name, name);
    EXPECT_EQ(ChoiceOfPrinter(printer), position);
  }
  // An entry the pattern did not match would be passed over in silence; the total shows it.
  EXPECT_EQ(count, kModelListCount);
  // Outside the list: the last entry; two printers are in the table only.
  for (int position : {0, -1, 63, 1000}) EXPECT_EQ(PrinterOfChoice(position), 1);
  EXPECT_EQ(PrinterOfNumber(12).name, "Dataproducts Prism PRO");
  EXPECT_EQ(PrinterOfNumber(13).name, "Dataproducts Prism RGB");
  // Positions start at 1, so 0 can stand for a printer that has no place in the list.
  EXPECT_EQ(ChoiceOfPrinter(12), 0);
}

// Slots 0 to 8 take ten bytes each, a length byte and nine for the code, so slot 8 starts at 80.
// The form is a single byte at 90. Slots 10 to 15 follow from 91, again ten bytes each, which puts
// slot 15 at 141 and the name at 151.
TEST(PrinterModels, TheUnpackedRecordPutsEachSlotAtItsOffset) {
  const std::string r = LoadPrinter(37);  // HP Laser Jet (portrait)
  ASSERT_EQ(r.size(), kUnpackedPrinterSize);
  EXPECT_EQ(r.substr(0, 6), std::string("\x05\x1b(s3B"));
  EXPECT_EQ(r.substr(80, 4), std::string("\x03\x1b&l"));
  EXPECT_EQ(r[90], '\x08');                                      // slot 9: the form
  EXPECT_EQ(r.substr(91, 10), std::string("\x09\x1b(s10h12v"));  // slot 10
  // Seven bytes follow the length. The literal is split after \x1b because E is a hex digit and
  // would be read as part of the escape.
  EXPECT_EQ(r.substr(141, 8), std::string("\x07\x1b"
                                          "E\x1b&l0O"));
  // 0x17 is 23, the length of the name, so the name ends at 174 and the byte after it is zero.
  EXPECT_EQ(r.substr(151, 24), std::string("\x17HP Laser Jet (portrait)"));
  EXPECT_EQ(r[175], '\0');
  // A number above 63 counts as 1: no codes at all.
  EXPECT_EQ(LoadPrinter(64), LoadPrinter(1));
  // With every slot empty, the length bytes, the unused code bytes and the form are all zero up to
  // the name at 151.
  EXPECT_EQ(LoadPrinter(1).substr(0, 151), std::string(151, '\0'));
}

}  // namespace
}  // namespace cv::test
