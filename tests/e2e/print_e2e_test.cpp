// Printing end to end: corvanta --keys through Output > Print records on files built by
// corvanta-make: the Print screen of a new layout and its stored limits, a print to a
// file and the same through the printer command (CORVANTA_PRINTER), a printer command
// that fails or is missing, Esc in a long run and "Resume printing" after it; corvanta-dump
// --check after every run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv::test {
namespace {

const char kDefinition[] = R"([fields]
Name    text
City    text

[layout 1]
text  1,1  "Customers page ##"
field 2,1  Name   width=9
field 2,11 City   width=8 attr=3
partition 1 header
partition 2 body

[records]
Name,City
Ann,Paris
Bob,Rome
Cy,Oslo
)";

std::string Repeat(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

const std::string kToPrintScreen = "<F2>O<Enter><F2><Enter>";
// On the Print screen, cursor on the destination row: a new destination typed over it.
std::string Destination(const std::string& name) {
  return "<Enter>" + Repeat("<Del>", 14) + name + "<Enter>";
}

class PrintE2E : public ::testing::Test {
 protected:
  void Make(const std::string& definition) {
    const ProcessResult r = MakeDatabase(dir, definition);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  ProcessResult Run(const std::string& keys, const std::string& printer = "") {
    std::vector<std::string> args;
    if (!printer.empty()) args.push_back("CORVANTA_PRINTER=" + printer);
    args.insert(args.end(), {BuiltProgram("corvanta"), "--keys", keys, "app.db"});
    const ProcessResult r = RunProcess("/usr/bin/env", args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ChecksClean(dir.path(), "app.db"));
    return r;
  }
  std::string File(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(dir.ReadFile(name, bytes)) << name;
    return bytes;
  }
  // A script printer that keeps its standard input in `keep` and exits with `status`.
  std::string Script(const std::string& keep, int status = 0) {
    const std::string path = dir.path() + "/printer.sh";
    dir.WriteFile("printer.sh", "#!/bin/sh\ncat > '" + dir.path() + "/" + keep + "'\nexit " +
                                    std::to_string(status) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }

  TempDir dir;
};

TEST_F(PrintE2E, TheOptionsOfANewLayoutAndTheStoredPaperLengthLimit) {
  Make(kDefinition);
  // The model list: "Okidata 82, 84, 92, 93" is the 38th model; then 150 lines.
  const std::string keys = kToPrintScreen + "<screen><Down><Enter>" + Repeat("<Down>", 37) +
                           "<Enter><Down><Down><Down><Enter>150<Enter><screen>";
  const auto screens = SplitScreens(Run(keys).out);
  ASSERT_GE(screens.size(), 2u);
  const auto& fresh = screens[0];
  EXPECT_EQ(CellsAt(fresh, 0, 37, 6), "Print ");
  const char* rows[] = {
      "              \xFE Destination:          LPT1:",
      "              _ Printer model:        Other (no control codes)",
      "              _ Character spacing:    <none>",
      "              _ Line spacing:         <none>",
      "              _ Paper length:         66 lines",
      "              _ Pause between pages:  No",
      "              _ Number of labels:     1",
      "              _ Label width:",
      "              _ Divide Body:          No",
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Cp437(fresh[13 + i]), rows[i]) << i;
  EXPECT_EQ(RuleMessage(fresh),
            Cp437("To change a setting, position the cursor, then press ◄──┘."));
  const auto& set = screens[1];
  EXPECT_EQ(CellsAt(set, 14, 38, 22), "Okidata 82, 84, 92, 93");
  EXPECT_EQ(CellsAt(set, 15, 38, 15), "Normal (10 cpi)");
  EXPECT_EQ(CellsAt(set, 17, 38, 8), "99 lines");
}

TEST_F(PrintE2E, SpacingIsFixedWithoutCodesAndOffersWideOnlyWhereTheModelHasIt) {
  Make(kDefinition);
  // No codes: the message. Epson FX (16th): four spacings, Wide the third. Okidata 82
  // (38th) has no wide characters: two.
  const std::string keys = kToPrintScreen + "<Down><Down><Enter><screen><Up><Enter>" +
                           Repeat("<Down>", 15) + "<Enter><Down><Enter><screen><Right><Right>" +
                           "<Enter><Up><Enter>" + Repeat("<Down>", 37) +
                           "<Enter><Down><Enter><screen>";
  const auto screens = SplitScreens(Run(keys).out);
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(RuleMessage(screens[0]),
            "This setting cannot be changed when using this Printer model.");
  EXPECT_NE(screens[1][24].find("Wide compressed"), std::string::npos) << screens[1][24];
  EXPECT_EQ(screens[2][24].find("Wide"), std::string::npos) << screens[2][24];
  EXPECT_EQ(CellsAt(screens[2], 15, 38, 15), "Wide           ") << "kept from the Epson";
}

TEST_F(PrintE2E, ThePrinterCommandGetsTheBytesOfAPrintToAFile) {
  Make(kDefinition);
  Run(kToPrintScreen + Destination("out") + "<F2><Enter>");
  const std::string expected =
      "Customers page 1\r\n"
      "Ann       Paris\rAnn            \r\n"
      "Bob       Rome\rBob           \r\n"
      "Cy        Oslo\rCy            \r\n"
      "\x0c";
  EXPECT_EQ(File("out.prn"), expected);

  Run(kToPrintScreen + Destination("LPT1:") + "<F2><Enter>", Script("captured"));
  EXPECT_EQ(File("captured"), expected);
}

TEST_F(PrintE2E, SortedRecordsPrintWithTheirSubSummariesAndBrowsingGoesOnInSortOrder) {
  Make(kStateTotalsDefinition);
  // Sorted by State; printed; then the record before the last printed one, and the next.
  const std::string sortByState = "<F2>S<Enter><Down><Enter><Enter><Esc><F2><Enter>";
  const auto screens = SplitScreens(Run(sortByState + kToPrintScreen + Destination("out") +
                                        "<F2><Enter><PgUp><screen>" + "<PgUp><screen>")
                                        .out);
  EXPECT_EQ(File("out.prn"),
            "Bob   CA\r\nDee   CA\r\nTotal 15 \r\nAnn   TX\r\nCid   TX\r\nTotal 12 \r\n\x0c");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(CellsAt(screens[0], 2, 0, 3), "Ann");
  EXPECT_EQ(CellsAt(screens[1], 2, 0, 3), "Dee");
}

TEST_F(PrintE2E, TheScreenShowsEachPageAndPausesAtItsEnd) {
  Make(kDefinition);
  const auto screens =
      SplitScreens(Run(kToPrintScreen + Destination("CON:") +
                       "<F2><Enter><screen><Enter><screen><Enter>" + "<screen>")
                       .out);
  ASSERT_GE(screens.size(), 3u);
  EXPECT_EQ(CellsAt(screens[0], 2, 0, 16), "Customers page 1");
  EXPECT_EQ(CellsAt(screens[0], 3, 0, 15), "Ann       Paris");
  EXPECT_EQ(CellsAt(screens[0], 5, 0, 14), "Cy        Oslo");
  EXPECT_EQ(CellsAt(screens[0], 24, 4, 16), "Printing paused.");
  EXPECT_EQ(CellsAt(screens[1], 2, 0, 16), std::string(16, ' '))
      << "cleared for the last pause";
  EXPECT_EQ(CellsAt(screens[2], 0, 37, 6), "Browse") << "the run completed";
}

// Row 0 counts the records printed; Align paper and Number columns print none, so the row
// keeps the Print screen's own text. Seen at the pause at the end of the first page.
TEST_F(PrintE2E, RowZeroCountsTheRecordsOfAPrintOnly) {
  Make(kDefinition);
  const struct {
    const char* command;  // the keys of the command in the Print screen's menu
    const char* row0;
  } cases[] = {
      {"<Enter>", "Now printing record 3      "},
      {"<Right><Right><Enter>", "F1: Help  F2: Menu         "},
      {"<Right><Right><Right><Enter>", "F1: Help  F2: Menu         "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const auto screens = SplitScreens(
        Run(kToPrintScreen + Destination("CON:") + "<F2>" + c.command + "<screen>").out);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_EQ(CellsAt(screens[0], 0, 0, 27), c.row0);
    EXPECT_EQ(CellsAt(screens[0], 24, 4, 16), "Printing paused.");
  }
}

TEST_F(PrintE2E, AfterTheScreenAsDestinationNoPrintingPromptIsLeft) {
  Make(kDefinition);
  const struct {
    const char* name;
    const char* keys;  // at the first pause, then at the last one
    const char* title;
    const char* row24;
  } cases[] = {
      {"cancelled", "<Esc><Esc>", "Print", ""},
      {"cancelled, the last pause left with another key", "<Esc><Enter>", "Print", ""},
      {"completed", "<Enter><Esc>", "Browse",
       " _ Find _ Add _ Modify _ Remove _ Sort _ Output _ Layout _ Version _ Zoom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screens = SplitScreens(
        Run(kToPrintScreen + Destination("CON:") + "<F2><Enter>" + c.keys + "<screen>").out);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_NE(RowCells(screens[0], 0).find(c.title), std::string::npos)
        << RowCells(screens[0], 0);
    EXPECT_EQ(screens[0][24], c.row24);
  }
}

// The Output screen's "Pg ↓" (a second layout follows) stands for its layouts: the Print
// and Export screens show none, while their rows wait or one is edited, and the Output
// screen has its mark again when they are left.
TEST_F(PrintE2E, ThePrintAndExportScreensShowNoPageMarksOfTheOutputScreen) {
  Make(std::string(kDefinition) + "\n[layout 2]\nfield 1,1 Name width=9\n");
  const auto marks = [](const ScreenLines& s) { return CellsAt(s, 0, 72, 7); };
  for (const char* menu : {"<Enter>", "<Right><Enter>"}) {
    SCOPED_TRACE(menu);
    const auto screens =
        SplitScreens(Run(std::string("<F2>O<Enter><screen><F2>") + menu +
                         "<screen><Enter><screen><Esc>" + "<screen><Esc><screen>")
                         .out);
    ASSERT_GE(screens.size(), 5u);
    EXPECT_EQ(marks(screens[0]), Cp437("  Pg ↓ "));
    for (int i : {1, 2, 3}) EXPECT_EQ(marks(screens[i]), std::string(7, ' ')) << i;
    EXPECT_EQ(marks(screens[4]), Cp437("  Pg ↓ "));
    EXPECT_EQ(CellsAt(screens[4], 0, 37, 6), "Output");
  }
}

// A print cancelled with Esc (at a pause, at the first page number, at the replace question)
// tells nothing: the Print screen's own message is back and no question is left on row 24.
TEST_F(PrintE2E, ACancelledPrintLeavesThePrintScreenAsItWas) {
  Make(kDefinition);
  Run(kToPrintScreen + Destination("out") + "<F2><Enter>");  // out.prn now exists
  const struct {
    const char* name;
    std::string keys;  // from the Print screen
  } cases[] = {
      {"at the screen's pause", Destination("CON:") + "<F2><Enter><Esc><Esc>"},
      {"at the first page number", Destination("new") + "<F2><Right><Enter><Esc>"},
      {"at the replace question", Destination("out") + "<F2><Enter><Esc>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screens = SplitScreens(Run(kToPrintScreen + c.keys + "<screen>").out);
    ASSERT_GE(screens.size(), 1u);
    EXPECT_EQ(CellsAt(screens[0], 0, 37, 6), "Print ");
    EXPECT_EQ(RuleMessage(screens[0]),
              Cp437("To change a setting, position the cursor, then press ◄──┘."));
    EXPECT_EQ(screens[0][24], "");
  }
}

TEST_F(PrintE2E, TheFileInUseIsNeverADestination) {
  Make(kDefinition);
  std::string before;
  ASSERT_TRUE(dir.ReadFile("app.db", before));
  const auto screens = SplitScreens(
      Run(kToPrintScreen + Destination("app.db") + "<F2><Enter><Enter><screen>").out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(RuleMessage(screens[0]),
            "Printing to this Destination was unsuccessful.  Press Esc to cancel.");
  const auto again =
      SplitScreens(Run("<screen>").out);  // the file still opens with its records
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(CellsAt(again[0], 3, 0, 3), "Ann");
}

TEST_F(PrintE2E, APrinterCommandThatFailsOrIsMissingIsTold) {
  Make(kDefinition);
  const std::string keys = kToPrintScreen + Destination("PRN") + "<F2><Enter><screen>";
  for (const std::string& printer : {Script("kept", 3), dir.path() + "/no-such-printer"}) {
    SCOPED_TRACE(printer);
    const auto screens = SplitScreens(Run(keys, printer).out);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(RuleMessage(screens[0]),
              "Printing to this Destination was unsuccessful.  Press Esc to cancel.");
    EXPECT_EQ(CellsAt(screens[0], 0, 37, 6), "Print ") << "still on the Print screen";
  }
}

TEST_F(PrintE2E, EscStopsALongRunAndResumePrintsFromTheRecordInHand) {
  std::string definition =
      "[fields]\nName text\n\n[layout 1]\ntext 1,1 \"page ##\"\nfield 2,1 Name width=8 attr=3\n"
      "partition 1 header\npartition 2 body\n\n[records]\nName\n";
  for (int i = 1; i <= 250; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", i);
    definition += std::string(name) + "\n";
  }
  Make(definition);
  // Esc is read before the 100th record; resuming asks for the first page number.
  const ProcessResult r =
      Run(kToPrintScreen + Destination("stopped") + "<F2><Enter><Esc>" + Destination("rest") +
          "<F2><Right><Enter><screen><BkSpc>7<Enter>");
  const std::string stopped = File("stopped.prn"), rest = File("rest.prn");
  EXPECT_EQ(stopped.substr(stopped.size() - 7), "R099\r\n\x0c");
  EXPECT_EQ(rest.substr(0, 14), "page 7\r\nR100\r\n");
  EXPECT_EQ(rest.substr(rest.size() - 7), "R250\r\n\x0c");
  const auto screens = SplitScreens(r.out);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(
      RuleMessage(screens[0]),
      Cp437("Start numbering pages with what number?     Type a number, then press ◄──┘."));
  EXPECT_EQ(CellsAt(screens[0], 22, 18, 13), "Page number: ");
}

// ---- a scrolling list printed with Ctrl-PrtSc: the printer model list of the Print screen
// ----

// On the Print screen: the model list, then Ctrl-PrtSc.
const std::string kPrintModelList = "<Down><Enter><Ctrl-PrtSc>";

TEST_F(PrintE2E, AListPrintsToAFileAndToThePrinterCommandAlikeButNeverOverTheFileInUse) {
  Make(kDefinition);
  std::string before;
  ASSERT_TRUE(dir.ReadFile("app.db", before));
  // app.db is refused without the replace question; then a file; then "LPT1:", the
  // destination the field starts with, through the printer command.
  const std::string keys = kToPrintScreen + kPrintModelList +
                           "<Ctrl-Del>app.db<Enter><screen>" +
                           "<Ctrl-Del>models.txt<Enter><Ctrl-PrtSc><Enter><screen>";
  const auto screens = SplitScreens(Run(keys, Script("printed")).out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(RowCells(screens[0], 24)
                .find("Printing to this Destination was unsuccessful.  Press Esc to cancel."),
            std::string::npos);
  std::string after;  // the Print screen stores its options, so the file is checked whole
  ASSERT_TRUE(dir.ReadFile("app.db", after));
  EXPECT_EQ(after.substr(0, 8), before.substr(0, 8));
  EXPECT_EQ(after.find("Brother HR-15/25"), std::string::npos);

  const std::string models = File("models.txt");
  EXPECT_EQ(models.substr(0, 20), "\r\nBrother HR-15/25\r\n");
  EXPECT_EQ(models.substr(models.size() - 3), "\f\r\n");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = models.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(models.substr(at, end - at));
  ASSERT_EQ(lines.size(), 64u);  // an empty line, the 62 models, the form feed
  EXPECT_EQ(lines[38], "Okidata 82, 84, 92, 93");
  EXPECT_EQ(File("printed"), models);
  EXPECT_EQ(CellsAt(screens[1], 13, 14, 26), Cp437("■ Brother HR-15/25        "))
      << "the list as it was";
}

TEST_F(PrintE2E, AListPrintedToTheScreenPausesEachScreenfulAndEscPutsTheListBack) {
  Make(kDefinition);
  const auto screens = SplitScreens(
      Run(kToPrintScreen + kPrintModelList + "<Ctrl-Del>CON:<Enter><screen><Esc><screen>").out);
  ASSERT_GE(screens.size(), 2u);
  const auto& paused = screens[0];
  EXPECT_EQ(RowCells(paused, 2), std::string(80, ' '));
  EXPECT_EQ(CellsAt(paused, 3, 0, 17), "Brother HR-15/25 ");
  EXPECT_EQ(CellsAt(paused, 0, 37, 6), "Print ");
  EXPECT_NE(RowCells(paused, 24)
                .find("Printing paused.  To resume, press any key.  To cancel, press Esc."),
            std::string::npos);
  EXPECT_EQ(CellsAt(screens[1], 13, 14, 26), Cp437("■ Brother HR-15/25        "));
  EXPECT_NE(CellsAt(screens[1], 3, 0, 17), "Brother HR-15/25 ") << "rows put back";
}

}  // namespace
}  // namespace cv::test
