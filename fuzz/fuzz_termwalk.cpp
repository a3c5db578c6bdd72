// Store files of any bytes, the term walk of an index (GroupScan::WalkMemberGroups) over
// the top-level groups and the groups one level inside them: each walked again and again in a
// cache large enough to keep the clean leaf pages' columns, so that the later walks go
// through them. Every walk must give the entries that the token-by-token walk (Next and
// SkipGroup) gives, with each entry's packed key, or report the damage as that walk does;
// never a crash, a hang or a read out of bounds.
//
// The first input byte chooses which member groups are taken (every one, every other, those
// up to a term, those from a term on); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/group_scan.h"
#include "store/store.h"
#include "store/throwing_events.h"

namespace {

constexpr size_t kMaxGroups = 16;
constexpr int kWalks = 4;  // the third and later ones through the columns

cv::GroupStep Decide(uint8_t mode, std::string_view term) {
  const auto first = static_cast<uint8_t>(term.empty() ? 0 : term[0]);
  switch (mode % 4) {
    case 0:
      return cv::GroupStep::Take;
    case 1:
      return (first & 1) != 0 ? cv::GroupStep::Take : cv::GroupStep::Skip;
    case 2:
      return first <= mode ? cv::GroupStep::Take : cv::GroupStep::Stop;
    default:
      return first >= mode ? cv::GroupStep::Take : cv::GroupStep::Skip;
  }
}

struct Outcome {
  bool damaged = false;
  std::vector<std::string> entries;
};

Outcome ByTokens(cv::Store& store, int slot, uint8_t mode) {
  Outcome out;
  try {
    cv::GroupScan scan(store, slot);
    cv::ScanToken t;
    while (scan.Next(t)) {
      if (t.kind != cv::ScanKind::Open) continue;
      const cv::GroupStep step = Decide(mode, t.key);
      if (step == cv::GroupStep::Stop) break;
      if (step == cv::GroupStep::Skip) {
        scan.SkipGroup();
        continue;
      }
      while (scan.Next(t)) {
        if (t.kind == cv::ScanKind::End && t.depth == 0) break;
        if (t.kind == cv::ScanKind::Open) scan.SkipGroup();
        if (t.kind == cv::ScanKind::Entry) out.entries.emplace_back(t.key);
      }
    }
  } catch (const cv::StoreReportError&) {
    out.damaged = true;
  }
  return out;
}

Outcome ByWalk(cv::Store& store, int slot, uint8_t mode) {
  Outcome out;
  try {
    cv::GroupScan scan(store, slot);
    scan.WalkMemberGroups([mode](std::string_view term) { return Decide(mode, term); },
                          [&out](const cv::EntryKey& key) {
                            if (key.packed != cv::PackKey(key.bytes)) __builtin_trap();
                            out.entries.emplace_back(key.bytes);
                          });
  } catch (const cv::StoreReportError&) {
    out.damaged = true;
  }
  return out;
}

// The paths of the groups walked: top-level ones and those one level inside them.
std::vector<std::string> GroupPaths(cv::Store& store) {
  std::vector<std::string> paths;
  std::string key, value;
  cv::ValueKind kind = cv::ValueKind::None;
  while (paths.size() < kMaxGroups && store.StoreNext(1, key, value, &kind)) {
    if (kind != cv::ValueKind::Group) continue;
    paths.push_back(key);
    const int sub = store.OpenCurrentSubtree(1);
    std::string inner;
    while (paths.size() < kMaxGroups && store.StoreNext(sub, inner, value, &kind))
      if (kind == cv::ValueKind::Group) paths.push_back(key + inner);
    store.CloseSlot(sub);
  }
  return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 192 * 512 + 1) return 0;
  const uint8_t mode = data[0];
  cv::MemoryFileSystem fs;
  fs.PutFile("/f.db", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler);
  cv::ThrowingStoreEvents events;
  cv::Store store(io, events, 256);
  try {
    if (!store.OpenStoreFile(1, "/f.db")) return 0;
    for (const std::string& path : GroupPaths(store)) {
      const int slot = store.OpenSubtree(1, path);
      const Outcome tokens = ByTokens(store, slot, mode);
      for (int walk = 0; walk < kWalks; ++walk) {
        const Outcome w = ByWalk(store, slot, mode);
        // Both report damage, or both give the same entries.
        if (w.damaged != tokens.damaged || (!w.damaged && w.entries != tokens.entries))
          __builtin_trap();
      }
      store.CloseSlot(slot);
      if (tokens.damaged) break;  // the program stops at the report
    }
    store.CloseStoreFile(1);
  } catch (const cv::StoreReportError&) {
    try {
      store.CloseStoreFile(1);
    } catch (const cv::StoreReportError&) {
    }
  }
  return 0;
}
