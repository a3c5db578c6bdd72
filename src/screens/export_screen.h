// The Export screen and the screen side of an export run.
//
// The screen shows the two export settings of the output layout in the list window of
// rows 14 to 21 (columns 15 to 79, each row from column 17 as its 20-character label and
// the value): Up and Down move between them, Enter or F10 edits the one under the cursor,
// F2 offers "Export" and "Resume exporting", Esc leaves. Opening it creates the layout's
// output settings (2)() when missing and writes both settings.
//
// A run (RunExport): the destination's directory becomes the current one; an existing,
// non-empty file of that name is replaced only after two beeps and the replace question;
// row 0 counts the records ("Now exporting record N") and Esc stops the run (the keyboard
// is asked every kExportPollRecords records, so that keys typed ahead of a short export
// are the next commands). Each record written becomes the current record, so that
// "Resume exporting" starts with the record that was in hand when Esc stopped a run.
#pragma once
#include <string_view>

#include "database/layout_model.h"
#include "platform/clock.h"
#include "screens/record_context.h"
#include "store/block_file.h"
#include "ui/help_topics.h"

namespace cv {

inline constexpr std::string_view kExportTitle = "Export";
inline constexpr std::string_view kExportTypeLabel = "Export type:        ";
inline constexpr std::string_view kDestinationLabel = "Destination file:   ";
inline constexpr std::string_view kTypeFileNameMessage =
    "Type a filename, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kPathNotFoundMessage =
    "This path could not be found.  First change the Destination, then try again.";
inline constexpr std::string_view kReplaceFileQuestion =
    "The file already exists. To replace it, press \x11\xC4\xC4\xD9. To cancel, press Esc.";
inline constexpr std::string_view kExportFailedMessage =
    "Exporting to this Destination was unsuccessful.  Press Esc to cancel.";
inline constexpr std::string_view kNowExportingRecord = "Now exporting record 0     ";
inline constexpr std::string_view kNowExportingPrompt =
    "Now Exporting.  To cancel exporting, press Esc.";

constexpr int kExportPollRecords = 100;

// What export needs besides the record screens: files and today's date.
struct ExportTools {
  BlockIo& io;
  const Clock& clock;
};

// True when a file of that name is there and holds something: an empty file counts as
// absent, a directory as there (the replace question of export and print).
bool DestinationTaken(FileSystem& fs, const std::string& name);

// Runs the Export screen for `layout`. True when an export ran to its end.
bool ExportScreen(RecordContext& rc, const ExportTools& tools, LayoutId layout);

// "Export" (resume false) or "Resume exporting" with the settings stored for `layout`.
// True when the run ended without cancel or failure; otherwise a failure has been shown.
bool RunExport(RecordContext& rc, const ExportTools& tools, LayoutId layout, bool resume);

}  // namespace cv
