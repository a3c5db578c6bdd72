// Keys, cursor maintenance, token reading and the search from the root.
#include "store/store_tree.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "store/page_directory.h"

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
uint16_t StoreTree::PageCount() {
  if (pageCount_ == 0) pageCount_ = Page(1).word(hdr::Next);
  return pageCount_;
}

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

PageRef StoreTree::NeighbourOfLevel(uint16_t& page, const PageRef& p, bool forward) {
  const int there = forward ? hdr::Next : hdr::Prev;
  const int back = forward ? hdr::Prev : hdr::Next;
  const uint16_t n = page == 1 ? 0 : p.word(there);
  if (n == 0) Damaged();
  PageRef np = Page(n);
  if (np.word(hdr::Level) != p.word(hdr::Level) || np.word(back) != page) Damaged();
  page = n;
  return np;
}

Tok StoreTree::Read(uint16_t page, int pos) {
  PageRef p = Page(page);
  int hops = 0;
  while (pos > p.word(hdr::Used)) {
    if (++hops > static_cast<int>(kMaxBlocks)) Damaged();
    p = NeighbourOfLevel(page, p, true);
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

Tok StoreTree::SkipGroup(const Tok& open, uint16_t* lastChild, Tok* lastMember) {
  if (lastMember) *lastMember = Tok{};
  uint16_t page = open.page;
  int pos = open.end;
  PageRef p = Page(page);
  const uint16_t level = p.word(hdr::Level);
  const bool index = level > 0;
  const int hopLimit = PageCount();
  int depth = 1;
  for (int hops = 0;; ++hops) {
    const uint8_t* d = p.data();
    const int used = p.word(hdr::Used);
    for (Token t; pos <= used; pos = t.end) {
      if (!DecodeToken(d, pos, used, t)) Damaged();
      if (lastMember && depth == 1 && t.kind != TokenKind::GroupEnd &&
          !(t.isEntry() && t.keyLen == 0))
        FillTok(d, t, page, *lastMember);
      if (t.kind == TokenKind::GroupOpen) {
        ++depth;
      } else if (t.kind == TokenKind::GroupEnd) {
        if (--depth > 0) continue;
        Tok end;
        FillTok(d, t, page, end);
        return end;
      } else if (index && lastChild) {
        if (t.valueLen < 2) Damaged();
        *lastChild = GetWord(d, 9 + t.valuePos);
        if (*lastChild == 0) Damaged();
      }
    }
    // On to the next page of the level, past its context header.
    if (hops > hopLimit) Damaged();
    p = NeighbourOfLevel(page, p, true);
    pos = p.word(hdr::First);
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

namespace {

// The tokens of one level, read in place on the pinned page and crossing into the next page
// of the level (past its context header) where a page ends. The scan only reads: the page
// it holds does not change while it holds it.
class LevelScan {
 public:
  // The scan starts at (page, pos) of the page `level`, which it checks.
  LevelScan(StoreTree& tree, uint16_t page, int pos, int level) : tree_(tree) {
    Enter(page, pos);
    if (p_.word(hdr::Level) != level) tree_.Damaged();
  }

  const Token& tok() const { return t_; }
  uint16_t page() const { return page_; }
  const uint8_t* key() const {
    return t_.kind == TokenKind::ShortEntry ? &t_.shortKey : p_.data() + 9 + t_.keyPos;
  }
  // Index pages: the child page the current entry names.
  uint16_t Child() const {
    if (!t_.isEntry() || t_.valueLen < 2) tree_.Damaged();
    const uint16_t child = GetWord(p_.data(), 9 + t_.valuePos);
    if (child == 0) tree_.Damaged();
    return child;
  }
  Tok Current() const {
    Tok out;
    FillTok(p_.data(), t_, page_, out);
    return out;
  }
  void Next() { Enter(page_, t_.end); }
  // The current token opens a group: when its end lies on this page, the scan goes on
  // after it (true), and on an index level `lastChild` receives the child of the last entry
  // passed inside, if any. False, nothing changed, when the group runs past this page.
  bool SkipGroupOnPage(uint16_t* lastChild) {
    const uint8_t* d = p_.data();
    const int used = p_.word(hdr::Used);
    uint16_t child = 0;
    int depth = 1;
    for (int pos = t_.end; pos <= used;) {
      Token t;
      if (!DecodeToken(d, pos, used, t)) tree_.Damaged();
      pos = t.end;
      if (t.kind == TokenKind::GroupOpen) {
        ++depth;
      } else if (t.kind == TokenKind::GroupEnd) {
        if (--depth > 0) continue;
        if (lastChild && child != 0) *lastChild = child;
        Enter(page_, pos);
        return true;
      } else if (lastChild) {
        if (t.valueLen < 2) tree_.Damaged();
        child = GetWord(d, 9 + t.valuePos);
        if (child == 0) tree_.Damaged();
      }
    }
    return false;
  }
  // A search from the root starts on this page (directories are made for the pages searches
  // keep coming back to while they are cached).
  void CountSearch() { ++p_.buffer()->searches; }
  // On a clean index page, with the current token a member of a group whose key is below
  // `comp`: moves on to the first member of that group on this page whose key is not below
  // it, or to the last member when all are (what comes after that one, the scan reads
  // token by token); `lastChild` receives the child of the last entry passed. The scan
  // one member at a time would stop at the same token. Nothing moves without a directory.
  void JumpAmongMembers(const uint8_t* comp, int compLen, uint16_t* lastChild) {
    if (!dirLooked_) {
      dir_ = DirectoryOf(p_);
      dirLooked_ = true;
    }
    const PageDirectory* dir = dir_;
    if (!dir) return;
    const int at = dir->TokenAt(t_.start);
    if (at < 0) return;
    const int g = dir->groupOf[static_cast<size_t>(at)];
    const int begin =
        dir->firstMember[static_cast<size_t>(g)] + dir->rank[static_cast<size_t>(at)];
    const int end = dir->firstMember[static_cast<size_t>(g) + 1];
    if (begin >= end || dir->member[static_cast<size_t>(begin)] != at) return;
    const uint8_t* d = p_.data();
    const int used = p_.word(hdr::Used);
    Token k;
    int lo = begin + 1, hi = end;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      const int tok = dir->member[static_cast<size_t>(mid)];
      if (!DecodeToken(d, dir->start[static_cast<size_t>(tok)], used, k)) return;
      const uint8_t* key = k.kind == TokenKind::ShortEntry ? &k.shortKey : d + 9 + k.keyPos;
      if (CompareBytes(key, k.keyLen, comp, compLen) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    const int target = lo < end ? lo : end - 1;
    if (target <= begin) return;
    const int tok = dir->member[static_cast<size_t>(target)];
    const int entry = dir->lastEntry[static_cast<size_t>(tok)];
    if (lastChild && entry >= at) {
      if (!DecodeToken(d, dir->start[static_cast<size_t>(entry)], used, k) || !k.isEntry() ||
          k.valueLen < 2)
        tree_.Damaged();
      const uint16_t child = GetWord(d, 9 + k.valuePos);
      if (child == 0) tree_.Damaged();
      *lastChild = child;
    }
    Enter(page_, dir->start[static_cast<size_t>(tok)]);
  }
  // The token at (page, pos), or the first own token of a later page when pos lies past
  // the end of this one.
  void Enter(uint16_t page, int pos) {
    if (!p_ || page != page_) {
      p_ = tree_.Page(page);
      dirLooked_ = false;
      page_ = page;
    }
    for (int hops = 0; pos > p_.word(hdr::Used); ++hops) {
      if (hops > static_cast<int>(kMaxBlocks)) tree_.Damaged();
      p_ = tree_.NeighbourOfLevel(page_, p_, true);
      dirLooked_ = false;
      pos = p_.word(hdr::First);
    }
    if (!DecodeToken(p_.data(), pos, p_.word(hdr::Used), t_)) tree_.Damaged();
  }

 private:
  StoreTree& tree_;
  PageRef p_;
  uint16_t page_ = 0;
  Token t_;
  // The page's directory, looked up once per page.
  const PageDirectory* dir_ = nullptr;
  bool dirLooked_ = false;
};

}  // namespace

SearchResult StoreTree::Descend(const KeyPath& key, int targetLevel) {
  if (key.comps.empty()) Misuse("search for an empty path");
  uint16_t page = 1;
  int level = RootLevel();
  const long limit = static_cast<long>(PageCount()) * kTokenArea + kTokenArea;
  const bool directories = cache_.directories();
  for (int depth = 0;; ++depth) {
    if (depth > 64) Damaged();
    SearchResult r;
    r.level = level;
    const bool index = level > 0;
    uint16_t lastChild = 0;
    const uint16_t startPage = page;
    size_t i = 0;
    LevelScan s(*this, page, 1, level);
    if (index && directories) s.CountSearch();
    long steps = 0;
    for (;;) {
      const uint8_t* comp = reinterpret_cast<const uint8_t*>(key.comps[i].data());
      const int compLen = static_cast<int>(key.comps[i].size());
      bool found = false;
      for (;;) {
        if (++steps > limit) Damaged();
        const Token& t = s.tok();
        if (t.kind == TokenKind::GroupEnd) break;
        const int cmp = CompareBytes(s.key(), t.keyLen, comp, compLen);
        if (cmp > 0) break;
        if (cmp == 0) {
          found = true;
          break;
        }
        if (index && directories) {
          const int before = t.start;
          const uint16_t onPage = s.page();
          s.JumpAmongMembers(comp, compLen, &lastChild);
          if (s.tok().start != before || s.page() != onPage) continue;
        }
        if (t.kind == TokenKind::GroupOpen) {
          if (s.SkipGroupOnPage(index ? &lastChild : nullptr)) continue;
          Tok open;
          open.page = s.page();
          open.end = t.end;
          const Tok end = SkipGroup(open, index ? &lastChild : nullptr);
          s.Enter(end.page, end.end);
        } else {
          if (index) lastChild = s.Child();
          s.Next();
        }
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
      if (s.tok().kind == TokenKind::GroupOpen) {
        ++i;
        s.Next();
        continue;
      }
      r.underEntry = true;
      r.matched = i + 1;
      if (index) lastChild = s.Child();
      break;
    }
    r.tok = s.Current();
    const Tok& t = r.tok;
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
    const bool done =
        level == 0 || level == targetLevel || (targetLevel == kAnyLevel && r.found);
    if (done) return r;
    if (child == 0) Damaged();
    page = child;  // its level is checked when the scan starts there
    --level;
  }
}

std::vector<std::string> StoreTree::OpenGroupsAt(uint16_t page, int pos) {
  PageRef p = Page(page);
  const int used = p.word(hdr::Used);
  // The openings of the groups open so far, by their key's place and length; the keys are
  // copied once the scan is done.
  struct Opening {
    int keyPos, keyLen;
  };
  std::array<Opening, 127> open;
  size_t depth = 0;
  Token t;
  for (int at = 1; at < pos && at <= used; at = t.end) {
    if (!DecodeToken(p.data(), at, used, t)) Damaged();
    if (t.kind == TokenKind::GroupOpen) {
      if (depth >= open.size()) Damaged();
      open[depth++] = {t.keyPos, t.keyLen};
    } else if (t.kind == TokenKind::GroupEnd) {
      if (depth == 0) Damaged();
      --depth;
    }
  }
  std::vector<std::string> groups;
  groups.reserve(depth);
  for (size_t i = 0; i < depth; ++i)
    groups.emplace_back(reinterpret_cast<const char*>(p.data() + 9 + open[i].keyPos),
                        static_cast<size_t>(open[i].keyLen));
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
