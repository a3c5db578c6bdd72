// A fast read-only walk over the content of one group, straight from the cached pages.
// Bulk readers (the index search, counting a set) use it where a store call per key would
// cost more than the work itself: it decodes the tokens in place, takes no slot and moves
// none.
//
// The walk starts where a slot stands: at the token it is on (after StoreGet or a step),
// or at the gap it stands in (a slot just opened on a group stands before the group's
// first member; StoreGet of a missing key leaves the slot where that key would go). It
// ends at the end of the group that holds the starting place. Depth 0 are the members of
// that group; the tokens inside a member group are deeper. The empty-key entry that may
// follow a group opening is skipped.
//
// Every offset and length is checked as the store checks them; a page chain that leaves
// its level, runs past the file or a token that cannot be decoded is reported through
// StoreEvents::FileDamaged.
//
// REQUIRES: nothing changes the file while a GroupScan lives (it pins the page it reads
// and keeps positions on it); the slot is open.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/hbam.h"
#include "engine/hcache.h"

namespace cv {

enum class ScanKind : uint8_t { Open, Entry, End };

struct ScanToken {
  ScanKind kind = ScanKind::End;
  // The key component and the value; valid until the next call of Next.
  std::string_view key;
  std::string_view value;
  // 0 for a member of the walked group; an Open and its End have the same depth.
  int depth = 0;
};

class GroupScan {
 public:
  GroupScan(Store& store, int slot);
  GroupScan(const GroupScan&) = delete;
  GroupScan& operator=(const GroupScan&) = delete;

  // The next token; false once the walked group has ended.
  bool Next(ScanToken& out);
  // Reads past the rest of the group whose Open token Next returned last.
  void SkipGroup();
  // The depth the next token will have.
  int depth() const { return depth_; }

 private:
  [[noreturn]] void Damaged();
  void Load(uint16_t page);

  Store& store_;
  BlockFile& file_;
  PageRef page_;
  uint16_t pageNumber_ = 0;
  int used_ = 0;
  int pos_ = 0;
  uint16_t level_ = 0;
  uint32_t pagesLeft_ = 0;  // bound on the pages one walk may cross
  int depth_ = 0;
  bool ended_ = false;
  char shortKey_ = 0;
};

}  // namespace cv
