// The structure checker of store files. It reads the pages of a file image directly (not
// through the store) and lists every way in which they break the file format:
//
//  - page 1: level >= 1, first = 1, 1 < used <= 502; its page count is at least 2 and
//    equals the number of pages in the file;
//  - every page of a level chain: its level, its prev link, used <= 502, at least one own
//    token, every token decoding wholly inside 1..used;
//  - the context header of every page but the first of a level: group openings only,
//    equal to the groups open at the end of the previous page of the level; the first
//    page of a level starts at the top level (first = 1);
//  - the token stream of each level is one top-level group closed by the final group end,
//    with nothing after it; keys inside every group strictly ascend (unsigned bytes, the
//    shorter first on a common prefix); at most 127 groups are open at once;
//  - the first leaf token is the empty-key entry holding the "HBAM" stamp of version 1;
//    page 2 is the first leaf page;
//  - index pages hold only group openings, group ends and entries with 2-byte values;
//    their child pointers lie inside the file;
//  - every page of a level is named exactly once by the level above: the first by the
//    empty-key entry at the level's start, every other page X by its separator (the open
//    groups of X's context header, then the key of X's first own token, with (00) added
//    for a group opening, or (FF FF) for a group end); the names come in chain order;
//  - the free list (from page 1's prev word through each free page's prev word) stays
//    inside the file, has no cycle and shares no page with a level chain;
//  - every page 1..count is in exactly one level chain or on the free list.
//
// The checker never reads outside the image and never loops: every chain is followed
// through pages not visited before.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "store/store_dump.h"

namespace cv {

struct CheckLimits {
  // Problems kept in the report; the rest are counted in one closing line.
  size_t maxProblems = 1000;
};

// Every problem found, one message each ("page 7 position 33: ..."); empty when the file
// is sound.
std::vector<std::string> CheckStoreImage(const PageImage& image,
                                         const CheckLimits& limits = {});

}  // namespace cv
