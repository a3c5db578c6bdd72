// The Print screen and the screen side of a print run.
//
// The screen lists the nine print options of the output layout in the window of rows 13
// to 21 (columns 14 to 79; each row from column 16 as its 22-character label and the value
// from column 38): Up and Down move, Enter or F10 edits the option under the cursor, F2
// offers "Print", "Resume printing", "Align paper" and "Number columns", Esc leaves.
// Opening it creates the layout's output settings (2)() when missing and writes every
// option, a missing one with its default.
//
// A run (RunPrintCommand): a file destination's directory becomes the current one and an
// existing, non-empty file is replaced only after the replace question; "LPT1:", "LPT2:"
// and "PRN:" go to the printer command; "CON:" to the screen (rows 2 to 22, a pause each
// page). Pending changes are written out first. Row 0 counts the records ("Now printing
// record N"; not for Align paper and Number columns, which print none); Esc stops the run (the
// keyboard is asked every kPrintPollRecords records). The record printed last becomes the
// current record, so that "Resume printing" after Esc starts with the record that was in hand.
// A run cancelled by the user (Esc, or the replace question refused) leaves the Print
// screen's own message and an empty prompt line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "database/layout_model.h"
#include "output/print_run.h"
#include "platform/clock.h"
#include "screens/record_context.h"
#include "store/block_file.h"

namespace cv {

inline constexpr std::string_view kPrintTitle = "Print ";
inline constexpr std::string_view kNowPrintingPrompt =
    "Now Printing.  To cancel printing, press Esc.";
inline constexpr std::string_view kNowPrintingRecord = "Now printing record 0      ";
inline constexpr std::string_view kPrintFailedMessage =
    "Printing to this Destination was unsuccessful.  Press Esc to cancel.";
inline constexpr std::string_view kModelFixedMessage =
    "This setting cannot be changed when using this Printer model.";
inline constexpr std::string_view kTypeDestinationMessage =
    "Type a filename or device, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kSelectPrinterMessage =
    "To select a printer, position the cursor, then press \x11\xC4\xC4\xD9.";
inline constexpr std::string_view kFirstPageQuestion =
    "Start numbering pages with what number?     Type a number, then press \x11\xC4\xC4\xD9.";

constexpr int kPrintPollRecords = 100;

// What printing needs besides the record screens.
struct PrintTools {
  BlockIo& io;
  const Clock& clock;
  std::vector<std::string> printerCommand;  // the argument list of the printer devices
};

// Runs the Print screen for `layout`. True when a command ran to its end.
bool PrintScreen(RecordContext& rc, const PrintTools& tools, LayoutId layout);

// One command with the options stored for `layout`. True when it ran to its end;
// otherwise a failure has been shown.
bool RunPrintCommand(RecordContext& rc, const PrintTools& tools, LayoutId layout,
                     PrintCommand command);

}  // namespace cv
