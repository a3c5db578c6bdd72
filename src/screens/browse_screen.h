// BrowseFile: what runs while a database file is open. It sets the record-screen state up
// from the file (OpenRecordSets), opens the browsing layout and shows the first screen
// (LoadBrowseLayout), then runs the record key loop shared by all record screens until the
// user confirms closing the file. Each key is handled under a recovery point: an Escape
// from inside comes back to the Browse screen of all records with "Operation cancelled.".
//
// The Browse screen's own keys and its main menu are here; the other screens and the
// commands are reached through the context's screens (screens/record_screens.h) and plug
// points (screens/record_plugs.h).
#pragma once
#include <string_view>

#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kCloseFileQuestion =
    "To close this file, press \x11\xC4\xC4\xD9.  To continue, press Esc.";
inline constexpr std::string_view kOperationCancelledText = "Operation cancelled.";
inline constexpr std::string_view kFoundRecordText = "Now browsing the found record.";
inline constexpr std::string_view kFoundRecordsText = "Now browsing the found records.";
inline constexpr std::string_view kBrowseRefusalText =
    "To type in this record, first select Modify.";
inline constexpr std::string_view kFieldCopiedText = "Field copied.";
inline constexpr std::string_view kVersionText =
    "Corvanta Version 2.00, runtime edition.  To continue, press \x11\xC4\xC4\xD9.";

// Runs the record screens of the open file until the user confirms closing it.
// REQUIRES: rc.db is the open database. ScriptEnded and other non-Escape exceptions pass;
// ScriptEnded first leaves the file as closing it would (the unused found set and sorted
// mark removed), going back from any linked file shown (its open record finished).
void BrowseFile(RecordContext& rc);

// The loop of BrowseFile after the set-up: one key at a time under a recovery point, until
// Esc on the Browse screen and Enter at the close question.
void RecordKeyLoop(RecordContext& rc);

// The set-up from the file: slots 16, 17, 18, 19, the counts, the found set, the sorted
// mark, the first record, the Browse screen.
void OpenRecordSets(RecordContext& rc);
// Opens the browsing layout (slots 12, 13, 14), sets NoRecordsMessage and shows the first
// screen; the cursor on the first field.
void LoadBrowseLayout(RecordContext& rc);

// One key of the record key loop: state.lastKey, handled on the current screen, then
// ScrollToCursor. Esc on the Browse screen that is not used up stays in lastKey.
void HandleRecordKey(RecordContext& rc);

// The main menu of the Browse screen (F2).
void MainMenu(RecordContext& rc);

// The copy of the field under the cursor into the clipboard (18)(5) (key 0x0105).
void CopyFieldUnderCursor(RecordContext& rc);

}  // namespace cv
