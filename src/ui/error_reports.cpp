/*
 * Turns error codes and source locations into messages on the bottom rows of the screen and waits
 * for the user's answer. A location is a hashed function name; CallScope keeps the outermost one
 * in the Dialog, and reports show it in place of their own. Errors in a file, fatal messages and
 * internal errors go through PrepareReport before they draw, while the critical error prompt does
 * not. Giving up leaves through Escape, except where a critical error may simply fail.
 */
#include "ui/error_reports.h"

#include <array>
#include <cstdio>

#include "platform/keycode.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr std::string_view kFailEnding = "Press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
constexpr std::string_view kContinueEnding = "To continue, press \x11\xC4\xC4\xD9.";

constexpr std::string_view kPrinterText = "The printer is not responding.          ";
// Indexed directly by the error code, so the order is fixed. The texts are padded to one width,
// which makes the ending appended to them start in the same column.
constexpr std::array<std::string_view, 16> kCriticalTexts = {
    "Remove the write protect tab.           ",
    "Unknown disk unit.                      ",
    "Drive is not ready.  Close its door.    ",
    "PC-DOS error: Unknown command.          ",
    "Data Error.  The media is defective.    ",
    "PC-DOS error: Bad request length.       ",
    "PC-DOS error: Invalid Seek.             ",
    "Unknown media type.  Try another disk.  ",
    "Sector not found.  Media is defective.  ",
    "The printer is out of paper.            ",
    "PC-DOS error: Write fault.              ",
    "PC-DOS error: Read fault.               ",
    "PC-DOS error: General disk failure.     ",
    "                                        ",
    "                                        ",
    "Insert disk in drive and Press \x11\xC4\xC4\xD9     ",
};

// Entry 0 belongs to FileError value 2; FileErrorMessage subtracts that offset.
constexpr std::array<std::string_view, 9> kFileErrorTexts = {
    "This is not a valid filename.  Type another or press Esc to exit.",
    "This device is full.  Type another filename or press Esc to exit.",
    "This file was not found.  Type another filename or press Esc to exit.",
    "This is not a Corvanta file.  Type another filename or press Esc to exit.",
    "This file was made by an old version.  Type another, or press Esc to exit.",
    "This file was made by an old version.  Use another file, or press Esc to exit.",
    "This path was not found.  Type a new path, or press Esc to exit.",
    "This file is in use by another program.  Type another or press Esc to exit.",
    "This file cannot be changed.  Type another filename or press Esc to exit.",
};

// Offsets of the nine-character location field that WithLocation overwrites; they must move with
// any rewording of the report texts.
constexpr size_t kErrorInFileLocationAt = 26;
constexpr size_t kInternalErrorLocationAt = 16;

}  // namespace

// FNV-1a over the bytes: xor first, then multiply, wrapping at 32 bits.
uint32_t HashLocation(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  // 0 in Dialog::callLocation means that no call is recorded, so a hash must not yield it: a
  // nested CallScope would take itself for the outermost.
  return h == 0 ? 1 : h;
}

namespace {

uint32_t ShownLocation(const Dialog& d, uint32_t location) {
  if (d.callLocation != 0) return d.callLocation;
  return location;
}

std::string WithLocation(std::string_view text, size_t at, uint32_t location) {
  std::string s(text);
  s.replace(at, 9, FormatCallLocation(location));
  return s;
}

// Saves rows 23 and 24 while a report covers them.
struct BottomRows {
  // There is no restoring destructor: each path that should uncover the rows has to call a restore
  // method itself.
  explicit BottomRows(Screen& s) : screen(s) {
    s.SaveRect(saved, kMessageRow, 0, kPromptRow, Screen::kCols - 1);
  }
  void Restore() { screen.RestoreRect(saved); }
  void RestorePromptRow() {
    ScreenRect row;
    row.top = row.bottom = kPromptRow;
    row.left = 0;
    row.right = Screen::kCols - 1;
    // The saved cells hold row 23 and then row 24, so skipping one row's width leaves the prompt
    // row alone.
    row.cells.assign(saved.cells.begin() + Screen::kCols, saved.cells.end());
    screen.RestoreRect(row);
  }
  Screen& screen;
  ScreenRect saved;
};

}  // namespace

// Only the function's name counts, so all places within one function share a location.
uint32_t CallLocation(const std::source_location& where) {
  return HashLocation(where.function_name());
}

// High half, colon, low half: 0x0012ABCD gives "0012:ABCD", exactly the nine characters
// WithLocation replaces.
std::string FormatCallLocation(uint32_t location) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X:%04X", static_cast<unsigned>(location >> 16),
                static_cast<unsigned>(location & 0xFFFF));
  return buf;
}

// Only the scope that finds callLocation at 0 sets it, and only that scope clears it, so nested
// scopes leave the outer location standing.
CallScope::CallScope(Dialog& d, std::source_location where)
    : d_(d), outermost_(d.callLocation == 0) {
  if (outermost_) d_.callLocation = CallLocation(where);
}

CallScope::~CallScope() {
  if (outermost_) d_.callLocation = 0;
}

std::string_view FileErrorMessage(FileError error) {
  const int code = static_cast<int>(error);
  // Values 2 to 10 have texts, so 4 picks index 2, the file not found; others give an empty view.
  if (code < 2 || code >= 2 + static_cast<int>(kFileErrorTexts.size())) return {};
  return kFileErrorTexts[code - 2];
}

std::string_view CriticalErrorText(int code) {
  if (code == critical::NotDiskError) return kPrinterText;
  // Codes without a text of their own (above 15) show the general failure.
  if (code < 0 || code >= static_cast<int>(kCriticalTexts.size()))
    return kCriticalTexts[critical::GeneralFailure];
  return kCriticalTexts[code];
}

std::string CriticalErrorMessage(int code, bool failCriticalErrors) {
  std::string s(CriticalErrorText(code));
  s += failCriticalErrors ? kFailEnding : kContinueEnding;
  return s;
}

bool CriticalErrorPrompt::Retry(int code, CriticalFlags& flags) {
  // Once the user has cancelled, later errors with the same flags fail at once without asking
  // again.
  if (flags.failCriticalErrors && flags.criticalCancelled) return false;
  BottomRows rows(d_.screen);
  ShowMessage(d_, CriticalErrorMessage(code, flags.failCriticalErrors));
  d_.Beep3();
  for (;;) {
    KeyCode k = WaitKey(d_);
    if (k == key::Enter || k == key::GreyPlus) {
      rows.Restore();
      return true;
    }
    if (k != key::Esc) continue;
    if (!flags.failCriticalErrors) {
      rows.Restore();
      Escape();
    }
    flags.criticalCancelled = true;
    ShowMessage(d_, kPleaseWait);
    // Only the prompt row comes back; the wait message stays on the row above while the failed
    // operation winds up.
    rows.RestorePromptRow();
    return false;
  }
}

// Reads the console directly, not through the key reader in d.keys.
KeyCode WaitKey(Dialog& d) {
  KeyCode k = d.console.ReadKey(d.screen);
  d.screen.SetCursorShape(CursorHidden);
  return k;
}

void ErrorInFileAt(Dialog& d, uint32_t location) {
  d.PrepareReport();
  BottomRows rows(d.screen);
  std::string text =
      WithLocation(kErrorInFileText, kErrorInFileLocationAt, ShownLocation(d, location));
  d.Beep3();
  // Confirming uncovers the rows and returns to the caller, which carries on despite the error.
  if (!Confirm(d, text)) Escape();
  rows.Restore();
}

void ReportErrorInFile(Dialog& d, bool condition, std::source_location where) {
  if (condition) return;
  ErrorInFileAt(d, CallLocation(where));
}

void FatalMessage(Dialog& d, std::string_view message) {
  d.PrepareReport();
  d.Beep3();
  // Confirming only shows the message again; refusing is the sole way out of the loop.
  while (Confirm(d, message)) {
  }
  Escape();
}

void InternalErrorAt(Dialog& d, int kind, uint32_t location) {
  d.PrepareReport();
  // The out-of-memory text carries no location, so the one passed in goes unused here.
  if (kind == kOutOfMemory) {
    ShowMessage(d, kOutOfMemoryText);
  } else {
    ShowMessage(d, WithLocation(kInternalErrorText, kInternalErrorLocationAt,
                                ShownLocation(d, location)));
  }
  d.Beep3();
  while (d.GetKey() != key::Esc) {
  }
  Escape();
}

void InternalError(Dialog& d, int kind, std::source_location where) {
  InternalErrorAt(d, kind, CallLocation(where));
}

}  // namespace cv
