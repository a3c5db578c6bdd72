// Keys, cursor maintenance, token reading and the search from the root.
#include "store/store_tree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cv {

// ---- keys ----

bool ParseStoreKey(std::string_view key, KeyPath& out) {
  out = KeyPath{};
  if (key.empty()) {
    out.comps.emplace_back();
    return true;
  }
  size_t i = 0;
  while (i < key.size()) {
    const uint8_t len = static_cast<uint8_t>(key[i]);
    if (len == 0) {
      if (i + 1 != key.size() || out.comps.empty()) return false;
      out.groupMarker = true;
      return true;
    }
    if (len > 63 || i + 1 + len > key.size()) return false;
    out.comps.emplace_back(key.substr(i + 1, len));
    i += 1 + len;
  }
  return true;
}

std::string OneComponentKey(std::string_view component) { return MakeKey({component}); }

int CompareBytes(const uint8_t* a, int alen, const uint8_t* b, int blen) {
  const int n = std::min(alen, blen);
  if (n > 0) {
    int c = std::memcmp(a, b, static_cast<size_t>(n));
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

static int CompareTok(const Tok& t, const std::string& comp) {
  return CompareBytes(t.key, t.keyLen, reinterpret_cast<const uint8_t*>(comp.data()),
                      static_cast<int>(comp.size()));
}

// ---- cursors ----

void CursorRegistry::Remove(Cursor* c) {
  auto it = std::find(cursors_.rbegin(), cursors_.rend(), c);
  if (it != cursors_.rend()) cursors_.erase(std::next(it).base());
}

void CursorRegistry::Inserted(const BlockFile* f, uint16_t page, int pos, int size) {
  for (Cursor* c : cursors_)
    if (c->file == f && c->page == page && c->start >= pos) {
      c->start = static_cast<uint16_t>(c->start + size);
      c->end = static_cast<uint16_t>(c->end + size);
    }
}

void CursorRegistry::Removed(const BlockFile* f, uint16_t page, int start, int end) {
  const int n = end - start;
  for (Cursor* c : cursors_) {
    if (c->file != f || c->page != page) continue;
    if (c->start >= end) {
      c->start = static_cast<uint16_t>(c->start - n);
      c->end = static_cast<uint16_t>(c->end - n);
    } else if (c->start >= start) {
      c->Gap(page, static_cast<uint16_t>(start));
    }
  }
}

void CursorRegistry::Moved(const BlockFile* f, uint16_t oldPage, int from, uint16_t newPage,
                           int to) {
  for (Cursor* c : cursors_)
    if (c->file == f && c->page == oldPage && c->start >= from) {
      c->page = newPage;
      c->start = static_cast<uint16_t>(c->start - from + to);
      c->end = static_cast<uint16_t>(c->end - from + to);
    }
}

void CursorRegistry::PageGone(const BlockFile* f, uint16_t page, uint16_t newPage, int pos) {
  for (Cursor* c : cursors_)
    if (c->file == f && c->page == page) c->Gap(newPage, static_cast<uint16_t>(pos));
}

// ---- pages and tokens ----

void StoreTree::Damaged() {
  cache_.FlushPages();
  events_.FileDamaged();
  std::abort();  // the report does not return
}

void StoreTree::Misuse(const char* what) {
  cache_.FlushPages();
  events_.InternalError(what);
  std::abort();  // the report does not return
}

void StoreTree::Error() {
  cache_.FlushPages();
  events_.ErrorInFile();
}

PageRef StoreTree::Page(uint16_t n) {
  PageRef p = cache_.GetPage(file_, n);
  const uint16_t level = p.word(hdr::Level);
  const uint16_t first = p.word(hdr::First);
  const uint16_t used = p.word(hdr::Used);
  if (used > kTokenArea || first < 1 || first > used + 1 || level > 63 ||
      (n == 1 && (first != 1 || level < 1)))
    Damaged();
  return p;
}

int StoreTree::RootLevel() { return Page(1).word(hdr::Level); }
uint16_t StoreTree::PageCount() { return Page(1).word(hdr::Next); }

static void FillTok(const uint8_t* data, const Token& t, uint16_t page, Tok& out) {
  out.page = page;
  out.start = t.start;
  out.end = t.end;
  out.kind = t.kind;
  out.valuePos = t.valuePos;
  out.valueLen = t.valueLen;
  if (t.kind == TokenKind::ShortEntry) {
    out.keyLen = 1;
    out.key[0] = t.shortKey;
  } else {
    out.keyLen = t.keyLen;
    if (t.keyLen > 0) std::memcpy(out.key, data + 9 + t.keyPos, static_cast<size_t>(t.keyLen));
  }
}

Tok StoreTree::Read(uint16_t page, int pos) {
  PageRef p = Page(page);
  const uint16_t level = p.word(hdr::Level);
  int hops = 0;
  while (pos > p.word(hdr::Used)) {
    const uint16_t next = page == 1 ? 0 : p.word(hdr::Next);
    if (next == 0 || ++hops > static_cast<int>(kMaxBlocks)) Damaged();
    p = Page(next);
    if (p.word(hdr::Level) != level) Damaged();
    page = next;
    pos = p.word(hdr::First);
  }
  Token t;
  if (!DecodeToken(p.data(), pos, p.word(hdr::Used), t)) Damaged();
  Tok out;
  FillTok(p.data(), t, page, out);
  return out;
}

uint16_t StoreTree::ChildOf(const Tok& t) {
  if (!t.isEntry() || t.valueLen < 2) Damaged();
  PageRef p = cache_.GetPage(file_, t.page);
  const uint16_t child = GetWord(p.data(), 9 + t.valuePos);
  if (child == 0) Damaged();
  return child;
}

Tok StoreTree::SkipGroup(const Tok& open, uint16_t* lastChild) {
  PageRef p = Page(open.page);
  const bool index = p.word(hdr::Level) > 0;
  p = PageRef();
  int depth = 1;
  long steps = 0;
  const long limit = static_cast<long>(PageCount()) * kTokenArea + kTokenArea;
  Tok t = Read(open.page, open.end);
  for (;;) {
    if (++steps > limit) Damaged();
    if (t.isOpen()) {
      ++depth;
    } else if (t.isEnd()) {
      if (--depth == 0) return t;
    } else if (index && lastChild) {
      *lastChild = ChildOf(t);
    }
    t = Read(t.page, t.end);
  }
}

uint16_t StoreTree::LastChildOnPage(uint16_t page) {
  PageRef p = Page(page);
  const int used = p.word(hdr::Used);
  uint16_t child = 0;
  Token t;
  for (int pos = p.word(hdr::First); pos <= used; pos = t.end) {
    if (!DecodeToken(p.data(), pos, used, t)) Damaged();
    if (t.isEntry()) {
      if (t.valueLen < 2) Damaged();
      child = GetWord(p.data(), 9 + t.valuePos);
    }
  }
  return child;
}

SearchResult StoreTree::Descend(const KeyPath& key, int targetLevel) {
  if (key.comps.empty()) Misuse("search for an empty path");
  uint16_t page = 1;
  int level = RootLevel();
  for (int depth = 0;; ++depth) {
    if (depth > 64) Damaged();
    SearchResult r;
    r.level = level;
    const bool index = level > 0;
    uint16_t lastChild = 0;
    const uint16_t startPage = page;
    size_t i = 0;
    Tok t = Read(page, 1);
    long steps = 0;
    const long limit = static_cast<long>(PageCount()) * kTokenArea + kTokenArea;
    for (;;) {
      const std::string& comp = key.comps[i];
      bool found = false;
      for (;;) {
        if (++steps > limit) Damaged();
        if (t.isEnd()) break;
        const int cmp = CompareTok(t, comp);
        if (cmp > 0) break;
        if (cmp == 0) {
          found = true;
          break;
        }
        if (t.isOpen()) {
          t = SkipGroup(t, index ? &lastChild : nullptr);
        } else if (index) {
          lastChild = ChildOf(t);
        }
        t = Read(t.page, t.end);
      }
      if (!found) {
        r.matched = i;
        break;
      }
      if (i + 1 == key.comps.size()) {
        r.found = true;
        r.matched = i + 1;
        break;
      }
      if (t.isOpen()) {
        ++i;
        t = Read(t.page, t.end);
        continue;
      }
      r.underEntry = true;
      r.matched = i + 1;
      if (index) lastChild = ChildOf(t);
      break;
    }
    r.tok = t;
    // The child in effect before the stopping token.
    uint16_t child = lastChild;
    if (index && child == 0) {
      // The last child named on the pages before (an index page may hold only group
      // openings and ends).
      uint16_t prev = startPage == 1 ? 0 : Page(startPage).word(hdr::Prev);
      for (int hops = 0; prev != 0 && child == 0; ++hops) {
        if (hops > static_cast<int>(kMaxBlocks)) Damaged();
        child = LastChildOnPage(prev);
        if (child == 0) prev = Page(prev).word(hdr::Prev);
      }
      if (child == 0 && t.isEntry())
        child = ChildOf(t);  // the empty-key entry that starts the first page of a level
    }
    r.childBefore = child;
    const bool done = level == 0 || level == targetLevel ||
                      (targetLevel == kAnyLevel && r.found);
    if (done) return r;
    if (child == 0) Damaged();
    PageRef cp = Page(child);
    if (cp.word(hdr::Level) != level - 1) Damaged();
    page = child;
    --level;
  }
}

std::vector<std::string> StoreTree::OpenGroupsAt(uint16_t page, int pos) {
  PageRef p = Page(page);
  const int used = p.word(hdr::Used);
  std::vector<std::string> groups;
  Token t;
  for (int at = 1; at < pos && at <= used; at = t.end) {
    if (!DecodeToken(p.data(), at, used, t)) Damaged();
    if (t.kind == TokenKind::GroupOpen) {
      if (groups.size() >= 127) Damaged();
      groups.push_back(t.Key(p.data()));
    } else if (t.kind == TokenKind::GroupEnd) {
      if (groups.empty()) Damaged();
      groups.pop_back();
    }
  }
  return groups;
}

std::string StoreTree::ContextHeader(uint16_t page, int pos) {
  std::string out;
  for (const std::string& g : OpenGroupsAt(page, pos)) out += EncodeGroupOpen(g);
  return out;
}

int StoreTree::ContextHeaderSize(uint16_t page, int pos) {
  int n = 0;
  for (const std::string& g : OpenGroupsAt(page, pos)) n += 1 + static_cast<int>(g.size());
  return n;
}

KeyPath LowestSeparatorForm(const KeyPath& sep) {
  KeyPath low = sep;
  if (!low.comps.empty() && low.comps.back() == kGroupEndSeparator)
    low.comps.back() = kOldGroupEndSeparator;
  return low;
}

KeyPath StoreTree::SeparatorOf(uint16_t x) {
  PageRef p = Page(x);
  const int first = p.word(hdr::First);
  const int used = p.word(hdr::Used);
  KeyPath sep;
  sep.comps = OpenGroupsAt(x, first);
  Token t;
  if (!DecodeToken(p.data(), first, used, t)) Damaged();
  switch (t.kind) {
    case TokenKind::GroupEnd:
      sep.comps.push_back(kGroupEndSeparator);
      break;
    case TokenKind::GroupOpen:
      sep.comps.push_back(t.Key(p.data()));
      sep.comps.emplace_back(1, '\0');
      break;
    default:
      sep.comps.push_back(t.Key(p.data()));
      break;
  }
  return sep;
}

}  // namespace cv
