// The file picker that F2 opens in every file-name field: a window listing the files of the
// current directory with one extension, sorted, with menus to change the drive, the
// extension and the directory.
//
// The window: a path box (rows 2 to 4, "Path: " and the current directory) and a list box
// (columns 5 to 34, rows 5 to 22) holding "Drive:", "Extension: .", a rule and the names,
// driven by ScrollList (letter search, names longer than the box scroll sideways). There
// are no drives: the drive shown is the root "/", the only drive name taken. Hidden files
// (names starting with ".") and directories are not listed; the extension is matched
// without regard to case, "?" and "*" in it match any character and any rest.
//
// PickFile keeps the screen cells it covers and puts them back, and makes the directory
// current at its start current again. A file in another directory is returned with a path:
// the shorter of the path relative to the starting directory and the absolute one.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kNoFilesPrompt =
    "No files were found on this drive with this extension.  To cancel, press Esc.";
inline constexpr std::string_view kSelectFilePrompt =
    "To select a file, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kDrivePrompt =
    "Type a drive name, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kBadDrivePrompt =
    "This is not a valid drive.  Type a new drive name, then press \x11\xC4\xC4\xD9.";
inline constexpr std::string_view kExtensionPrompt =
    "Type a file extension, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kPathPrompt =
    "Type a directory path name, then press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kPathNotFoundPrompt =
    "This path was not found.  Type another or press Esc to cancel.";
inline constexpr std::string_view kSelectDirectoryPrompt =
    "To select a directory, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
inline constexpr std::string_view kParentEntry = "<parent>";
inline constexpr std::string_view kRootEntry = "<<root>";

// True when the file name's extension (after its last ".", empty without one) matches the
// pattern (blanks around it ignored) without regard to case.
bool ExtensionMatches(std::string_view fileName, std::string_view pattern);

// The names in `dir` the picker lists for an extension pattern, in byte order: plain files,
// not hidden. A directory that cannot be listed gives none.
std::vector<std::string> ListedFiles(FileSystem& fs, const std::string& dir,
                                     std::string_view extension);
// The subdirectories of `dir` (not hidden) in byte order, after "<parent>" and "<<root>"
// unless `dir` is the root.
std::vector<std::string> ListedDirectories(FileSystem& fs, const std::string& dir);

// Runs the picker from the file-name field. `defaultExt` (".db" or "db") is the first
// extension shown. True with `name` set when a file was picked whose name fits in
// `capacity` characters; false when the user left with Esc.
bool PickFile(Dialog& d, FileSystem& fs, std::string_view defaultExt, int capacity,
              std::string& name);

}  // namespace cv
