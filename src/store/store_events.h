// What the store tells the outside world. The store never draws: it reports damage,
// a full disk, misuse and its busy state through this interface. The program wires it to
// the error screens (ui/error_reports); tests wire it to recorders or assertions.
// Before any report the store has already written its dirty pages (FlushStore).
#pragma once
#include <string_view>

namespace cv {

class StoreEvents {
 public:
  virtual ~StoreEvents() = default;
  // The busy mark in the top-right corner, on at entry to a store operation, off at exit.
  virtual void BusyMark(bool on) = 0;
  // A structural expectation failed (a key that must exist is missing, ...). Returns when
  // the user chooses to continue; otherwise does not return (throws Escape).
  virtual void ErrorInFile() = 0;
  // A page number 0 was followed or a page could not be read: "The file is damaged".
  // Does not return.
  [[noreturn]] virtual void FileDamaged() = 0;
  // A new page could not be written. Returns when the user asks to compress the file.
  virtual void DiskFull() = 0;
  // Shown while the file is compressed after DiskFull.
  virtual void CompressStarted() {}
  // Compression freed pages; the interrupted operation goes on.
  virtual void CompressFinished() {}
  // Compression freed nothing. Does not return.
  [[noreturn]] virtual void CompressFailed() = 0;
  // All pool slots are lent. Does not return.
  [[noreturn]] virtual void TooManyFiles() = 0;
  // Misuse by the program itself (an operation on a closed slot, a bad slot number).
  // Does not return.
  [[noreturn]] virtual void InternalError(std::string_view what) = 0;
  // True when a key is waiting (FlushStoreInterruptible stops then); takes nothing.
  virtual bool KeyWaiting() = 0;
  // A commit failed: the file's changes since its last commit are not safe on the disk
  // (they stay in the file and its journal; should the program end before a later commit
  // works, the file is rolled back to the last one). `diskFull` tells a full disk from
  // other failures. True asks the store to try the commit again at once.
  virtual bool CommitFailed(bool diskFull) {
    (void)diskFull;
    return false;
  }
  // A commit found that the file's name leads to another file by now (one renamed over it,
  // or none: it was moved or removed while open). Its changes since the last commit cannot
  // be saved under that name; they stay in the open file until it is closed, and the
  // commit is tried (and this told) again at the next one. May throw Escape.
  virtual void FileReplaced() {}
};

}  // namespace cv
