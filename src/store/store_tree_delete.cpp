// Deleting a key on every level where it stands, from the highest down to the leaves.
//
// On the highest level where the key is found it lies within one page. On every level
// below, the key's range may run from a page A over whole pages to a page F whose context
// header re-opens it; the separators of those pages all begin with the key, so they went
// away with the key on the level above. So: cut the rest of A, free the pages between,
// cut F from the re-opening in its header to the group's end, and post F's new separator.
//
// A page's name can have the path of a key without standing for it: a page that starts with
// the opening of (k) is named (k)(00), the path of the key (k)(0); one that starts with a
// group end may carry the older name (k)(FF FF). Such a name is left standing on every level.
#include "store/store_tree.h"

namespace cv {

bool StoreTree::StandsForKey(const Tok& t, int level) {
  Tok cur = t;
  for (int l = level; l > 0; --l) {
    if (!cur.isEntry()) return true;  // a group of the level: the key's own group
    // An entry of an index level names the page below whose first own token has its path:
    // the key itself only when that token is an entry too.
    const uint16_t child = ChildOf(cur);
    int first;
    {
      PageRef cp = Page(child);
      if (cp.word(hdr::Level) != l - 1 || cp.word(hdr::First) > cp.word(hdr::Used)) Damaged();
      first = cp.word(hdr::First);
    }
    cur = Read(child, first);
    if (!cur.isEntry()) return false;
  }
  return true;
}

void StoreTree::DeleteKey(const KeyPath& key, const SearchResult& first) {
  if (StandsForKey(first.tok, first.level)) DeleteOccurrence(first.tok, first.level);
  for (int level = first.level - 1; level >= 0; --level) {
    SearchResult r = Descend(key, level);
    if (r.level != level) Damaged();
    if (!r.found || !StandsForKey(r.tok, level)) continue;
    DeleteOccurrence(r.tok, level);
  }
}

void StoreTree::DeleteOccurrence(const Tok& tok, int level) {
  const uint16_t a = tok.page;
  const int s = tok.start;
  {
    PageRef ap = Page(a);
    if (ap.word(hdr::Level) != level) Damaged();
    if (s < ap.word(hdr::First)) {
      Error();  // found only in a context header: the index does not fit the pages
      return;
    }
  }
  if (!tok.isOpen()) {
    RemoveBytes(a, s, tok.end, false, true);
    return;
  }
  const Tok end = SkipGroup(tok);
  if (end.page == a) {
    RemoveBytes(a, s, end.end, false, true);
    return;
  }
  // The group runs over pages.
  const size_t depth = OpenGroupsAt(a, s).size();
  std::vector<uint16_t> between;
  {
    uint16_t p = Page(a).word(hdr::Next);
    const uint16_t count = PageCount();
    while (p != end.page) {
      if (p == 0 || between.size() > count) Damaged();
      between.push_back(p);
      p = Page(p).word(hdr::Next);
    }
  }
  // Where F's context header re-opens the group.
  int reopen = 0;
  {
    PageRef fp = Page(end.page);
    const int first = fp.word(hdr::First);
    Token t;
    int pos = 1;
    for (size_t i = 0; i <= depth; ++i) {
      if (pos >= first || !DecodeToken(fp.data(), pos, first - 1, t) ||
          t.kind != TokenKind::GroupOpen)
        Damaged();
      if (i == depth) reopen = pos;
      pos = t.end;
    }
    if (CompareBytes(fp.data() + 9 + t.keyPos, t.keyLen, tok.key, tok.keyLen) != 0) Damaged();
  }
  {
    PageRef ap = Page(a);
    const int used = ap.word(hdr::Used);
    ap = PageRef();
    RemoveBytes(a, s, used + 1, false, false);
  }
  for (uint16_t p : between) Free(p);
  RemoveBytes(end.page, reopen, end.end, false, true);
}

}  // namespace cv
