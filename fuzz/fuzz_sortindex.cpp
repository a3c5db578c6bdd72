// A sorted index (8) of any shape, as a damaged file may hold one, walked as the program
// walks it: first to last and back, the groups of every level from the first record, a saved
// walker restored from the input's own bytes, and the first record removed. Every problem
// must come back as an error in the file (the walk then answers false and goes on), never as
// a crash, an endless walk or a misuse of the store; the file keeps passing the structure
// checker.
//
// Input: a sequence of puts into (8), each: a kind byte (0 a node group (8)(n)(), 1 an entry
// (8)(n)(key) = value, 2 a record (8)(n)(key)(record) = ""), a node byte n, the key (a
// length byte and bytes), the value or record (a length byte and bytes). Puts whose keys are
// no store keys are left out. What remains of the input is the saved walker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "database/catalogue.h"
#include "database/sort_walker.h"
#include "database/sorted_index.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/store_events.h"

namespace {

struct Misuse {};

// An error in the file is counted and the walk goes on, as after Enter on the report.
class CountingEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { ++errors; }
  [[noreturn]] void FileDamaged() override { throw Misuse{}; }
  void DiskFull() override { throw Misuse{}; }
  [[noreturn]] void CompressFailed() override { throw Misuse{}; }
  [[noreturn]] void TooManyFiles() override { throw Misuse{}; }
  [[noreturn]] void InternalError(std::string_view) override { std::abort(); }
  bool KeyWaiting() override { return false; }
  int errors = 0;
};

constexpr int kMostSteps = 20000;  // more than the input can hold records: a loop

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Byte(uint8_t& b) {
    if (at_ >= size_) return false;
    b = data_[at_++];
    return true;
  }
  bool Text(std::string& out) {
    uint8_t n = 0;
    if (!Byte(n) || size_ - at_ < n) return false;
    out.assign(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return true;
  }
  std::string Rest() const {
    return std::string(reinterpret_cast<const char*>(data_ + at_), size_ - at_);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

bool IsComponent(const std::string& bytes) { return !bytes.empty() && bytes.size() <= 63; }

// Puts the input's keys into (8); stops at the first put that does not read.
std::string BuildIndex(cv::Store& s, Input& in) {
  const std::string index = cv::KeyByte(cv::cat::SortedIndex);
  for (int puts = 0; puts < 512; ++puts) {
    uint8_t kind = 0, node = 0;
    std::string key, value;
    if (!in.Byte(kind) || !in.Byte(node) || !in.Text(key) || !in.Text(value)) break;
    const std::string nodeKey = index + cv::KeyByte(node);
    if (kind % 3 == 0) {
      if (!s.StoreHas(1, nodeKey)) s.StorePutEmpty(1, nodeKey + '\0');
      continue;
    }
    if (!IsComponent(key) || !s.StoreHas(1, nodeKey)) continue;
    const std::string entry = nodeKey + cv::OneComponentKey(key);
    cv::ValueKind found = cv::ValueKind::None;
    std::string old;
    const bool there = s.StoreGet(1, entry, old, &found);
    if (kind % 3 == 1) {
      if (!there || found == cv::ValueKind::Entry) s.StorePut(1, entry, value);
    } else if (IsComponent(value) && (!there || found == cv::ValueKind::Group)) {
      if (!there) s.StorePutEmpty(1, entry + '\0');
      s.StorePutEmpty(1, entry + cv::OneComponentKey(value));
    }
  }
  return in.Rest();
}

void Walk(cv::SortWalker& w, bool forward) {
  cv::RecordKey r;
  if (!(forward ? w.WalkFirst(1, r) : w.WalkLast(1, r))) return;
  int level = 0, steps = 0;
  while (forward ? w.WalkNext(0, level, r) : w.WalkPrev(0, level, r))
    if (++steps > kMostSteps) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cv::MemoryFileSystem fs;
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler, cv::BlockIoOptions{false});
  CountingEvents events;
  try {
    cv::Store s(io, events, 64);
    if (!cv::CreateDatabase(s, 1, "/f.db")) return 0;
    Input in(data, size);
    const std::string saved = BuildIndex(s, in);
    cv::SortWalker a(s, 0), b(s, 1), scratch(s, cv::kRemovalWalker);
    Walk(a, true);
    Walk(a, false);
    cv::RecordKey first;
    if (a.WalkFirst(1, first)) {
      std::string groupKey;
      cv::RecordKey start;
      for (int level = 1; level <= a.depth() && level <= 50; ++level)
        if (a.GroupStart(b, level, groupKey, start)) {
          int breakLevel = 0, steps = 0;
          while (b.WalkNext(level, breakLevel, start))
            if (++steps > kMostSteps) std::abort();
        }
      cv::RecordKey moved;
      cv::RemoveFromSortedIndex(a, scratch, first, moved);
    }
    if (b.Restore(1, saved, first)) {
      int breakLevel = 0, steps = 0;
      cv::RecordKey r;
      while (b.WalkNext(0, breakLevel, r))
        if (++steps > kMostSteps) std::abort();
    }
    a.Close();
    b.Close();
    s.CloseStoreFile(1);
  } catch (const Misuse&) {
    return 0;
  }
  std::unique_ptr<cv::FileHandle> file;
  cv::PageImage image;
  std::string error;
  if (fs.Open("/f.db", cv::OpenMode::ReadOnly, file) != cv::IoStatus::Ok ||
      !cv::LoadPageImage(*file, image, error) || !cv::CheckStoreImage(image).empty())
    std::abort();
  return 0;
}
