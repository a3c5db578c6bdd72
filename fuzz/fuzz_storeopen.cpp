// Store files of any bytes, opened and used through the Store as the program uses it: open,
// walk the whole tree with StoreNext and StorePrev (into every nested group, within a step
// budget), get the keys the walk found and a few fixed ones, put and delete a few keys,
// close. Damage must come back as a report through StoreEvents (here an exception that the
// target catches), never as a crash, a hang or a read out of bounds. After a report the file
// is closed as the program's recovery point would, and the store is destroyed. A file that
// passes the structure checker and goes through without a report must pass it afterwards.
//
// The page cache is small (16 buffers), so that pages are written back and read again
// while the operations run.
//
// Seeds worth giving it: store files made by `corvanta-make --from-dump` from small dumps
// (`gen.py -n 40 --format kv | bench/kv_to_dump.py`, a few nested groups) and by
// `corvanta-make` from a definition (the demo examples/customers.db, 176 pages; run with
// -max_len=98304 to let such files through).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/store_events.h"

namespace {

struct Report {};

class ThrowingEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { throw Report{}; }
  [[noreturn]] void FileDamaged() override { throw Report{}; }
  void DiskFull() override { throw Report{}; }
  [[noreturn]] void CompressFailed() override { throw Report{}; }
  [[noreturn]] void TooManyFiles() override { throw Report{}; }
  [[noreturn]] void InternalError(std::string_view) override { throw Report{}; }
  bool KeyWaiting() override { return false; }
};

constexpr int kMaxDepth = 8;
constexpr size_t kMaxKeys = 64;

std::string Component(std::string_view c) {
  return std::string(1, static_cast<char>(c.size())) + std::string(c);
}

// Walks one group forward from where a newly opened slot stands (its start), descending
// into nested groups, then back from its last token; gathers up to kMaxKeys full keys of
// entries. `budget` bounds the store calls of the whole walk.
class Walker {
 public:
  Walker(cv::Store& store, std::vector<std::string>& keys) : store_(store), keys_(keys) {}

  void Walk(int slot, const std::string& path, int depth) {
    std::string key, value;
    cv::ValueKind kind = cv::ValueKind::None;
    while (budget_ > 0 && store_.StoreNext(slot, key, value, &kind)) {
      --budget_;
      if (key.empty() || static_cast<size_t>(static_cast<uint8_t>(key[0])) + 1 != key.size())
        __builtin_trap();  // StoreNext promises a one-component key
      const std::string full = path + key;
      if (kind == cv::ValueKind::Group && depth < kMaxDepth) {
        const int sub = store_.OpenCurrentSubtree(slot);
        Walk(sub, full, depth + 1);
        store_.CloseSlot(sub);
      } else if (kind == cv::ValueKind::Entry && keys_.size() < kMaxKeys) {
        keys_.push_back(full);
      }
    }
    // From the last token back to the first.
    while (budget_ > 0 && store_.StorePrev(slot, key, value, &kind)) --budget_;
  }

 private:
  cv::Store& store_;
  std::vector<std::string>& keys_;
  int budget_ = 4000;
};

// Runs the whole sequence; false when the file did not open.
bool UseStore(cv::Store& store) {
  if (!store.OpenStoreFile(1, "/f.db")) return false;
  std::vector<std::string> keys;
  Walker(store, keys).Walk(1, "", 0);

  const std::string fixed[] = {Component("\x05"), Component("\x05") + Component("\x01"),
                               Component("\x05") + Component("\x01") + Component("\x01"),
                               Component("\xff"), Component("\x02") + '\0'};
  for (const std::string& k : fixed) store.StoreValue(1, k);
  for (const std::string& k : keys) store.StoreValue(1, k);

  // Changes: a short value, long values that make pages split, a group, deletions.
  store.StorePut(1, fixed[2], "x");
  for (int i = 0; i < 6; ++i)
    store.StorePut(1, Component("\x07") + Component(std::string(1, static_cast<char>('a' + i))),
                   std::string(200, static_cast<char>('0' + i)));
  store.StorePut(1, Component("\x02") + '\0', "");
  if (!keys.empty()) {
    store.StorePut(1, keys.front(), "changed");
    store.StoreDelete(1, keys.back());
  }
  store.StoreDelete(1, Component("\x07") + '\0');
  store.StoreDelete(1, Component("\x05") + '\0');
  return store.CloseStoreFile(1);
}

bool Sound(const std::string& bytes) {
  if (bytes.empty() || bytes.size() % 512 != 0) return false;
  cv::PageImage image;
  image.bytes.assign(bytes.begin(), bytes.end());
  return cv::CheckStoreImage(image).empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 192 * 512) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  cv::MemoryFileSystem fs;
  fs.PutFile("/f.db", input);
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler);
  ThrowingEvents events;
  cv::Store store(io, events, 16);
  try {
    // A sound file that went through without a report must still be sound.
    if (UseStore(store) && Sound(input)) {
      std::string output;
      fs.GetFile("/f.db", output);
      if (!Sound(output)) {
        for (const std::string& problem : cv::CheckStoreImage(
                 cv::PageImage{std::vector<uint8_t>(output.begin(), output.end())}))
          std::fprintf(stderr, "%s\n", problem.c_str());
        __builtin_trap();
      }
    }
  } catch (const Report&) {
    // The recovery point: the file is closed (which may report again).
    try {
      store.CloseStoreFile(1);
    } catch (const Report&) {
    }
  }
  return 0;
}
