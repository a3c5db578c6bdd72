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

#include "store/page_cache.h"
#include "store/page_column.h"
#include "store/store.h"

namespace cv {

enum class ScanKind : uint8_t { Open, Entry, End };

// What WalkMemberGroups does with a member group, told by its key.
enum class GroupStep : uint8_t { Take, Skip, Stop };

// An entry's key as WalkMemberGroups gives it: the bytes, and PackKey of them.
struct EntryKey {
  std::string_view bytes;
  uint64_t packed = 0;
};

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
  inline bool Next(ScanToken& out);
  // Reads past the rest of the group whose Open token Next returned last.
  void SkipGroup();
  // The walk of an index by its terms, in one loop over the page bytes: for every member
  // group from here on, `decide(key)` says whether to take it, skip it or stop before it;
  // `visit(EntryKey)` is called for every entry directly inside a taken group. Entries
  // among the member groups and groups nested deeper are passed over. Ends at the end of
  // the walked group, or after the opening of the group `decide` stopped at. On a clean
  // leaf page that walks come back to, a run of one-entry member groups is walked through
  // the page's column (store/page_column.h) instead of its tokens: the same calls.
  template <typename Decide, typename Visit>
  void WalkMemberGroups(Decide&& decide, Visit&& visit);
  // The depth the next token will have.
  int depth() const { return depth_; }

 private:
  [[noreturn]] void Damaged();
  void Load(uint16_t page);
  // WalkMemberGroups on the page being read, from pos_ on, through its column when kColumn;
  // true when the walk is over (the walked group ended or `decide` stopped).
  template <bool kColumn, typename Decide, typename Visit>
  bool WalkPage(const PageColumn* column, Decide& decide, Visit& visit, bool& taking);
  // The column of the page being read, when the cache keeps them.
  const PageColumn* Column() const {
    return store_.cache().directories() ? ColumnOf(page_) : nullptr;
  }
  // Moves on to the next page of the level (pos_ ran past `used`).
  void NextPage();
  template <typename Visit>
  static void VisitBytes(Visit& visit, std::string_view key) {
    visit(EntryKey{key, PackKey(key)});
  }
  std::string_view Bytes(int pos, int len) const {
    return std::string_view(reinterpret_cast<const char*>(data_ + 9 + pos),
                            static_cast<size_t>(len));
  }

  Store& store_;
  BlockFile& file_;
  PageRef page_;
  const uint8_t* data_ = nullptr;
  uint16_t pageNumber_ = 0;
  int used_ = 0;
  int pos_ = 0;
  uint16_t level_ = 0;
  uint32_t pagesLeft_ = 0;  // bound on the pages one walk may cross
  int depth_ = 0;
  bool ended_ = false;
  char shortKey_ = 0;
};

// Decodes in place; the checks are those of DecodeToken (page_format.h).
bool GroupScan::Next(ScanToken& out) {
  for (;;) {
    if (ended_) return false;
    if (pos_ > used_) {
      NextPage();
      continue;
    }
    const uint8_t tag = data_[9 + pos_];
    const int len = tag & 0x3F;
    const int p = pos_ + 1;
    switch (tag & 0xC0) {
      case 0xC0:
        if (len == 0) {
          pos_ = p;
          if (depth_ == 0) {
            ended_ = true;
            return false;
          }
          out.kind = ScanKind::End;
          out.key = {};
          out.value = {};
          out.depth = --depth_;
          return true;
        }
        if (p + len - 1 > used_) Damaged();
        pos_ = p + len;
        out.kind = ScanKind::Open;
        out.key = Bytes(p, len);
        out.value = {};
        out.depth = depth_++;
        return true;
      case 0x80:
        if (p + len - 1 > used_) Damaged();
        pos_ = p + len;
        if (len == 0) continue;  // the empty-key entry after a group opening
        out.kind = ScanKind::Entry;
        out.key = Bytes(p, len);
        out.value = {};
        out.depth = depth_;
        return true;
      case 0x40: {
        if (p > used_) Damaged();
        const int valueLen = data_[9 + p];
        if (p + valueLen > used_) Damaged();
        pos_ = p + 1 + valueLen;
        shortKey_ = static_cast<char>(len);
        out.kind = ScanKind::Entry;
        out.key = std::string_view(&shortKey_, 1);
        out.value = Bytes(p + 1, valueLen);
        out.depth = depth_;
        return true;
      }
      default: {
        if (p + len > used_) Damaged();
        const int valueLen = data_[9 + p + len];
        if (p + len + valueLen > used_) Damaged();
        pos_ = p + len + 1 + valueLen;
        if (len == 0) continue;  // the empty-key entry
        out.kind = ScanKind::Entry;
        out.key = Bytes(p, len);
        out.value = Bytes(p + len + 1, valueLen);
        out.depth = depth_;
        return true;
      }
    }
  }
}

template <typename Decide, typename Visit>
void GroupScan::WalkMemberGroups(Decide&& decide, Visit&& visit) {
  bool taking = false;  // inside a taken member group
  while (!ended_) {
    if (pos_ > used_) {
      NextPage();
      continue;
    }
    // A page without a column is walked by the loop without the column's steps, so that a
    // small cache (which keeps none) walks as fast as before there were columns.
    const PageColumn* column = Column();
    const bool done = column ? WalkPage<true>(column, decide, visit, taking)
                             : WalkPage<false>(nullptr, decide, visit, taking);
    if (done) return;
  }
}

template <bool kColumn, typename Decide, typename Visit>
bool GroupScan::WalkPage(const PageColumn* column, Decide& decide, Visit& visit, bool& taking) {
  // The page's tokens with the position and depth in registers; the checks are Next's.
  const uint8_t* d = data_ + 9;
  const int used = used_;
  int pos = pos_;
  int depth = depth_;
  // The page's one-entry groups from here on; `group` is the next one not passed yet.
  const ColumnGroup* group = nullptr;
  const ColumnGroup* groupsEnd = nullptr;
  if constexpr (kColumn) {
    group = column->groups.data() + column->FirstFrom(pos);
    groupsEnd = column->groups.data() + column->groups.size();
  }
  while (pos <= used) {
    const uint8_t tag = d[pos];
    const int len = tag & 0x3F;
    const int p = pos + 1;
    switch (tag & 0xC0) {
      case 0xC0:
        if (len == 0) {
          pos = p;
          if (depth == 0) {
            pos_ = pos;
            depth_ = 0;
            ended_ = true;
            return true;
          }
          --depth;
          continue;
        }
        if constexpr (kColumn) {
          if (depth == 0 && group != groupsEnd) {
            while (group != groupsEnd && group->open < pos) ++group;
            // One-entry member groups one after the other, checked when the column was made.
            for (; group != groupsEnd && group->open == pos; ++group) {
              const GroupStep step = decide(Bytes(pos + 1, group->termLen));
              if (step == GroupStep::Stop) {
                pos_ = pos + 1 + group->termLen;
                depth_ = 1;
                return true;
              }
              taking = step == GroupStep::Take;
              if (taking) visit(EntryKey{Bytes(group->entry, group->entryLen), group->packed});
              pos = group->next;
            }
            if (pos != p - 1) continue;
          }
        }
        if (p + len - 1 > used) Damaged();
        pos = p + len;
        if (depth++ != 0) continue;
        switch (decide(Bytes(p, len))) {
          case GroupStep::Take:
            taking = true;
            break;
          case GroupStep::Skip:
            taking = false;
            break;
          case GroupStep::Stop:
            pos_ = pos;
            depth_ = depth;
            return true;
        }
        continue;
      case 0x80:
        if (p + len - 1 > used) Damaged();
        pos = p + len;
        if (len != 0 && depth == 1 && taking) VisitBytes(visit, Bytes(p, len));
        continue;
      case 0x40: {
        if (p > used) Damaged();
        const int valueLen = d[p];
        if (p + valueLen > used) Damaged();
        pos = p + 1 + valueLen;
        if (depth == 1 && taking) {
          shortKey_ = static_cast<char>(len);
          VisitBytes(visit, std::string_view(&shortKey_, 1));
        }
        continue;
      }
      default: {
        if (p + len > used) Damaged();
        const int valueLen = d[p + len];
        if (p + len + valueLen > used) Damaged();
        pos = p + len + 1 + valueLen;
        if (len != 0 && depth == 1 && taking) VisitBytes(visit, Bytes(p, len));
        continue;
      }
    }
  }
  pos_ = pos;
  depth_ = depth;
  return false;
}

}  // namespace cv
