// Why the last CreateStoreFile / OpenStoreFile, or the database open over it, failed. The
// file loop turns the code into its message (FileErrorMessage); the numbers index that
// table of messages and must not change.
#pragma once
#include <cstdint>

namespace cv {

enum class FileError : uint8_t {
  None = 0,
  Cancelled = 1,  // a critical error was cancelled
  InvalidName = 2,
  CreateFailed = 3,  // the device is full
  NotFound = 4,
  NotDatabase = 5,        // the first two pages fail the open checks
  OtherStoreVersion = 6,  // the store's version stamp is of another version
  OldDatabase = 7,        // the database settings are of an old version (the file stays open)
  PathNotFound = 8,       // set by the file loop when the directory cannot be entered
  InUse = 9,              // another program has the file open
  CannotChange = 10,      // the file, its directory or the disk is read-only
};

}  // namespace cv
