// The program's outermost loop: the start screen (ShowBanner, OpenDrawers), the choice of
// a database file (from the command tail the first time, else the file-name field), the
// checks and conversions offered after opening, the record screens, closing, and the end
// that puts back the directory found at start.
// Corvanta holds the loop's state; the database is reached only through a
// DatabaseSession, the files only through a FileSystem, the screen only through a Dialog.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filesystem.h"
#include "shell/session.h"
#include "ui/dialog.h"
#include "ui/file_names.h"

namespace cv {

// The version written into every file opened (five characters, the last a blank).
inline constexpr std::string_view kProgramVersion = "2.00 ";
inline constexpr std::string_view kProductTitle = "CORVANTA";
inline constexpr std::string_view kVersionBanner = "Ver. 2.00  11/7/90 ";
// "To use a file, type its name and press ◄──┘. To exit, press Esc."
inline constexpr std::string_view kUseFileMessage =
    "To use a file, type its name and press \x11\xC4\xC4\xD9. To exit, press Esc.";
inline constexpr std::string_view kConvertVersionQuestion =
    "To convert this into a Version 2 file, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kConvertFileQuestion =
    "To convert this into a Corvanta file, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";

constexpr int kCabinetRows = 19;
constexpr int kCabinetCols = 19;
constexpr int kDrawerRows = 7;
// The start screen's pictures, one CP437 string per row.
const std::array<std::string, kCabinetRows>& CabinetPicture();
const std::array<std::string, kDrawerRows>& DrawerPicture();

// Where the file-name field sits on the start screen.
constexpr int kFileNameRow = 21;
constexpr int kFileNameLabelCol = 47;
constexpr int kFileNameCol = 57;
constexpr int kFileNameWidth = 14;
// What the file-name field holds; a name given on the command line may be longer.
constexpr int kNameCapacity = 64;

void ShowBanner(Dialog& d);
// Slides the middle drawer of the right cabinet and then the top drawer of the left one
// out, three steps each, pausing between steps (a headless console does not pause).
void OpenDrawers(Dialog& d);

enum class ShellState : uint8_t { Open = 0, Prompt = 1, Exit = 2, CommandLine = 3 };

// The name the loop tries for a file part: ".db" added when it holds no ".", else
// unchanged. Never cut: a cut name could be another file's.
std::string FullFileName(std::string_view filePart);

class Corvanta {
 public:
  Corvanta(Dialog& d, FileSystem& fs, DatabaseSession& session);

  // Runs from the start screen to the end. `commandTail` is the name given on the command
  // line (nothing when none was). Returns when the user pressed Esc at the file-name field
  // or the key script was used up; the start directory is current again then.
  void Run(const std::optional<std::string>& commandTail);

  ShellState state() const { return state_; }
  bool fileIsOpen() const { return fileIsOpen_; }
  FileError fileError() const { return fileError_; }
  const std::string& nameBuffer() const { return name_; }

 private:
  void StartUp(const std::optional<std::string>& commandTail);
  // One pass of the loop; false once the user asked to end.
  bool Pass();
  bool GetName();
  // Opens the file of the name buffer and offers the conversions; sets the state.
  void OpenNamed();
  void UseOpenFile();
  void CloseFile();
  void ShutDown();

  Dialog& d_;
  FileSystem& fs_;
  DatabaseSession& session_;

  ShellState state_ = ShellState::Prompt;
  bool fileIsOpen_ = false;
  bool sessionOpen_ = false;  // the session may hold a file (also a refused one)
  FileError fileError_ = FileError::None;
  std::string name_;
  std::string startDirectory_;
  SavedDirectory nameDirectory_;
};

}  // namespace cv
