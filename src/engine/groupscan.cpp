/*
 * Turns the tokens of a chain of pages into Open, Entry and End items. The constructor takes the
 * starting page and position from the slot's cursor; Next decodes at pos_, has Load fetch the
 * following page when one runs out, and keeps the nesting count that SkipGroup relies on. A page
 * or token that fails a check goes to Damaged, which does not return.
 */
#include "engine/groupscan.h"

#include <cstdlib>

#include "engine/pageformat.h"

namespace cv {

namespace {

// Called from the initializer list, since file_ is a reference and has to be bound there.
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
    // The inner scope lets go of this reference to page 1 before Load takes a page of its own.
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
  // The old page is released before the next is fetched, so the walk holds one page at a time.
  page_ = PageRef();
  page_ = store_.cache().GetPage(file_, n);
  const uint16_t first = page_.word(hdr::First);
  const uint16_t used = page_.word(hdr::Used);
  const uint16_t level = page_.word(hdr::Level);
  // first may be used + 1, which is a page where no token begins; the loop in Next then moves on
  // to the page after it.
  if (used > kTokenArea || first < 1 || first > used + 1 || level > 63 ||
      (n == 1 && (first != 1 || level < 1)))
    Damaged();
  pageNumber_ = n;
  used_ = used;
}

bool GroupScan::Next(ScanToken& out) {
  if (ended_) return false;
  for (;;) {
    while (pos_ > used_) {
      // On page 1 this word is the page bound the constructor read, not a link.
      const uint16_t next = pageNumber_ == 1 ? 0 : page_.word(hdr::Next);
      // The bound ends a chain that loops: starting from 3, three links are followed and the
      // fourth is damage.
      if (next == 0 || pagesLeft_-- == 0) Damaged();
      Load(next);
      if (page_.word(hdr::Level) != level_) Damaged();
      pos_ = page_.word(hdr::First);
    }
    const uint8_t* p = page_.data();
    Token t;
    if (!DecodeToken(p, pos_, used_, t)) Damaged();
    pos_ = t.end;
    const auto bytes = [p](int at, int len) {
      return std::string_view(reinterpret_cast<const char*>(p + 9 + at),
                              static_cast<size_t>(len));
    };
    switch (t.kind) {
      case TokenKind::GroupEnd:
        if (depth_ == 0) {
          ended_ = true;
          return false;
        }
        out.kind = ScanKind::End;
        out.key = {};
        out.value = {};
        // An Open at depth 0 raises depth_ to 1, and its End lowers it first, so both report 0.
        out.depth = --depth_;
        return true;
      case TokenKind::GroupOpen:
        out.kind = ScanKind::Open;
        out.key = bytes(t.keyPos, t.keyLen);
        out.value = {};
        out.depth = depth_++;
        return true;
      case TokenKind::ShortEntry:
        // The key view needs a character to point at, so the member holds it; the next short entry
        // overwrites it.
        shortKey_ = static_cast<char>(t.shortKey);
        out.kind = ScanKind::Entry;
        out.key = std::string_view(&shortKey_, 1);
        out.value = bytes(t.valuePos, t.valueLen);
        out.depth = depth_;
        return true;
      case TokenKind::Entry:
      case TokenKind::EmptyEntry:
        if (t.keyLen == 0) continue;  // the empty-key entry after a group opening
        out.kind = ScanKind::Entry;
        out.key = bytes(t.keyPos, t.keyLen);
        out.value = t.kind == TokenKind::Entry ? bytes(t.valuePos, t.valueLen)
                                               : std::string_view();
        out.depth = depth_;
        return true;
    }
  }
}

void GroupScan::SkipGroup() {
  // After an Open of depth 0, depth_ is 1 and the target 0, so inner groups pass by and the
  // matching End is consumed too.
  const int target = depth_ - 1;
  ScanToken t;
  while (depth_ > target && Next(t)) {
  }
}

}  // namespace cv
