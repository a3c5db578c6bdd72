// The seam between the file loop and the database: everything the loop does with the
// open file, from opening it on slot 1 to closing it. StoreSession is the real one; tests
// of the loop use a scripted one.
#pragma once
#include <cstdint>
#include <string>

#include "store/file_error.h"

namespace cv {

class DatabaseSession {
 public:
  virtual ~DatabaseSession() = default;
  // Frees the lent slots before a file is chosen.
  virtual void InitSlots() {}
  // Opens `fullName` (a plain name in the current directory) on slot 1. True when the file
  // is open and its recorded version is acceptable. False with `fileError` set otherwise;
  // with OldDatabase the file stays open so that it can be converted.
  virtual bool OpenDatabase(const std::string& fullName, FileError& fileError) = 0;
  // Whether the open file carries the mark of a file of this program, and setting it.
  virtual bool HasFileMark() = 0;
  virtual void PutFileMark() = 0;
  // Records the program version in the open file.
  virtual void StampVersion() = 0;
  // Opens the links, runs the record screens until the user closes the file, closes the
  // links. Escape may end it.
  virtual void Browse() = 0;
  // Stops macro playback, writes what is pending and closes the file, if one is open.
  virtual void Close() = 0;
};

}  // namespace cv
