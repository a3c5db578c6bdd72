// The Import screen ("Import from file" of the Add menu) and the screen side of an import
// run.
//
// The screen shows the two import settings of the current layout in the list window of
// rows 14 to 21 (columns 15 to 79, each row from column 17 as its 20-character label and
// the value) with "Start importing" on row 24: Up and Down move, Enter or F10 edits the row
// under the cursor, F2 offers "Start importing", Esc leaves. Opening it creates the
// layout's import settings (3)() when missing and writes both settings.
//
// A run (RunImport): the source's directory becomes the current one and the source is
// opened; when that fails the source-file prompt shows why and the user gives another
// name or gives up with Esc. Row 0 counts the records ("Now importing record N"), each
// invalid record is named on the message line, Esc stops the run between records (the
// keyboard is asked every kExportPollRecords records, as export does), and the invalid
// count closes it with the hint to Find's Invalid Records.
#pragma once
#include <string>
#include <string_view>

#include "output/import_run.h"
#include "screens/export_screen.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kImportTitle = "Import from File";
inline constexpr std::string_view kImportTypeLabel = "Import type:        ";
inline constexpr std::string_view kSourceFileLabel = "Source file:        ";
inline constexpr std::string_view kSourcePathNotFoundMessage =
    "This path was not found.  Change the source filename, or press Esc to cancel.";
inline constexpr std::string_view kTypeSourceNameMessage =
    "Type the name of the source file, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kSourceNotFoundMessage =
    "The source file was not found.  Use another file, or press Esc to cancel.";
inline constexpr std::string_view kNowImportingRecord = "Now importing record ";
inline constexpr std::string_view kNowImportingPrompt =
    "Now importing records.  To cancel, press Esc.";
inline constexpr std::string_view kOneRecordInvalid = "One record was invalid.";
inline constexpr std::string_view kRecordsInvalid = " records were invalid.";
inline constexpr std::string_view kInvalidRecordsHint =
    "  Select Invalid Records from the Find screen.";

// "Not a valid " + the type's name + " file.  Type another filename, or press Esc to cancel."
std::string NotValidSourceMessage(ExportType type);
// The final message for `invalid` (> 0) invalid records.
std::string InvalidCountMessage(uint32_t invalid);

// Runs the Import screen for the current layout. True when an import ran and no imported
// record was invalid.
bool ImportScreen(RecordContext& rc, const ExportTools& tools);

// "Start importing" with the settings stored for the current layout; same result.
bool RunImport(RecordContext& rc, const ExportTools& tools);

}  // namespace cv
