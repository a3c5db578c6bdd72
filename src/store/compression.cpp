/*
 * Walks the leaf chain from page 2 along the Next links and pulls the following page's own tokens
 * into the current page when they fit. After a merge the walk stays where it is, so one page can
 * absorb several; otherwise it moves on.
 */
#include "store/compression.h"

#include <cstring>

namespace cv {

int CompressStoreFile(StoreTree& tree) {
  BlockFile& file = tree.file();
  int freed = 0;
  uint16_t current = 2;
  // Each round frees a page or moves one page on, so more rounds than this mean a chain that
  // loops.
  const long limit = static_cast<long>(tree.PageCount()) + 1;
  for (long steps = 0;; ++steps) {
    if (steps > limit) tree.Damaged();
    PageRef cp = tree.Page(current);
    if (cp.word(hdr::Level) != 0) tree.Damaged();
    const uint16_t next = cp.word(hdr::Next);
    if (next == 0) break;
    PageRef np = tree.Page(next);
    if (np.word(hdr::Level) != 0 || np.word(hdr::Prev) != current) tree.Damaged();
    const int nFirst = np.word(hdr::First);
    const int own = np.word(hdr::Used) - nFirst + 1;
    const int used = cp.word(hdr::Used);
    if (own > kTokenArea - used) {
      current = next;
      continue;
    }
    // The next page's context header is dropped: this page ends inside the same groups.
    np = PageRef();
    cp = PageRef();
    // Taken before the merge, because it is still needed once the page has been freed.
    const KeyPath sep = tree.SeparatorOf(next);
    cp = tree.Page(current);
    np = tree.Page(next);
    if (own > 0)
      std::memcpy(&PosByte(cp.data(), used + 1), &PosByte(np.data(), nFirst),
                  static_cast<size_t>(own));
    cp.setWord(hdr::Used, static_cast<uint16_t>(used + own));
    np.setWord(hdr::Used, 0);
    // A token at nFirst + k lands at used + 1 + k: with used 100 and nFirst 11, position 15
    // becomes 105.
    tree.cursors().Moved(&file, next, nFirst, current, used + 1);
    tree.cursors().PageGone(&file, next, current, used + 1);
    np = PageRef();
    cp = PageRef();
    // Freed before its separator goes, so that separator maintenance can reuse the page.
    tree.cache().FreePage(file, next);
    ++freed;
    tree.RemoveSeparatorPath(next, 1, sep);
  }
  return freed;
}

}  // namespace cv
