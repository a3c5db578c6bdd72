// Inserting tokens: page splits, root growth, separator posting and removal, byte removal
// and page freeing. Every byte movement tells the cursor registry.
#include <cstring>

#include "store/store_tree.h"

namespace cv {

namespace {
int Used(const PageRef& p) { return p.word(hdr::Used); }
int First(const PageRef& p) { return p.word(hdr::First); }
}  // namespace

PageRef StoreTree::Alloc(uint16_t& n) { return cache_.AllocPage(file_, n, compress_); }

void StoreTree::Free(uint16_t n) {
  {
    PageRef p = Page(n);
    const uint16_t next = p.word(hdr::Next);
    const uint16_t prev = p.word(hdr::Prev);
    if (next != 0) {
      PageRef np = Page(next);
      cursors_.PageGone(&file_, n, next, First(np));
    } else if (prev != 0) {
      PageRef pp = Page(prev);
      cursors_.PageGone(&file_, n, prev, Used(pp) + 1);
    }
  }
  cache_.FreePage(file_, n);
}

uint16_t StoreTree::GrowRoot() {
  uint16_t n = 0;
  PageRef np = Alloc(n);
  PageRef root = Page(1);
  std::memcpy(np.data(), root.data(), kPageSize);
  np.setWord(hdr::Prev, 0);
  np.setWord(hdr::Next, 0);
  np.MarkDirty();
  cursors_.Moved(&file_, 1, 1, n, 1);
  root.setWord(hdr::Level, static_cast<uint16_t>(root.word(hdr::Level) + 1));
  root.setWord(hdr::First, 1);
  root.setWord(hdr::Used, 5);
  uint8_t* d = root.data();
  PosByte(d, 1) = 0x00;
  PosByte(d, 2) = 0x02;
  PosByte(d, 3) = static_cast<uint8_t>(n & 0xFF);
  PosByte(d, 4) = static_cast<uint8_t>(n >> 8);
  PosByte(d, 5) = kGroupEnd;
  root.MarkDirty();
  return n;
}

StoreTree::Split StoreTree::SplitPage(uint16_t x, int pos) {
  TrackedCursor at(cursors_, &file_, x, static_cast<uint16_t>(pos));
  if (x == 1) GrowRoot();
  uint16_t m = 0;
  PageRef mp = Alloc(m);
  x = at.c.page;
  pos = at.c.start;
  PageRef xp = Page(x);
  const std::string header = ContextHeader(x, pos);
  const int used = Used(xp);
  const int moved = used - pos + 1;
  const int mUsed = static_cast<int>(header.size()) + moved;
  if (mUsed > kTokenArea) Damaged();
  const uint16_t next = xp.word(hdr::Next);
  uint8_t* md = mp.data();
  SetWord(md, hdr::Level, xp.word(hdr::Level));
  SetWord(md, hdr::Prev, x);
  SetWord(md, hdr::Next, next);
  SetWord(md, hdr::First, static_cast<uint16_t>(header.size() + 1));
  SetWord(md, hdr::Used, static_cast<uint16_t>(mUsed));
  if (!header.empty()) std::memcpy(&PosByte(md, 1), header.data(), header.size());
  if (moved > 0)
    std::memcpy(&PosByte(md, static_cast<int>(header.size()) + 1), &PosByte(xp.data(), pos),
                static_cast<size_t>(moved));
  mp.MarkDirty();
  if (next != 0) Page(next).setWord(hdr::Prev, m);
  xp.setWord(hdr::Next, m);
  xp.setWord(hdr::Used, static_cast<uint16_t>(pos - 1));
  cursors_.Moved(&file_, x, pos, m, static_cast<int>(header.size()) + 1);
  if (Used(xp) > mUsed) return {m, static_cast<int>(header.size()) + 1};
  xp = PageRef();
  mp = PageRef();
  // When the old page holds a single token whose separator is the new page's too (a group
  // opening before the group's (00) entry, a kGroupEndSeparator entry before the group's end), the
  // new page could not be named apart from it: the insertion goes to the new page first.
  if (moved > 0 && pos > Page(x).word(hdr::First) && SeparatorOf(x).comps == SeparatorOf(m).comps)
    return {m, static_cast<int>(header.size()) + 1};
  // The old page is the smaller half: the new page's separator goes up now and the
  // insertion continues at the end of the old page.
  TrackedCursor endOfX(cursors_, &file_, x, static_cast<uint16_t>(pos));
  PostSeparator(m);
  return {endOfX.c.page, endOfX.c.start};
}

StoreTree::Placed StoreTree::InsertToken(uint16_t page, int pos, const std::string& bytes) {
  const int size = static_cast<int>(bytes.size());
  {
    PageRef p = Page(page);
    if (pos < First(p) || pos > Used(p) + 1) Damaged();
    if (pos == First(p)) {
      // The token would be the page's first own token: the same groups are open at the end
      // of the previous page of the level, so it goes there.
      const uint16_t prev = page == 1 ? 0 : p.word(hdr::Prev);
      if (prev == 0) Damaged();
      PageRef pp = Page(prev);
      if (pp.word(hdr::Level) != p.word(hdr::Level)) Damaged();
      page = prev;
      pos = Used(pp) + 1;
    }
  }
  if (ContextHeaderSize(page, pos) + size > kTokenArea)
    Misuse("a key and its value do not fit into a page");
  TrackedCursor at(cursors_, &file_, page, static_cast<uint16_t>(pos));
  for (int splits = 0;; ++splits) {
    PageRef p = Page(at.c.page);
    if (kTokenArea - Used(p) >= size) break;
    if (splits >= 4) Misuse("a token does not fit after splitting");
    p = PageRef();
    Split s = SplitPage(at.c.page, at.c.start);
    at.c.Gap(s.page, static_cast<uint16_t>(s.pos));
  }
  page = at.c.page;
  pos = at.c.start;
  PageRef p = Page(page);
  uint8_t* d = p.data();
  const int used = Used(p);
  if (used >= pos) std::memmove(&PosByte(d, pos + size), &PosByte(d, pos), used - pos + 1);
  std::memcpy(&PosByte(d, pos), bytes.data(), bytes.size());
  p.setWord(hdr::Used, static_cast<uint16_t>(used + size));
  cursors_.Inserted(&file_, page, pos, size);
  if (pos != First(p)) return {page, pos};
  // Written as the page's first own token (after a split): its separator goes up.
  TrackedCursor written(cursors_, &file_, page, static_cast<uint16_t>(pos));
  written.c.end = static_cast<uint16_t>(pos + size);
  written.c.kind = CurKind::Entry;
  p = PageRef();
  PostSeparator(page);
  return {written.c.page, written.c.start};
}

StoreTree::Placed StoreTree::InsertPath(uint16_t page, int pos, const KeyPath& key,
                                        size_t from, std::string_view value) {
  Placed last{page, pos};
  const size_t n = key.comps.size();
  for (size_t i = from; i < n; ++i) {
    const std::string& comp = key.comps[i];
    const bool isLast = i + 1 == n;
    if (!isLast || key.groupMarker) {
      if (comp.empty()) Misuse("a group with an empty key");
      std::string tok = EncodeGroupOpen(comp);
      // A group made by a key ending in the empty component holds the empty-key empty
      // entry right after its opening. Both go in as one piece, so that no page boundary
      // ever falls between them (a page starting with that entry would be named before
      // the group's own opening).
      if (isLast) tok += '\x80';
      tok += static_cast<char>(kGroupEnd);
      Placed w = InsertToken(page, pos, tok);
      page = w.page;
      pos = w.pos + 1 + static_cast<int>(comp.size());
      if (isLast) last = w;
    } else {
      last = InsertToken(page, pos, EncodeEntry(comp, value));
    }
  }
  return last;
}

void StoreTree::PostSeparator(uint16_t x) {
  int level;
  {
    PageRef xp = Page(x);
    if (x == 1 || xp.word(hdr::Prev) == 0) return;  // the first page of a level
    if (First(xp) > Used(xp)) return;                 // no own token to name it by
    level = xp.word(hdr::Level) + 1;
  }
  if (level > RootLevel()) Damaged();
  const KeyPath sep = SeparatorOf(x);
  SearchResult r = Descend(sep, level);
  if (r.level != level) Damaged();
  if (r.found) {
    if (!r.tok.isEntry()) {
      Error();
      return;
    }
    if (FoldTwin(x, r.tok)) return;
    RemoveBytes(r.tok.page, r.tok.start, r.tok.end, true, true);
    r = Descend(sep, level);
    if (r.found || r.level != level) Damaged();
  }
  if (r.underEntry) {
    Error();
    return;
  }
  std::string value(2, '\0');
  value[0] = static_cast<char>(x & 0xFF);
  value[1] = static_cast<char>(x >> 8);
  InsertPath(r.tok.page, r.tok.start, sep, r.matched, value);
}

bool StoreTree::FoldTwin(uint16_t x, const Tok& entry) {
  const uint16_t z = ChildOf(entry);
  if (z == x) return false;
  uint16_t a, b;
  {
    PageRef xp = Page(x);
    if (xp.word(hdr::Next) == z) {
      a = x;
      b = z;
    } else if (xp.word(hdr::Prev) == z) {
      a = z;
      b = x;
    } else {
      return false;
    }
  }
  PageRef ap = Page(a);
  PageRef bp = Page(b);
  if (ap.word(hdr::Level) != bp.word(hdr::Level) || bp.word(hdr::Prev) != a) return false;
  const int bFirst = First(bp);
  const int own = Used(bp) - bFirst + 1;
  const int aUsed = Used(ap);
  if (own < 0) return false;
  if (aUsed + own > kTokenArea) {
    ap = PageRef();
    bp = PageRef();
    return ParTwins(a, b, entry, z);
  }
  // Two neighbours with one name: the later one's own tokens join the earlier page (its
  // context header is dropped: the earlier page ends inside the same groups).
  if (own > 0) std::memcpy(&PosByte(ap.data(), aUsed + 1), &PosByte(bp.data(), bFirst), own);
  ap.setWord(hdr::Used, static_cast<uint16_t>(aUsed + own));
  bp.setWord(hdr::Used, 0);
  cursors_.Moved(&file_, b, bFirst, a, aUsed + 1);
  cursors_.PageGone(&file_, b, a, aUsed + 1);
  if (z == b) {  // the name now stands for the page that kept the tokens
    PageRef ep = cache_.GetPage(file_, entry.page);
    SetWord(ep.data(), 9 + entry.valuePos, a);
    ep.MarkDirty();
  }
  ap = PageRef();
  bp = PageRef();
  cache_.FreePage(file_, b);
  return true;
}

bool StoreTree::ParTwins(uint16_t a, uint16_t b, const Tok& entry, uint16_t z) {
  {
    PageRef ap = Page(a);
    PageRef bp = Page(b);
    const int bFirst = First(bp);
    const int bUsed = Used(bp);
    const int aUsed = Used(ap);
    Token t;
    if (!DecodeToken(bp.data(), bFirst, bUsed, t)) Damaged();
    if (t.end > bUsed || t.kind == TokenKind::GroupOpen) return false;
    const int size = t.end - bFirst;
    if (aUsed + size > kTokenArea) return false;
    // A group end leaves b together with the opening of its group in b's context header
    // (the last one there, right before it).
    int cut = bFirst;
    if (t.kind == TokenKind::GroupEnd) {
      int last = 0;
      Token h;
      for (int pos = 1; pos < bFirst; pos = h.end) {
        if (!DecodeToken(bp.data(), pos, bFirst - 1, h) || h.kind != TokenKind::GroupOpen)
          Damaged();
        last = pos;
      }
      if (last == 0) Damaged();
      cut = last;
    }
    std::memcpy(&PosByte(ap.data(), aUsed + 1), &PosByte(bp.data(), bFirst),
                static_cast<size_t>(size));
    ap.setWord(hdr::Used, static_cast<uint16_t>(aUsed + size));
    uint8_t* bd = bp.data();
    if (bUsed >= t.end)
      std::memmove(&PosByte(bd, cut), &PosByte(bd, t.end), static_cast<size_t>(bUsed - t.end + 1));
    bp.setWord(hdr::Used, static_cast<uint16_t>(bUsed - (t.end - cut)));
    bp.setWord(hdr::First, static_cast<uint16_t>(cut));
    // Cursors on the moved token go with it; those after it stay on b.
    cursors_.Moved(&file_, b, bFirst, a, aUsed + 1);
    cursors_.Moved(&file_, a, aUsed + 1 + size, b, cut);
    if (z == b) {  // the name stays with a, whose first token it names
      PageRef ep = cache_.GetPage(file_, entry.page);
      SetWord(ep.data(), 9 + entry.valuePos, a);
      ep.MarkDirty();
    }
  }
  // b now starts with a later token: it gets a name of its own.
  PostSeparator(b);
  return true;
}

void StoreTree::RemoveSeparator(uint16_t x) {
  int level;
  {
    PageRef xp = Page(x);
    if (x == 1 || xp.word(hdr::Prev) == 0) return;
    level = xp.word(hdr::Level) + 1;
  }
  RemoveSeparatorPath(x, level, SeparatorOf(x));
}

void StoreTree::RemoveSeparatorPath(uint16_t x, int level, const KeyPath& sep) {
  SearchResult r = Descend(LowestSeparatorForm(sep), level);
  if (r.level != level) Damaged();
  Tok t = r.tok;
  long steps = 0;
  const long limit = static_cast<long>(PageCount()) * kTokenArea + kTokenArea;
  for (;;) {
    if (++steps > limit) Damaged();
    if (t.isEntry() && ChildOf(t) == x) {
      RemoveBytes(t.page, t.start, t.end, true, true);
      return;
    }
    PageRef p = Page(t.page);
    if (t.end > Used(p) && (t.page == 1 || p.word(hdr::Next) == 0)) {
      p = PageRef();
      Error();  // the end of the level: the page is not named above
      return;
    }
    p = PageRef();
    t = Read(t.page, t.end);
  }
}

void StoreTree::RemoveBytes(uint16_t page, int start, int end, bool sepMaintenance,
                            bool post) {
  bool atFirst;
  {
    PageRef p = Page(page);
    if (start < 1 || end <= start || end > Used(p) + 1) Damaged();
    atFirst = start <= First(p);
    if (atFirst && sepMaintenance && page != 1 && p.word(hdr::Prev) != 0) {
      TrackedCursor range(cursors_, &file_, page, static_cast<uint16_t>(start));
      range.c.end = static_cast<uint16_t>(end);
      range.c.kind = CurKind::Entry;
      p = PageRef();
      RemoveSeparator(page);
      if (range.c.kind == CurKind::None) Damaged();  // the range itself went away
      page = range.c.page;
      start = range.c.start;
      end = range.c.end;
    }
  }
  PageRef p = Page(page);
  uint8_t* d = p.data();
  const int used = Used(p);
  if (used >= end) std::memmove(&PosByte(d, start), &PosByte(d, end), used - end + 1);
  const int removed = end - start;
  p.setWord(hdr::Used, static_cast<uint16_t>(used - removed));
  if (start < First(p)) p.setWord(hdr::First, static_cast<uint16_t>(start));
  cursors_.Removed(&file_, page, start, end);
  if (First(p) > Used(p)) {
    p = PageRef();
    if (page == 1) Damaged();
    Free(page);
    return;
  }
  if (atFirst && post) {
    p = PageRef();
    PostSeparator(page);
  }
}

}  // namespace cv
