// A keyed store on an in-memory file system, for tests: MemoryFileSystem + BlockIo + a
// recording StoreEvents + Store. The recorder throws StoreFault for every report that
// does not return (and, unless told to continue, for ErrorInFile), so a test sees damage
// and misuse as an exception it can expect. Key helpers build StoreKeys from small
// numbers or strings.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_dump.h"
#include "store/store_events.h"

namespace cv::test {

struct StoreFault : std::runtime_error {
  explicit StoreFault(const std::string& w) : std::runtime_error(w), what(w) {}
  std::string what;
};

class RecordingEvents : public StoreEvents {
 public:
  void BusyMark(bool on) override;
  void ErrorInFile() override;
  [[noreturn]] void FileDamaged() override;
  void DiskFull() override;
  void CompressStarted() override { ++compressStarted; }
  [[noreturn]] void CompressFailed() override;
  [[noreturn]] void TooManyFiles() override;
  [[noreturn]] void InternalError(std::string_view what) override;
  bool KeyWaiting() override;

  bool busy = false;  // the mark as it stands
  int busyOn = 0;     // times it was turned on
  int errorsInFile = 0;
  int diskFull = 0;
  int compressStarted = 0;
  bool continueOnError = false;  // ErrorInFile returns instead of throwing
  int keyWaitingAfter = -1;      // KeyWaiting() turns true after this many calls (-1: never)
  int keyWaitingCalls = 0;
  std::function<void()> onDiskFull;  // e.g. to make room on the disk
};

// Key of one-byte components: K({5, 3}) is (5)(3).
std::string K(std::initializer_list<int> comps);
// The group key: G({5}) is (5)().
std::string G(std::initializer_list<int> comps);
// Key of text components: KS({"ab", "c"}).
std::string KS(std::initializer_list<std::string_view> comps);
// Hex form of bytes, "00 0D 48", as the dump writes them.
std::string Hex(std::string_view bytes);

struct StoreWorld {
  explicit StoreWorld(size_t cachePages = 64);
  // The file's bytes as they are on the (memory) disk now.
  std::string Disk(const std::string& path = "/t.db") const;
  // Page n (1-based) of the disk file, 512 bytes.
  std::string DiskPage(int n, const std::string& path = "/t.db") const;
  // The disk file as a page image, for the checker and the dump.
  PageImage DiskImage(const std::string& path = "/t.db") const;
  // Creates /t.db in slot 1.
  void Create(const std::string& path = "/t.db", int slot = 1);
  // Closes slot 1 and opens the file again there.
  void Reopen(const std::string& path = "/t.db", int slot = 1);

  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io{fs, flags, handler};
  RecordingEvents events;
  std::unique_ptr<Store> store;
};

// A store over a file system the test gives (a directory on the disk, a faulty one), for
// making and reading database files as the program does.
struct StoreOver {
  explicit StoreOver(FileSystem& fs, BlockIoOptions options = {})
      : io(fs, flags, handler, options), store(io, events, 64) {}

  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io;
  RecordingEvents events;
  Store store;
};

class StoreTest : public ::testing::Test {
 protected:
  explicit StoreTest(size_t cachePages = 64) : w_(cachePages) { w_.Create(); }
  Store& s() { return *w_.store; }
  StoreWorld w_;
};

}  // namespace cv::test
