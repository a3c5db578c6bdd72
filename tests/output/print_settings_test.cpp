// The print options of a layout: the defaults a new layout gets and their stored bytes,
// the limits of the paper length, what a run reads from them, the setup string a printer
// gets, how pages end and how bold and underline reach the paper.
#include "output/print_settings.h"

#include <gtest/gtest.h>

#include "output/export_database.h"
#include "output/export_settings.h"
#include "output/printer_codes.h"
#include "store/page_format.h"

namespace cv::test {
namespace {

class PrintSettingsTest : public ExportDatabaseTest {};

// With nothing stored the read gives the defaults, and writing them back creates the entries. The
// raw bytes are then checked one key at a time, because a round trip alone would not notice a
// changed format.
TEST_F(PrintSettingsTest, ANewLayoutGetsTheDefaultsStoredByteForByte) {
  EXPECT_EQ(ReadPrintSettings(s(), 1, 1), PrintSettings{});
  WritePrintSettings(s(), 1, 1, ReadPrintSettings(s(), 1, 1));
  const std::string path = OutputSettingsPath(1);
  // Numbers that the user types, such as the paper length, are stored as text, while choices and
  // switches are one byte. The zero bytes are built with a count because a "\0" literal would
  // convert to an empty string.
  const struct {
    uint8_t key;
    std::string bytes;
  } stored[] = {
      {1, "LPT1:"},
      {5, "\x01"},
      {6, "66"},
      {7, "\x02"},
      {8, std::string(1, '\0')},
      {9, std::string(1, '\0')},
      {11, "1"},
      {12, ""},
      {13, std::string(1, '\0')},
  };
  for (const auto& e : stored) {
    std::string value;
    ASSERT_TRUE(s().StoreGet(1, path + KeyByte(e.key), value)) << int(e.key);
    EXPECT_EQ(value, e.bytes) << int(e.key);
  }
  // The export settings beside them are left alone.
  EXPECT_EQ(ReadExportSettings(s(), 1, 1), ExportSettings{});
}

// First a round trip with values other than the defaults, then three entries overwritten behind
// the settings' back. Each bad entry falls back by itself to its own default.
TEST_F(PrintSettingsTest, StoredOptionsReadBackAndBadBytesReadAsDefaults) {
  PrintSettings set;
  set.destination = "report.prn";
  set.printer = 37;
  set.charSpacing = CharSpacing::Compressed;
  set.lineSpacing = LineSpacing::Eight;
  set.paperLength = "60";
  set.pause = true;
  set.labels = "3";
  set.labelWidth = "30";
  set.divideBody = true;
  WritePrintSettings(s(), 1, 2, set);
  EXPECT_EQ(ReadPrintSettings(s(), 1, 2), set);

  const std::string path = OutputSettingsPath(2);
  // 0x40 is 64, one past the highest printer number, 63.
  s().StorePut(1, path + KeyByte(printkey::Printer), "\x40");
  s().StorePut(1, path + KeyByte(printkey::CharSpacing), "\x04");
  // These 17 characters are refused as a whole and not cut: the read gives the default
  // destination.
  s().StorePut(1, path + KeyByte(printkey::Destination), "a-name-of-fifteen");
  const PrintSettings read = ReadPrintSettings(s(), 1, 2);
  EXPECT_EQ(read.printer, 1);
  EXPECT_EQ(read.charSpacing, CharSpacing::Normal);
  EXPECT_EQ(read.destination, "LPT1:");
}

// The limit follows from how a form sends the length. Form 1 puts it in a single byte and stops at
// 127; form 2 writes two digits and stops at 99. Form 0 leaves 150 as it is. Zero, empty text and
// text that is not a number become 66.
TEST(PaperLength, TheLimitDependsOnThePageLengthForm) {
  const struct {
    const char* typed;
    uint8_t form;
    const char* stored;
  } cases[] = {
      {"150", 2, "99"},  {"150", 8, "99"},  {"150", 1, "127"},
      {"127", 1, "127"}, {"150", 0, "150"}, {"0", 0, "66"},
      {"", 1, "66"},     {"1x", 2, "66"},   {"7", 2, "7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LimitPaperLength(c.typed, c.form), c.stored)
        << c.typed << " form " << int(c.form);
}

// Text that cannot be used gives 66 lines, one label across and a label width of 0, so a run need
// not check the typed text again.
TEST(PrintOptions, ARunReadsNumbersWithTheirFallbacks) {
  PrintSettings set;
  set.paperLength = "abc";
  set.labels = "0";
  set.labelWidth = "";
  PrintOptions o = OptionsOf(set);
  EXPECT_EQ(o.paperLength, 66);
  EXPECT_EQ(o.labelsAcross, 1);
  EXPECT_EQ(o.labelWidth, 0);
  set.labels = "9";
  set.labelWidth = "30";
  o = OptionsOf(set);
  EXPECT_EQ(o.labelsAcross, 9);
  EXPECT_EQ(o.labelWidth, 30);
}

PrintOptions Options(int printer, int length, CharSpacing chars = CharSpacing::Normal,
                     LineSpacing lines = LineSpacing::Six) {
  PrintOptions o;
  o.printer = printer;
  o.paperLength = length;
  o.charSpacing = chars;
  o.lineSpacing = lines;
  return o;
}

// The expected strings share one order: a carriage return, slot 15 (initialise), slot 14 (wide
// off), the character spacing, the line spacing, the page length, then underline off and bold off.
// Slots that are empty for a model add nothing.
TEST(PrinterSetup, TheSetupStringPageLengthAndPageEndOfAModel) {
  const std::string esc = "\x1b";
  const struct {
    const char* model;
    PrintOptions options;
    std::string setup;
    // Shorter than the paper on the form 8 models, by one inch of lines: 66 becomes 60 at 6 lines
    // per inch, and 51 becomes 43 at 8.
    int layoutLength;
    // Without control codes a form feed is used only for an 11 inch page: 66 lines at 6 per inch
    // or 88 at 8. At 70 lines the run has to fill the page with blank lines.
    bool formFeed;
  } cases[] = {
      {"Other (no control codes), 66 lines", Options(1, 66), "", 66, true},
      {"Other (no control codes), 70 lines", Options(1, 70), "", 70, false},
      {"Other (no control codes), 88 lines at 8 lpi",
       Options(1, 88, CharSpacing::Normal, LineSpacing::Eight), "", 88, true},
      {"HP Laser Jet (portrait), 66 lines", Options(37, 66),
       "\r" + esc + "E" + esc + "&l0O" + esc + "(0U" + esc + "(s0P" + esc + "(s10h12v" +
           "sb3T" + esc + "&l6D" + esc + "&l66P" + esc + "&d@" + esc + "(s0B",
       60, true},
      {"Epson FX, 70 lines", Options(15, 70),
       "\r" + esc + "W0\x12" + esc + "P" + esc + "2" + esc + "C" + "\x46" + esc + "-0" + esc +
           "F",
       70, true},
      {"Epson FX, compressed: bold by slots 2 and 3", Options(15, 66, CharSpacing::Compressed),
       "\r" + esc + "W0\x0f" + esc + "2" + esc + "C" + "B" + esc + "-0" + esc + "H", 66, true},
      {"Okidata 82 (form 2), 7 lines, wide", Options(20, 7, CharSpacing::Wide),
       "\r\x1e" + esc + "6" + esc + "F07" + esc + "D" + esc + "I", 7, true},
      {"Siemens PT88 (form 3), 8 lpi", Options(23, 44, CharSpacing::Normal, LineSpacing::Eight),
       "\r" + esc + "<" + esc + "[1w" + esc + "[09x" + esc + "[44p" + esc + "9", 44, true},
      {"Dataproducts Prism (form 6), 8 lpi",
       Options(11, 66, CharSpacing::Normal, LineSpacing::Eight),
       "\r2\x1d" + esc + "B,6$" + esc + "L,396$", 66, true},
      {"Toshiba P1340 (form 7), 8 lpi",
       Options(40, 80, CharSpacing::Normal, LineSpacing::Eight),
       "\r" + esc + "\"" + esc + "E12" + esc + "L06" + esc + "F60" + esc + "J", 80, true},
      {"Panasonic KXP4450 landscape (form 8), 8 lpi",
       Options(46, 51, CharSpacing::Normal, LineSpacing::Eight),
       "\r" + esc + "&l1O" + esc + "W0" + esc + "P" + esc + "0" + esc + "&l51P" + esc + "-0" +
           esc + "F",
       43, true},
  };
  // The page length is encoded by form. Form 1 sends 70 as the byte 0x46, and form 2 sends 7 as
  // "07". Form 6 multiplies the lines by the line step, 66 x 6 = 396. Form 7 converts to lines at
  // 6 per inch, so 80 lines at 8 per inch give 60.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const PrinterSetup s = SetupOf(c.options);
    EXPECT_EQ(s.setup, c.setup);
    EXPECT_EQ(s.layoutLength, c.layoutLength);
    EXPECT_EQ(s.formFeed, c.formFeed);
  }
}

// A model with codes gets them around each run of characters. Without codes the line is printed
// over itself after a bare carriage return, with blanks holding the other columns, so that the
// second strike lands on the same characters.
TEST(PrinterLine, BoldAndUnderlineBySlotsOrByASecondPass) {
  const std::string esc = "\x1b";
  const std::string text = "Ab cd";
  // One attribute for each character of text; 3 is plain, also for the blank.
  const std::string attrs = {3, 11, 3, 1, 1};  // b bold, cd underlined
  const struct {
    const char* model;
    int printer;
    std::string bytes;
  } cases[] = {
      {"Epson FX", 15, "A" + esc + "Eb" + esc + "F " + esc + "-1cd" + esc + "-0\r\n"},
      {"no codes: the bold line again, then the underline", 1, "Ab cd\r b   \r   __\r\n"},
      {"Canon Color Ink Jet: codes for bold, a pass for nothing else", 31,
       "A" + esc + "Gb" + esc + "H " + esc + "-1cd" + esc + "-0\r\n"},
      {"Okidata (IBM mode): a bold pass, underline by codes", 21,
       "Ab " + esc + "-1cd" + esc + "-0\r b   \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    std::string out;
    EncodeLine(SetupOf(Options(c.printer, 66)), text, attrs, out);
    EXPECT_EQ(out, c.bytes);
  }
  std::string out;
  // The line ends while bold is still on, so the closing code has to come from the end of the text
  // and not from a change of attribute.
  EncodeLine(SetupOf(Options(15, 66)), "xy", std::string{11, 11}, out);
  EXPECT_EQ(out, esc + "Exy" + esc + "F\r\n") << "bold stops before the line ends";
}

}  // namespace
}  // namespace cv::test
