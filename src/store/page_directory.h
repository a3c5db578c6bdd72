// A directory of one cached index page, for the search from the root: where each token
// starts and, for every group (and the page's outer level), its members in order, so that a
// search finds its place among siblings by a binary search instead of comparing them one by
// one. It is built from a clean page that searches keep coming back to, and dropped as soon
// as the page is changed (PageRef::MarkDirty, setWord) or its buffer takes another page; a
// dirty page has none.
//
// The directory only says where tokens are: the search still decodes the tokens it compares,
// with the page's own checks, and stops at the token the scan of the page would stop at (the
// members of a group ascend, so the first one not below the key is the same either way).
#pragma once
#include <cstdint>
#include <vector>

#include "store/page_cache.h"

namespace cv {

struct PageDirectory {
  std::vector<uint16_t> start;        // position of token i (page order)
  std::vector<int16_t> lastEntry;     // the last entry token before token i, at any depth; -1
  std::vector<uint16_t> rank;         // place of token i among the members of its group
  std::vector<uint16_t> groupOf;      // the group token i is a member of (0: the page's level)
  std::vector<uint16_t> firstMember;  // members of group g: member[firstMember[g]..[g+1])
  std::vector<uint16_t> member;       // token indices, group by group
  // The token that starts at position `pos`, or -1.
  int TokenAt(int pos) const;
};

// Builds the directory of a page's bytes; false when a token cannot be decoded (the scan
// then reports the damage as before).
bool BuildPageDirectory(const uint8_t* page, PageDirectory& out);

// The directory of a cached index page (level >= 1), built on first use once enough searches
// from the root have started on the page (PageBuffer::searches); null before that, for a
// leaf, a dirty page, a page of few tokens or one that does not decode.
const PageDirectory* DirectoryOf(const PageRef& page);

}  // namespace cv
