/*
 * Supplies the event recorder, the key builders and the disk access of the in-memory world. Events
 * that return leave their mark in public fields for the test to check; the others throw
 * StoreFault. Disk, DiskPage and DiskImage read the file system directly instead of asking the
 * store, so they show what has reached the file.
 */
#include "support/store_fixture.h"

#include <cstdio>

#include "support/page_images.h"

namespace cv::test {

void RecordingEvents::BusyMark(bool on) {
  busy = on;
  if (on) ++busyOn;
}
void RecordingEvents::ErrorInFile() {
  ++errorsInFile;
  if (!continueOnError) throw StoreFault("ErrorInFile");
}
void RecordingEvents::FileDamaged() { throw StoreFault("FileDamaged"); }
void RecordingEvents::DiskFull() {
  ++diskFull;
  if (onDiskFull) onDiskFull();
}
void RecordingEvents::CompressFailed() { throw StoreFault("CompressFailed"); }
void RecordingEvents::TooManyFiles() { throw StoreFault("TooManyFiles"); }
void RecordingEvents::InternalError(std::string_view what) {
  throw StoreFault("InternalError: " + std::string(what));
}
bool RecordingEvents::KeyWaiting() {
  ++keyWaitingCalls;
  // With keyWaitingAfter at 2, calls 1 and 2 return false and call 3 returns true. The check for a
  // negative value is needed because any count exceeds -1.
  return keyWaitingAfter >= 0 && keyWaitingCalls > keyWaitingAfter;
}

std::string K(std::initializer_list<int> comps) {
  std::string k;
  // Each component is a length byte followed by its data: K({5, 3}) gives 01 05 01 03, and G({5})
  // ends in a zero length, 01 05 00.
  for (int c : comps) {
    k += '\x01';
    k += static_cast<char>(c);
  }
  return k;
}

std::string G(std::initializer_list<int> comps) { return K(comps) + '\0'; }

std::string KS(std::initializer_list<std::string_view> comps) {
  std::string k;
  for (auto c : comps) {
    k += static_cast<char>(c.size());
    k += c;
  }
  return k;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  // Unsigned, because a negative char would be widened and print as more than two digits.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return out;
}

// The store is declared last in StoreWorld, so io and events exist before it and outlive it.
StoreWorld::StoreWorld(size_t cachePages)
    : store(std::make_unique<Store>(io, events, cachePages)) {}

std::string StoreWorld::Disk(const std::string& path) const {
  std::string bytes;
  fs.GetFile(path, bytes);
  return bytes;
}

std::string StoreWorld::DiskPage(int n, const std::string& path) const {
  std::string bytes = Disk(path);
  const size_t at = static_cast<size_t>(n - 1) * 512;
  // Page 2 needs bytes 512 to 1023; a shorter file gives an empty string.
  if (bytes.size() < at + 512) return {};
  return bytes.substr(at, 512);
}

PageImage StoreWorld::DiskImage(const std::string& path) const {
  return ImageOfBytes(Disk(path));
}

void StoreWorld::Create(const std::string& path, int slot) {
  ASSERT_TRUE(store->CreateStoreFile(slot, path)) << int(store->fileError());
}

void StoreWorld::Reopen(const std::string& path, int slot) {
  store->CloseStoreFile(slot);
  ASSERT_TRUE(store->OpenStoreFile(slot, path)) << int(store->fileError());
}

}  // namespace cv::test
