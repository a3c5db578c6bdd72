/*
 * Starts a walk at a slot's cursor and carries it along the pages of one level. Load pins and
 * checks a page before its tokens are decoded, and the decoders in the header call NextPage once
 * pos_ passes used_.
 */
#include "store/group_scan.h"

#include <cstdlib>

#include "store/page_format.h"

namespace cv {

namespace {

BlockFile& OpenFileOf(Store& store, int slot) {
  BlockFile* file = store.FileOf(slot);
  if (file == nullptr) {
    store.cache().FlushPages();
    store.events().InternalError("GroupScan on a closed slot");
  }
  return *file;
}

}  // namespace

GroupScan::GroupScan(Store& store, int slot) : store_(store), file_(OpenFileOf(store, slot)) {
  {
    // Page 1's Next word serves as the bound on pages crossed, not as a link, so NextPage gives
    // page 1 no successor.
    PageRef root = store_.cache().GetPage(file_, 1);
    pagesLeft_ = root.word(hdr::Next);
  }
  const Cursor at = store_.CursorOf(slot);
  Load(at.page);
  level_ = page_.word(hdr::Level);
  pos_ = at.start;
}

void GroupScan::Damaged() {
  page_ = PageRef();
  store_.cache().FlushPages();
  store_.events().FileDamaged();
  std::abort();  // the report does not return
}

void GroupScan::Load(uint16_t n) {
  if (n == 0) Damaged();
  page_ = PageRef();
  page_ = store_.cache().GetPage(file_, n);
  const uint16_t first = page_.word(hdr::First);
  const uint16_t used = page_.word(hdr::Used);
  const uint16_t level = page_.word(hdr::Level);
  // First may be Used + 1: such a page has no tokens of its own, and the loop in NextPage passes
  // over it.
  if (used > kTokenArea || first < 1 || first > used + 1 || level > 63 ||
      (n == 1 && (first != 1 || level < 1)))
    Damaged();
  pageNumber_ = n;
  data_ = page_.data();
  used_ = used;
}

void GroupScan::NextPage() {
  while (pos_ > used_) {
    const uint16_t next = pageNumber_ == 1 ? 0 : page_.word(hdr::Next);
    if (next == 0 || pagesLeft_-- == 0) Damaged();
    const uint16_t from = pageNumber_;
    Load(next);
    // A chain that turns back into itself is damage: the next page links back.
    if (page_.word(hdr::Level) != level_ || page_.word(hdr::Prev) != from) Damaged();
    pos_ = page_.word(hdr::First);
  }
}

void GroupScan::SkipGroup() {
  // After a top-level Open depth_ is 1, so target is 0 and the matching End, which brings depth_
  // back to 0, stops the loop.
  const int target = depth_ - 1;
  ScanToken t;
  while (depth_ > target && Next(t)) {
  }
}

}  // namespace cv
