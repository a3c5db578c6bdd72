// Inserting tokens: page splits, root growth, separator posting and removal, byte removal
// and page freeing. Every byte movement tells the cursor registry.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/store_tree.h"

namespace cv {

namespace {
int Used(const PageRef& p) { return p.word(hdr::Used); }
int First(const PageRef& p) { return p.word(hdr::First); }
}  // namespace

PageRef StoreTree::Alloc(uint16_t& n) {
  pageCount_ = 0;  // the allocation may add a page at the end
  return cache_.AllocPage(file_, n, compress_);
}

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
  // A free list that names a page of the tree gives back the page being split.
  if (m == x) Damaged();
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
  // opening before the group's (00) entry, a kGroupEndSeparator entry before the group's end),
  // the new page could not be named apart from it: the insertion goes to the new page first.
  if (moved > 0 && pos > Page(x).word(hdr::First) &&
      SeparatorOf(x).comps == SeparatorOf(m).comps)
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
  // After the splits the token stands alone after the context header of its place. The
  // groups open there have their openings on the page before pos, so when the token fits
  // on the page as it is, it fits after that header too: only a full page needs the count.
  if (kTokenArea - Used(Page(page)) < size && ContextHeaderSize(page, pos) + size > kTokenArea)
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

StoreTree::Placed StoreTree::InsertPath(uint16_t page, int pos, const KeyPath& key, size_t from,
                                        std::string_view value) {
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
    if (First(xp) > Used(xp)) return;               // no own token to name it by
    level = xp.word(hdr::Level) + 1;
  }
  if (level > RootLevel()) Damaged();
  // The name of a page that starts with the opening of (k) is (k)(00), the path of the key
  // (k)(0). It cannot stand beside a group (k)(0) of the level above, which the pages that
  // start inside the group (k)(0) need. Each round clears one such meeting by naming one of
  // the pages by the token after its first (a group nested one deeper, or a later key), so
  // the rounds are bounded by the nesting of the names (up to 127 open groups on each side).
  constexpr int kMaxRounds = 2 * 127 + 2;
  for (int round = 0;; ++round) {
    if (round > kMaxRounds) {
      Error();
      return;
    }
    const KeyPath sep = SeparatorOf(x);
    SearchResult r = Descend(sep, level);
    if (r.level != level) Damaged();
    if (r.found && r.tok.isOpen()) {
      // x's name is the path of a group of the level above.
      if (!RenameByNextToken(x)) Error();
      return;
    }
    if (r.underEntry) {
      // An entry on the way names another page by a path that x's name needs as a group.
      if (!RenameBlockingPage(r.tok)) {
        Error();
        return;
      }
      continue;
    }
    if (r.found) {
      if (FoldTwin(x, r.tok)) return;
      RemoveBytes(r.tok.page, r.tok.start, r.tok.end, true, true);
      r = Descend(sep, level);
      if (r.found || r.level != level) Damaged();
    }
    std::string value(2, '\0');
    value[0] = static_cast<char>(x & 0xFF);
    value[1] = static_cast<char>(x >> 8);
    InsertPath(r.tok.page, r.tok.start, sep, r.matched, value);
    return;
  }
}

bool StoreTree::RenameBlockingPage(const Tok& name) {
  const uint16_t z = ChildOf(name);
  bool olderEndName;
  {
    PageRef zp = Page(z);
    if (z == 1 || zp.word(hdr::Prev) == 0 || First(zp) > Used(zp)) Damaged();
    Token t;
    if (!DecodeToken(zp.data(), First(zp), Used(zp), t)) Damaged();
    olderEndName = t.kind == TokenKind::GroupEnd && name.Key() == kOldGroupEndSeparator;
  }
  RemoveBytes(name.page, name.start, name.end, true, true);
  // An older (FF FF) name of a group end is posted again in the long form, which sorts
  // after every key of the group.
  if (olderEndName) {
    PostSeparator(z);
    return true;
  }
  return RenameByNextToken(z);
}

bool StoreTree::RenameByNextToken(uint16_t x) {
  int size;
  {
    PageRef xp = Page(x);
    Token t;
    if (!DecodeToken(xp.data(), First(xp), Used(xp), t)) Damaged();
    size = t.end - t.start;
  }
  if (!MakeRoomBefore(x, size) || !MoveFirstTokenBack(x)) return false;
  uint16_t prev;
  bool empty;
  {
    PageRef xp = Page(x);
    prev = xp.word(hdr::Prev);
    empty = First(xp) > Used(xp);
  }
  if (!empty) {
    PostSeparator(x);
    return true;
  }
  // x held only that token: its cursors stand at the end of the page before, where an
  // insertion at x's place goes.
  {
    PageRef pp = Page(prev);
    cursors_.PageGone(&file_, x, prev, Used(pp) + 1);
  }
  cache_.FreePage(file_, x);
  return true;
}

bool StoreTree::MakeRoomBefore(uint16_t x, int size) {
  uint16_t w;
  {
    PageRef xp = Page(x);
    w = xp.word(hdr::Prev);
  }
  if (w == 0 || w == 1) return false;
  int best = 0;
  {
    PageRef wp = Page(w);
    const int first = First(wp);
    const int used = Used(wp);
    if (kTokenArea - used >= size) return true;
    // Split w where its halves come closest to equal, at a token other than a group opening
    // (a page that starts with one could meet the same trouble), so that the later half
    // keeps room for the token. Not right after a group opening (k) that starts w: the half
    // named (k)(00) could not be told apart from one that starts with the entry (k)(0).
    std::vector<int> open;  // sizes of the opening tokens of the groups open at pos
    Token t;
    for (int pos = 1; pos < first; pos = t.end) {
      if (!DecodeToken(wp.data(), pos, first - 1, t)) Damaged();
      open.push_back(t.end - t.start);
    }
    int header = first - 1;
    int bestGap = kTokenArea;
    bool afterFirstOpening = false;
    for (int pos = first; pos <= used; pos = t.end) {
      if (!DecodeToken(wp.data(), pos, used, t)) Damaged();
      const int moved = used - pos + 1;
      const int gap = std::abs((pos - first) - moved);
      const bool twin =
          afterFirstOpening && t.isEntry() && t.Key(wp.data()) == std::string(1, '\0');
      if (pos > first && !twin && t.kind != TokenKind::GroupOpen &&
          header + moved + size <= kTokenArea && gap < bestGap) {
        best = pos;
        bestGap = gap;
      }
      afterFirstOpening = pos == first && t.kind == TokenKind::GroupOpen;
      if (t.kind == TokenKind::GroupOpen) {
        open.push_back(t.end - t.start);
        header += open.back();
      } else if (t.kind == TokenKind::GroupEnd) {
        if (open.empty()) Damaged();
        header -= open.back();
        open.pop_back();
      }
    }
  }
  if (best == 0) return false;
  const Split s = SplitPage(w, best);
  // A split that leaves the insertion to the new page has not named it yet.
  if (s.page != w) PostSeparator(s.page);
  uint16_t before;
  {
    PageRef xp = Page(x);
    before = xp.word(hdr::Prev);
  }
  PageRef bp = Page(before);
  return kTokenArea - Used(bp) >= size;
}

bool StoreTree::MoveFirstTokenBack(uint16_t b) {
  PageRef bp = Page(b);
  const uint16_t a = bp.word(hdr::Prev);
  if (b == 1 || a == 0) return false;
  PageRef ap = Page(a);
  if (ap.word(hdr::Level) != bp.word(hdr::Level) || ap.word(hdr::Next) != b) return false;
  const int bFirst = First(bp);
  const int bUsed = Used(bp);
  const int aUsed = Used(ap);
  Token t;
  if (!DecodeToken(bp.data(), bFirst, bUsed, t)) Damaged();
  const int size = t.end - bFirst;
  if (aUsed + size > kTokenArea) return false;
  std::memcpy(&PosByte(ap.data(), aUsed + 1), &PosByte(bp.data(), bFirst),
              static_cast<size_t>(size));
  ap.setWord(hdr::Used, static_cast<uint16_t>(aUsed + size));
  int rest;  // where the tokens after t stand on b afterwards
  if (t.kind == TokenKind::GroupOpen) {
    // The group is open at the end of a now: its opening joins b's context header, whose
    // bytes are already in place.
    rest = t.end;
    bp.setWord(hdr::First, static_cast<uint16_t>(rest));
  } else {
    // An entry leaves b; a group end leaves it together with the opening of its group in
    // b's context header (the last one there, right before it).
    rest = bFirst;
    if (t.kind == TokenKind::GroupEnd) {
      int last = 0;
      Token h;
      for (int pos = 1; pos < bFirst; pos = h.end) {
        if (!DecodeToken(bp.data(), pos, bFirst - 1, h) || h.kind != TokenKind::GroupOpen)
          Damaged();
        last = pos;
      }
      if (last == 0) Damaged();
      rest = last;
    }
    uint8_t* bd = bp.data();
    if (bUsed >= t.end)
      std::memmove(&PosByte(bd, rest), &PosByte(bd, t.end),
                   static_cast<size_t>(bUsed - t.end + 1));
    bp.setWord(hdr::Used, static_cast<uint16_t>(bUsed - (t.end - rest)));
    bp.setWord(hdr::First, static_cast<uint16_t>(rest));
  }
  // Cursors on the moved token go with it; those after it stay on b.
  cursors_.Moved(&file_, b, bFirst, a, aUsed + 1);
  cursors_.Moved(&file_, a, aUsed + 1 + size, b, t.kind == TokenKind::GroupOpen ? t.end : rest);
  return true;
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
    PageRef bp = Page(b);
    Token t;
    if (!DecodeToken(bp.data(), First(bp), Used(bp), t)) Damaged();
    if (t.end > Used(bp) || t.kind == TokenKind::GroupOpen) return false;
  }
  if (!MoveFirstTokenBack(b)) return false;
  if (z == b) {  // the name stays with a, whose first token it names
    PageRef ep = cache_.GetPage(file_, entry.page);
    SetWord(ep.data(), 9 + entry.valuePos, a);
    ep.MarkDirty();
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

void StoreTree::RemoveBytes(uint16_t page, int start, int end, bool sepMaintenance, bool post) {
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
