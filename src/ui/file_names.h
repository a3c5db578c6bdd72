// The file names: checking a typed name (ParseFileName), the
// file-name field (PromptFileName) and entering the directory part of a name
// (EnterNameDirectory / ReturnToSavedDirectory). Files are reached only through
// cv::FileSystem.
//
// Names: "\" and "/" both separate directories. There are no drives: a name that starts
// with a letter and ":" ("a:\data\people", "c:") is parsed but refused as invalid, so the
// file-name field asks again and the block layer reports status 2 for such names.
// Names are used as typed or refused, never changed: cutting them (to 8 and 3 characters,
// to a length, or by removing blanks) would silently name another file on a file system
// that keeps long names with blanks.
#pragma once
#include <string>
#include <string_view>

#include "platform/filesystem.h"
#include "ui/dialog.h"

namespace cv {

// The parts of a checked file name.
struct ParsedFileName {
  char drive = 0;         // the letter before ":", or 0
  std::string path;       // directories, without a trailing separator unless the root
  std::string name;       // the name (a device name keeps its ":")
  std::string extension;  // "." and the characters after it, or empty
  std::string rest;       // what follows the name after blanks or a non-name character
  char separator = '\\';  // the directory separator the name was typed with
};

constexpr int kMaxPathLength = 65;

// True for letters, digits and @ ! # $ % & ' ( ) - _ ` { }.
bool IsNameChar(uint8_t ch);

// Checks `text`; true when the name is valid (not empty, no drive, path within 65
// characters). The rest is cut to `restCapacity` characters. With `blanksInName` (for a
// caller that takes no rest) blanks inside the name are part of it ("my file.db"), as
// they are part of the names of files here; else a blank ends the name and starts the rest.
bool ParseFileName(std::string_view text, std::string_view defaultExt, ParsedFileName& out,
                   int restCapacity, bool blanksInName = false);
// The name put back together: path, separator, name, extension and " " + rest.
std::string RebuildFileName(const ParsedFileName& parsed);

enum class FileNameResult { Accepted = 1, Cancelled = 2 };

// The file-name field: a 14-column field at (row, col) holding up to `capacity`
// characters. An invalid name shows "This is not a valid filename.  Type another or press
// Esc to cancel." and edits again; F2 runs d.pickFile (beeps while there is none) and
// shows `message` when nothing was picked. On acceptance `name` holds the rebuilt name and
// the field shows its first 14 characters in attribute 3. Without `restAllowed` blanks
// inside the name are part of it. A `name` longer than `capacity` is not cut into the field
// (Enter would take the cut name for another file): the field starts empty.
FileNameResult PromptFileName(Dialog& d, int row, int col, std::string_view message,
                              std::string_view defaultExt, bool restAllowed, int capacity,
                              std::string& name);

// The directory remembered by EnterNameDirectory.
struct SavedDirectory {
  std::string path;  // empty: nothing remembered
};

// Remembers the current directory. A name holding a separator is split at the last one:
// the directory part becomes current (looked up without regard to case when not found as
// typed) and the part after it is the file part. Otherwise the whole name is the file
// part. The file part keeps its case, its blanks and its length (the open looks it up
// without regard to case when it is not found as typed). False when the directory cannot
// be made current (the caller reports FileError 8). A name with a drive letter is passed
// on whole as the file part (the open refuses it).
bool EnterNameDirectory(FileSystem& fs, SavedDirectory& saved, std::string_view name,
                        std::string& filePart);
// Makes the remembered directory current again.
void ReturnToSavedDirectory(FileSystem& fs, const SavedDirectory& saved);

}  // namespace cv
