// The seam between the file loop and the database: everything the loop does with the
// open file, from opening it on slot 1 to closing it. StoreSession is the real one; tests
// of the loop use a scripted one.
#pragma once
#include <cstdint>
#include <string>

namespace cv {

// FileError codes of a failed open.
namespace file_error {
constexpr uint8_t None = 0;
constexpr uint8_t Cancelled = 1;
constexpr uint8_t InvalidName = 2;
constexpr uint8_t DeviceFull = 3;
constexpr uint8_t NotFound = 4;
constexpr uint8_t NotCorvanta = 5;
constexpr uint8_t OldStore = 6;
constexpr uint8_t OldVersion = 7;
constexpr uint8_t PathNotFound = 8;
constexpr uint8_t InUse = 9;          // another program has the file open (its lock)
constexpr uint8_t CannotChange = 10;  // the file, its directory or the disk is read-only
}  // namespace file_error

class DatabaseSession {
 public:
  virtual ~DatabaseSession() = default;
  // Frees the lent slots before a file is chosen.
  virtual void InitSlots() {}
  // Opens `fullName` (a plain name in the current directory) on slot 1. True when the file
  // is open and its recorded version is acceptable. False with `fileError` set otherwise;
  // with code 7 (an old version) the file stays open so that it can be converted.
  virtual bool OpenDatabase(const std::string& fullName, uint8_t& fileError) = 0;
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
