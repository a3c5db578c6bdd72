// The one-entry groups of one cached leaf page, for the term walk of an index
// (GroupScan::WalkMemberGroups): an index of nearly unique values (amounts, dates) is a long
// run of groups that each hold one record, and walking them token by token is a chain of
// dependent loads (each tag gives where the next token starts). The column lists, for every
// such group, where its opening and its entry are and the entry key as a number, so that the
// walk steps from group to group through an array.
//
// A group is in the column when its opening, its one entry with a non-empty key (an entry or
// an empty entry, no short entry), any empty-key entries and its end all lie on the page,
// with no group inside it. The column is built from a clean page that walks keep coming back
// to, and dropped as soon as the page changes (PageRef::MarkDirty, setWord) or its buffer
// takes another page, as a page directory is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/page_cache.h"

namespace cv {

// A key component of at most 8 bytes as one number whose order is the bytes' order (left-
// aligned, the rest zero; keys that differ only in trailing zero bytes tell apart by their
// length); 0 for a longer key.
inline uint64_t PackKey(std::string_view key) {
  if (key.size() > 8) return 0;
  uint64_t bits = 0;
  int shift = 56;
  for (const char c : key) {
    bits |= static_cast<uint64_t>(static_cast<uint8_t>(c)) << shift;
    shift -= 8;
  }
  return bits;
}

struct ColumnGroup {
  uint64_t packed = 0;   // PackKey of the entry key
  uint16_t open = 0;     // position of the group opening
  uint16_t next = 0;     // position after the group's end
  uint16_t entry = 0;    // position of the entry key's bytes
  uint8_t termLen = 0;   // length of the opening's key (its bytes follow the tag)
  uint8_t entryLen = 0;  // length of the entry key
};

struct PageColumn {
  std::vector<ColumnGroup> groups;  // in page order
  // The first group whose opening is at or after position `pos`.
  size_t FirstFrom(int pos) const;
};

// Builds the column of a page's own tokens; false when a token cannot be decoded (the walk
// then reports the damage as before).
bool BuildPageColumn(const uint8_t* page, PageColumn& out);

// The column of a cached leaf page, built on first use once walks have come to the page
// often enough while it is cached (PageBuffer::walks, counted by this call); null before
// that, for an index page, a dirty page, a page without one-entry groups or one that does
// not decode.
const PageColumn* ColumnOf(const PageRef& page);

}  // namespace cv
