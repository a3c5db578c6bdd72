/*
 * Shows a layout's print options as editable rows and carries out the print commands. PrintScreen
 * gives RunSettingsList three callbacks: one builds the row texts, one edits a setting and stores
 * it at once, one starts a command. RunPrintCommand reads its options from the store, not from the
 * screen, so an edit has to be stored before a command can see it. It then chooses a file, the
 * printer command or the screen as target, and RunOn passes that to RunPrint, with PrintQuestions
 * handling pauses and the first page number.
 */
#include "screens/print_screen.h"

#include <algorithm>
#include <memory>
#include <string>

#include "output/open_databases.h"
#include "output/print_destination.h"
#include "output/print_settings.h"
#include "output/printer_models.h"
#include "screens/export_screen.h"
#include "screens/run_status.h"
#include "screens/screen_pages.h"
#include "screens/settings_list.h"
#include "ui/file_names.h"
#include "ui/help_topics.h"
#include "ui/line_editor.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kListTop = 13;
constexpr int kListBottom = 21;
constexpr int kListLeft = 14;
// Follows from the row text: it starts at column 16 and its label takes 22 characters, so the
// value begins at 16 + 22 = 38. The editors write at this column directly, so it must change
// together with the label width in RowTexts.
constexpr int kValueColumn = 38;
constexpr int kCountColumn = 20;
constexpr int kPageRow = 22;
constexpr int kPageLabelColumn = 18;
constexpr int kPageFieldColumn = 41;

// The order is that of the rows on screen and of kLabels. kRows must stay last, as it is the row
// count, and a new option also needs a line in the list window, which has nine (13 to 21).
enum Row { Destination, Model, Chars, Lines, Paper, Pause, Labels, Width, Divide, kRows };

constexpr std::string_view kLabels[kRows] = {
    "Destination:",      "Printer model:", "Character spacing:",
    "Line spacing:",     "Paper length:",  "Pause between pages:",
    "Number of labels:", "Label width:",   "Divide Body:"};

// The texts are padded to 15 characters, so one painted over another covers it completely.
std::string_view CharsText(CharSpacing s) {
  switch (s) {
    case CharSpacing::Wide:
      return "Wide           ";
    case CharSpacing::WideCompressed:
      return "Wide compressed";
    case CharSpacing::Normal:
      return "Normal (10 cpi)";
    case CharSpacing::Compressed:
      return "Compressed     ";
  }
  return {};
}

std::string_view YesNoText(bool yes) { return yes ? "Yes            " : "No             "; }

std::string ValueText(const PrintSettings& s, int row) {
  const bool noCodes = s.printer == kNoCodesPrinter;
  switch (row) {
    case Destination:
      return s.destination;
    case Model:
      return std::string(PrinterOfNumber(s.printer).name);
    case Chars:
      return noCodes ? "<none>" : std::string(CharsText(s.charSpacing));
    case Lines:
      if (noCodes) return "<none>";
      return s.lineSpacing == LineSpacing::Six ? "Normal (6 lpi) " : "Dense (8 lpi)  ";
    case Paper:
      return s.paperLength + " lines  ";
    case Pause:
      return std::string(YesNoText(s.pause));
    case Labels:
      return s.labels;
    case Width:
      return s.labelWidth.empty() ? std::string(8, ' ') : s.labelWidth + " columns";
    default:
      return std::string(YesNoText(s.divideBody));
  }
}

std::vector<std::string> RowTexts(const PrintSettings& s) {
  std::vector<std::string> texts;
  for (int row = 0; row < kRows; ++row) {
    std::string label(kLabels[row]);
    label.resize(22, ' ');
    texts.push_back(label + ValueText(s, row));
  }
  return texts;
}

// The window of the option rows, which the model list takes over while it is chosen.
ListWindow OptionsWindow() {
  ListWindow window;
  window.top = kListTop;
  window.bottom = kListBottom;
  window.left = kListLeft;
  window.right = 79;
  return window;
}

// Selects the paper length rule: EditRow shows no hint for 0, "1 - 127" for 1 and "1 - 99" for any
// other value, and LimitPaperLength is given the same number.
uint8_t FormOf(const PrintSettings& s) { return PrinterOfNumber(s.printer).pageLengthForm; }

// ---- editing ----

void EditDestination(RecordContext& rc, PrintSettings& s, int row) {
  rc.screen().PutText(attr::Text, row, kValueColumn + 15, "(LPT1:, CON:, filename)");
  // Edited as a copy, so a prompt that is not accepted leaves the destination as it was.
  std::string name = s.destination;
  if (PromptFileName(rc.d, row, kValueColumn, kTypeDestinationMessage, ".prn", false,
                     static_cast<int>(kMaxPrintDestination), name) == FileNameResult::Accepted)
    s.destination = name;
}

void EditModel(RecordContext& rc, PrintSettings& s) {
  std::vector<std::string> names;
  for (int i = 1; i <= kModelListCount; ++i) names.emplace_back(ModelListName(i));
  ListContext list(rc.d);
  ListWindow window = OptionsWindow();
  ListEntries entries;
  ShowMessage(rc.d, kSelectPrinterMessage);
  const ListSource source = TextListSource(names);
  // Only the first pass starts at the first page; after a key the list does not know, Keep carries
  // on from the same place.
  for (ListMode mode = ListMode::FirstPage;; mode = ListMode::Keep) {
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    if (k == key::Esc) return;
    if (k == key::Enter || k == key::F10) {
      // Turns the screen row into an entry index: with the top at 13, cursor row 15 is entry 2. A
      // row beyond the last entry changes nothing.
      const size_t at = static_cast<size_t>(window.cursorRow - window.top);
      if (at >= entries.size()) return;
      // TextIndex counts from 0 while the choices count from 1, like the loop that built the
      // names.
      s.printer = static_cast<uint8_t>(PrinterOfChoice(TextIndex(entries[at]) + 1));
      // The new model may have a different form, so the paper length is limited again straight
      // away.
      s.paperLength = LimitPaperLength(s.paperLength, FormOf(s));
      return;
    }
    rc.d.Beep();
  }
}

// A number of at most `digits` digits typed over the value, with its hint beside it.
void EditDigits(RecordContext& rc, std::string& value, int digits, int row,
                std::string_view hint) {
  // The hint stands two columns past the digits: for a three-digit value, at 38 + 3 + 2 = 43.
  if (!hint.empty()) rc.screen().PutText(attr::Text, row, kValueColumn + digits + 2, hint);
  rc.screen().PutText(attr::Text, row, kValueColumn, std::string(digits, ' '));
  std::string text = value;
  // The value is replaced only when EditNumber succeeds; otherwise the typed copy is dropped.
  if (EditNumber(rc.d, digits, text, row, kValueColumn)) value = text;
}

bool ChooseYesNo(RecordContext& rc, bool& value) {
  const int choice = MenuChoose(rc.d, menu::YesNo);
  // Any choice other than 1 or 2 leaves the value unchanged.
  if (choice == 1 || choice == 2) value = choice == 1;
  return choice != 0;
}

void EditRow(RecordContext& rc, PrintSettings& s, int row, int screenRow,
             std::string_view& message) {
  const bool noCodes = s.printer == kNoCodesPrinter;
  ShowMessage(rc.d, "");
  switch (row) {
    case Destination:
      EditDestination(rc, s, screenRow);
      break;
    case Model:
      EditModel(rc, s);
      break;
    case Chars: {
      if (noCodes) {
        message = kModelFixedMessage;
        break;
      }
      // A model with an empty WideOn slot is offered the Pitch menu instead of PitchWide. Both
      // menus number their choices in the order of kByChoice, so choice 2 picks kByChoice[1],
      // Compressed.
      const bool wide = !PrinterOfNumber(s.printer).slot(pslot::WideOn).empty();
      const int choice = MenuChoose(rc.d, wide ? menu::PitchWide : menu::Pitch);
      constexpr CharSpacing kByChoice[] = {CharSpacing::Normal, CharSpacing::Compressed,
                                           CharSpacing::Wide, CharSpacing::WideCompressed};
      if (choice >= 1 && choice <= 4) s.charSpacing = kByChoice[choice - 1];
      break;
    }
    case Lines: {
      if (noCodes) {
        message = kModelFixedMessage;
        break;
      }
      const int choice = MenuChoose(rc.d, menu::LineSpacing);
      if (choice == 1 || choice == 2)
        s.lineSpacing = choice == 1 ? LineSpacing::Six : LineSpacing::Eight;
      break;
    }
    case Paper: {
      const uint8_t form = FormOf(s);
      EditDigits(rc, s.paperLength, 3, screenRow,
                 form == 0   ? ""
                 : form == 1 ? "(1 - 127)"
                             : "(1 - 99) ");
      // EditDigits bounds only the number of digits, so a typed 999 gets this far and has to be
      // limited here.
      s.paperLength = LimitPaperLength(s.paperLength, form);
      break;
    }
    case Pause:
      ChooseYesNo(rc, s.pause);
      break;
    case Labels:
      EditDigits(rc, s.labels, 1, screenRow, "(1 - 9)");
      break;
    case Width:
      EditDigits(rc, s.labelWidth, 2, screenRow, "(1 - 99)");
      break;
    default:
      ChooseYesNo(rc, s.divideBody);
      break;
  }
  ShowPrompt(rc.d, "");
}

// ---- a run ----

// Pauses between pages and the first page number.
class PrintQuestions final : public PrintPrompts {
 public:
  explicit PrintQuestions(Dialog& d) : d_(d) {}
  // Any key but Esc resumes the run, under its prompt again.
  bool Pause() override {
    const bool go = PausePrinting(d_);
    ShowPrompt(d_, go ? kNowPrintingPrompt : "");
    return go;
  }
  bool FirstPageNumber(int& number) override {
    ScreenRect under;
    // The question borrows row 22, which also belongs to the page area when the destination is the
    // screen, so the row is saved and put back.
    d_.screen.SaveRect(under, kPageRow, 0, kPageRow, 79);
    ShowMessage(d_, kFirstPageQuestion);
    d_.screen.PutText(attr::Text, kPageRow, kPageLabelColumn, "Page number: ");
    std::string text = "1";
    const bool ok = EditNumber(d_, 4, text, kPageRow, kPageFieldColumn);
    d_.screen.RestoreRect(under);
    ShowMessage(d_, "");
    int n = 0;
    // Relies on EditNumber leaving digits only: "12" becomes 1, then 12. Empty text gives 0, which
    // the clamp raises to 1. The number is set even when the question is cancelled, so the caller
    // must look at the result.
    for (char c : text) n = n * 10 + (c - '0');
    number = std::clamp(n, 1, kMaxPageNumber);
    return ok;
  }

 private:
  Dialog& d_;
};

PrintResult RunOn(RecordContext& rc, const PrintTools& tools, const PrintJob& job,
                  PrintTarget& target, PrintPrompts& prompts) {
  const PrintWorld world{rc.store, rc.db, tools.clock, *rc.plugs.links};
  ShowMessage(rc.d, "");
  // Row 0 counts the records; Align paper and Number columns print none.
  const bool records =
      job.command == PrintCommand::Print || job.command == PrintCommand::Resume;
  RunStatus status(rc.d, records ? kNowPrintingRecord : "", kCountColumn, kNowPrintingPrompt,
                   kPrintPollRecords);
  return RunPrint(world, job, target, prompts, status);
}

}  // namespace

bool RunPrintCommand(RecordContext& rc, const PrintTools& tools, LayoutId layout,
                     PrintCommand command) {
  RecordScreenState& st = rc.state;
  PrintJob job;
  job.command = command;
  job.options = OptionsOf(ReadPrintSettings(rc.store, rc.db, layout));
  job.layout = layout;
  job.browseSet = st.browseSet;
  job.allRecords = st.browseSet != slots::FoundSet;
  job.sorted = st.sortedFlag;
  // Resume begins with the current record, which an interrupted run has set to the last one it
  // reported.
  if (command == PrintCommand::Resume) job.startAt = st.currentRecordKey;

  const DestinationKind kind = KindOfDestination(job.options.destination);
  FileSystem& fs = tools.io.fs();
  // Declared outside the file branch so that it lasts for the whole run, and before `bytes`, so
  // the target is destroyed first.
  SavedDirectory saved;
  std::unique_ptr<ByteTarget> bytes;
  if (kind == DestinationKind::File) {
    std::string fileName;
    if (!EnterNameDirectory(fs, saved, job.options.destination, fileName)) {
      ShowMessage(rc.d, kPathNotFoundMessage);
      return false;
    }
    if (DestinationTaken(fs, fileName)) {
      // Keys typed ahead must not answer the replace question.
      rc.d.console.DiscardTypeAhead(rc.screen());
      if (!Confirm(rc.d, kReplaceFileQuestion)) return SettingsCancelled(rc.d);
    }
    if (IsOpenDatabase(rc.store, fs, fileName)) {  // never over a file in use
      ShowMessage(rc.d, kPrintFailedMessage);
      return false;
    }
    bytes = std::make_unique<FileTarget>(tools.io, fileName);
  } else if (kind == DestinationKind::Printer) {
    bytes = std::make_unique<CommandTarget>(tools.printerCommand);
  }
  // A null target means the screen, which has nothing to open.
  if (bytes && !bytes->Open()) {
    ShowMessage(rc.d, kPrintFailedMessage);
    return false;
  }
  rc.store.FlushStore();
  PrintQuestions prompts(rc.d);
  PrintResult result;
  if (bytes) {
    result = RunOn(rc, tools, job, *bytes, prompts);
    // Close stands first in the condition, so the target is closed however the run ended. A
    // failing close turns only a completed run into a write failure; a cancelled run stays
    // cancelled.
    if (!bytes->Close() && result.end == PrintEnd::Completed)
      result.end = PrintEnd::WriteFailed;
  } else {
    ScreenRect shown;  // the rows the screen as destination takes, put back afterwards
    rc.screen().SaveRect(shown, kScreenPagesTop, 0, kScreenPagesBottom, 79);
    {
      // The inner block ends the life of the pages object before the saved rows are put back over
      // its area.
      ScreenPages screen(rc.d, prompts);
      result = RunOn(rc, tools, job, screen, prompts);
      screen.Finish();
      ShowPrompt(rc.d, "");  // the last pause ends the run whatever the key
    }
    rc.screen().RestoreRect(shown);
  }
  rc.d.helpTopic = help::Output;
  if (result.end == PrintEnd::Cancelled) rc.d.console.DiscardTypeAhead(rc.screen());
  // A run that printed no record leaves the current record where it was.
  if (!result.lastRecord.empty()) st.currentRecordKey = result.lastRecord;
  if (result.end == PrintEnd::WriteFailed) ShowMessage(rc.d, kPrintFailedMessage);
  if (result.end == PrintEnd::Cancelled) SettingsCancelled(rc.d);
  return result.end == PrintEnd::Completed;
}

bool PrintScreen(RecordContext& rc, const PrintTools& tools, LayoutId layout) {
  PrintSettings settings = ReadPrintSettings(rc.store, rc.db, layout);
  WritePrintSettings(rc.store, rc.db, layout, settings);
  SettingsList screen;
  screen.title = kPrintTitle;
  screen.helpTopic = help::Output;
  screen.window = OptionsWindow();
  screen.menu = menu::Print;
  // The callbacks hold `settings` by reference, so each repaint shows the latest edit; they must
  // not be kept after PrintScreen returns.
  screen.rows = [&] { return RowTexts(settings); };
  screen.edit = [&](int row, int screenRow, std::string_view& message) {
    EditRow(rc, settings, row, screenRow, message);
    WritePrintSettings(rc.store, rc.db, layout, settings);
  };
  screen.run = [&](int choice) {
    // The choice number is cast straight to PrintCommand, so the menu and the enum must keep the
    // same order. A choice above 4 runs nothing and returns false.
    return choice <= 4 && RunPrintCommand(rc, tools, layout, static_cast<PrintCommand>(choice));
  };
  return RunSettingsList(rc.d, screen);
}

}  // namespace cv
