/*
 * Checks the image of a store file and returns a message for each problem found, up to a limit,
 * changing nothing. The check starts at the root on page 1 and goes down one level at a time: it
 * follows the level's chain of pages, scans their tokens as one stream, and compares the names
 * given by the level above with the separators worked out from the pages themselves. The table of
 * page owners ties the steps together: chains claim their pages first, the free list claims next,
 * and what is left unclaimed is reported last, so the order of these steps matters.
 */
#include "store/store_check.h"

#include <optional>

#include "store/page_format.h"

namespace cv {

namespace {

using Path = std::vector<std::string>;

// A page starting with a group end is named by the groups open there and then the largest
// component (63 bytes FF); files from earlier builds and other programs end that name with
// the shorter (FF FF) instead, which is accepted too.
const std::string kGroupEndSeparator(63, '\xFF');

// Swaps the last component for the shorter form, so (5)(63 bytes FF) becomes (5)(FF FF). The
// groups before it stay as they are.
Path OldGroupEndForm(Path sep) {
  if (!sep.empty()) sep.back() = std::string("\xFF\xFF", 2);
  return sep;
}

constexpr int kMaxOpenGroups = 127;
// Both marks are negative because owner_ otherwise holds level numbers, which start at 0 for the
// leaves.
constexpr int32_t kNoOwner = -1;
constexpr int32_t kFreeOwner = -2;

std::string PageAt(uint32_t page) { return "page " + std::to_string(page) + ": "; }
std::string PageAt(uint32_t page, int pos) {
  return "page " + std::to_string(page) + " position " + std::to_string(pos) + ": ";
}
std::string Hex2(uint8_t b) {
  constexpr char digits[] = "0123456789ABCDEF";
  return std::string{digits[b >> 4], digits[b & 15]};
}
std::string LevelName(int level) {
  return level == 0 ? std::string("the leaf level") : "index level " + std::to_string(level);
}

// Component order: unsigned bytes, the shorter first on a common prefix.
int CompareKeys(std::string_view a, std::string_view b) { return a.compare(b); }

// Keeps the first max_ messages and only counts the rest, so a badly damaged file cannot fill
// memory with text. With a limit of 3 and 5 problems, Take returns 4 lines: three messages and
// "... and 2 more problem(s) not listed".
class Problems {
 public:
  explicit Problems(size_t max) : max_(max) {}
  void Add(std::string message) {
    if (list_.size() < max_)
      list_.push_back(std::move(message));
    else
      ++dropped_;
  }
  std::vector<std::string> Take() {
    if (dropped_)
      list_.push_back("... and " + std::to_string(dropped_) + " more problem(s) not listed");
    return std::move(list_);
  }

 private:
  size_t max_;
  size_t dropped_ = 0;
  std::vector<std::string> list_;
};

// An entry of an index level: the separator path it stores and the child it names.
struct IndexName {
  // The full path from the top of the file, with the entry's own key as the last component, so it
  // can be compared directly with a separator.
  Path path;
  uint32_t child = 0;
  uint32_t page = 0;
  int pos = 0;
};

// What scanning one level chain yields for the checks between levels.
struct LevelScan {
  std::vector<uint32_t> pages;                  // the chain, in order
  std::vector<std::optional<Path>> separators;  // per chain page; empty when undecidable
  std::vector<bool> startsWithGroupEnd;         // per chain page: may carry the older form
  std::vector<IndexName> names;                 // index levels only, in token order
  // Stays 0 when the level's first entry is absent or has a bad value. 0 is no page number (it
  // also ends a chain), so Run takes it as "no way down".
  uint32_t firstChild = 0;                      // child of the leading empty-key entry
};

class Checker {
 public:
  Checker(const PageImage& image, const CheckLimits& limits)
      : image_(image), problems_(limits.maxProblems) {}

  std::vector<std::string> Run();

 private:
  // One open group: its key, and the last key seen directly in it for the order check. hasLast is
  // needed because the empty key is a real key and cannot stand for "none yet". The bottom frame
  // is the top level of the file and has no key of its own.
  struct Frame {
    std::string key;
    std::string last;
    bool hasLast = false;
  };

  bool CheckRoot();
  std::vector<uint32_t> FollowChain(uint32_t start, uint32_t from, int level);
  void ScanLevel(int level, LevelScan& scan);
  void ScanOwnTokens(int level, uint32_t pageNo, int first, int used, bool firstOfLevel,
                     LevelScan& scan);
  void CheckOrder(uint32_t pageNo, int pos, std::string_view key);
  void CheckStamp(uint32_t pageNo, int pos, std::string_view value);
  void CheckNames(int upperLevel, const LevelScan& upper, const LevelScan& lower);
  void CheckFreeList();
  void CheckUnowned();
  Path OpenPath() const {
    Path p;
    for (size_t i = 1; i < frames_.size(); ++i) p.push_back(frames_[i].key);
    return p;
  }

  const PageImage& image_;
  Problems problems_;
  uint32_t limit_ = 0;               // highest page number that may be followed
  std::vector<int32_t> owner_;       // per page: level of its chain, kFreeOwner or kNoOwner
  std::vector<int32_t> chainIndex_;  // scratch of CheckNames, all -1 between calls
  std::vector<Frame> frames_;        // open groups of the level being scanned, top first
  bool ended_ = false;               // the level's final group end has been read
  bool depthReported_ = false;
};

// With a root of level 2, page 1 is scanned as level 2, then the chains of level 1 and level 0 are
// followed, scanned and matched in turn. A fault that hides the way down ends the descent, but the
// free list is still checked.
std::vector<std::string> Checker::Run() {
  const uint32_t filePages = image_.pageCount();
  if (filePages < 2) {
    problems_.Add("the file holds " + std::to_string(filePages) +
                  " page(s); a store file has at least 2");
    return problems_.Take();
  }
  if (!CheckRoot()) return problems_.Take();

  const int rootLevel = GetWord(image_.page(1), hdr::Level);
  LevelScan upper;
  // The root's chain is written by hand and not followed: on page 1 the Next word holds the page
  // count and the Prev word the head of the free list, so neither is a link to a neighbour.
  upper.pages = {1};
  owner_[1] = rootLevel;
  ScanLevel(rootLevel, upper);
  bool complete = true;
  for (int level = rootLevel - 1; level >= 0; --level) {
    if (upper.firstChild == 0) {
      problems_.Add(LevelName(level + 1) + " names no first page for " + LevelName(level) +
                    "; the levels below it are not checked");
      // Pages of levels that were not reached have no owner yet. Clearing this keeps CheckUnowned
      // from reporting them as lost.
      complete = false;
      break;
    }
    if (level == 0 && upper.firstChild != 2)
      problems_.Add("the first leaf page is page " + std::to_string(upper.firstChild) +
                    ", not page 2");
    LevelScan lower;
    lower.pages = FollowChain(upper.firstChild, upper.pages.front(), level);
    if (lower.pages.empty()) {
      problems_.Add("the levels from " + LevelName(level) + " down are not checked");
      complete = false;
      break;
    }
    ScanLevel(level, lower);
    CheckNames(level + 1, upper, lower);
    // The level just scanned now supplies the names for the one below it.
    upper = std::move(lower);
  }
  // Must follow the chains: a free page that is also in use is recognised by the owner its chain
  // gave it.
  CheckFreeList();
  if (complete) CheckUnowned();
  return problems_.Take();
}

// Page 1's own header words; false when nothing further can be checked.
bool Checker::CheckRoot() {
  const uint8_t* root = image_.page(1);
  const uint32_t filePages = image_.pageCount();
  const int level = GetWord(root, hdr::Level);
  const uint32_t count = GetWord(root, hdr::Next);
  const int used = GetWord(root, hdr::Used);
  if (count < 2)
    problems_.Add(PageAt(1) + "the page count is " + std::to_string(count) +
                  "; a store file has at least 2 pages");
  else if (count > filePages)
    problems_.Add(PageAt(1) + "the page count is " + std::to_string(count) +
                  ", but the file holds only " + std::to_string(filePages) + " pages");
  else if (count < filePages)
    problems_.Add("the file holds " + std::to_string(filePages) +
                  " pages, more than its page count " + std::to_string(count));
  // The smaller of the two counts bounds every page number followed later. With a page count of 40
  // in a file of 35 pages it is 35; with a count of 30 it is 30, and pages 31..35 are not looked
  // at. A count below 2 is unusable, so the file's size stands in for it.
  limit_ = count < 2 ? filePages : std::min(count, filePages);
  // Indexed by page number, hence one element more than the limit; element 0 is not used.
  owner_.assign(limit_ + 1, kNoOwner);
  if (used <= 1)
    problems_.Add(PageAt(1) + "used " + std::to_string(used) +
                  " leaves no room for the root's entries");
  if (level == 0) {
    problems_.Add(PageAt(1) + "the root has level 0; its level is at least 1");
    // Without an index level there is no name to lead to the leaves, but the free list hangs on
    // page 1 itself and can still be walked.
    CheckFreeList();
    return false;
  }
  return true;
}

// Follows `next` links from `start`, taking ownership of each page for `level`.
std::vector<uint32_t> Checker::FollowChain(uint32_t start, uint32_t from, int level) {
  // Returns the pages up to the first link that cannot be followed, so the sound start of a broken
  // chain is still scanned. A wrong level or back link is reported without stopping. The walk
  // always ends, since each page can be claimed only once.
  std::vector<uint32_t> chain;
  uint32_t prev = 0;
  // Names the page holding the link, for the messages: first the index page above, then the
  // previous page of the chain. prev is kept apart because the first page's back link must be 0.
  uint32_t referrer = from;
  for (uint32_t n = start; n != 0;) {
    const std::string what =
        chain.empty() ? PageAt(referrer) + "the first page of " + LevelName(level) + ", page "
                      : PageAt(referrer) + "the next page, page ";
    // Must come before owner_ and the page are read, as both are reached by this number.
    if (n > limit_) {
      problems_.Add(what + std::to_string(n) + ", is beyond the file (" +
                    std::to_string(limit_) + " pages)");
      break;
    }
    if (owner_[n] != kNoOwner) {
      if (n == 1)
        problems_.Add(what + "1, is the root");
      else if (owner_[n] == level)
        problems_.Add(what + std::to_string(n) + ", is already in the chain of " +
                      LevelName(level) + " (a loop)");
      else
        problems_.Add(what + std::to_string(n) + ", is already in the chain of " +
                      LevelName(owner_[n]) + "; a page is in two chains");
      break;
    }
    // Claimed before its header is examined, so that a later link back to this page is seen as a
    // loop even if its level word is wrong.
    owner_[n] = level;
    const uint8_t* page = image_.page(n);
    const int pageLevel = GetWord(page, hdr::Level);
    if (pageLevel != level)
      problems_.Add(PageAt(n) + "level " + std::to_string(pageLevel) + " in the chain of " +
                    LevelName(level));
    const uint32_t back = GetWord(page, hdr::Prev);
    if (back != prev)
      problems_.Add(PageAt(n) + "prev is " + std::to_string(back) + ", expected " +
                    std::to_string(prev));
    chain.push_back(n);
    prev = n;
    referrer = n;
    n = GetWord(page, hdr::Next);
  }
  return chain;
}

// Reads the chain as one stream of tokens: frames_ carries the open groups from page to page. For
// each page it checks the context header against those groups, derives the separator, then scans
// the page's own tokens.
void Checker::ScanLevel(int level, LevelScan& scan) {
  frames_.assign(1, Frame{});
  ended_ = false;
  depthReported_ = false;
  // A page skipped below keeps an empty separator. CheckNames then asks only that it be named, not
  // by what.
  scan.separators.assign(scan.pages.size(), std::nullopt);
  scan.startsWithGroupEnd.assign(scan.pages.size(), false);
  for (size_t idx = 0; idx < scan.pages.size(); ++idx) {
    const uint32_t pageNo = scan.pages[idx];
    const uint8_t* page = image_.page(pageNo);
    const int first = GetWord(page, hdr::First);
    int used = GetWord(page, hdr::Used);
    if (used > kTokenArea) {
      problems_.Add(PageAt(pageNo) + "used " + std::to_string(used) + " is more than 502");
      // Clamped so that decoding stays inside the token area while the rest of the page is still
      // checked.
      used = kTokenArea;
    }
    if (ended_) {
      problems_.Add(PageAt(pageNo) + "the chain of " + LevelName(level) +
                    " goes on after its final group end");
      continue;
    }
    if (first < 1 || first > used) {
      problems_.Add(PageAt(pageNo) + "first " + std::to_string(first) + " and used " +
                    std::to_string(used) + " leave the page without own tokens");
      continue;
    }
    if (idx == 0 && first != 1)
      problems_.Add(PageAt(pageNo) + "the first page of " + LevelName(level) +
                    " starts at the top level, but first is " + std::to_string(first));

    // The context header: group openings only, up to first - 1.
    Path header;
    bool headerOk = true;
    Token t;
    // Positions count from 1, so first == 1 means an empty header. Decoding is bounded by first -
    // 1, which makes a header token that reaches into the page's own tokens fail here.
    for (int pos = 1; pos < first; pos = t.end) {
      if (!DecodeToken(page, pos, first - 1, t)) {
        problems_.Add(PageAt(pageNo, pos) + "a context header token runs past first (" +
                      std::to_string(first) + ")");
        headerOk = false;
        break;
      }
      if (t.kind != TokenKind::GroupOpen) {
        problems_.Add(PageAt(pageNo, pos) +
                      "the context header holds a token that is not a group opening");
        headerOk = false;
        break;
      }
      header.push_back(t.Key(page));
    }
    // Taken before the page's own tokens are scanned, while frames_ still shows the state at the
    // end of the previous page.
    const Path open = OpenPath();
    if (idx > 0 && headerOk && header != open)
      problems_.Add(PageAt(pageNo) + "the context header opens " +
                    (header.empty() ? std::string("no group") : FormatPath(header)) +
                    ", but the groups open at the end of page " +
                    std::to_string(scan.pages[idx - 1]) + " are " +
                    (open.empty() ? std::string("none") : FormatPath(open)));

    // The separator this page must be named by.
    if (idx == 0) {
      scan.separators[idx] = Path{std::string()};
    } else if (DecodeToken(page, first, used, t)) {
      // Take a page whose header opens (5)(7). If its first own token is an entry 9, the separator
      // is (5)(7)(9); if it opens group 9, it is (5)(7)(9) and a component of one zero byte; if it
      // is a group end, it is (5)(7) and 63 bytes FF. An unreadable header is replaced by the
      // groups known to be open.
      Path sep = headerOk ? header : open;
      switch (t.kind) {
        case TokenKind::GroupEnd:
          sep.push_back(kGroupEndSeparator);
          scan.startsWithGroupEnd[idx] = true;
          break;
        case TokenKind::GroupOpen:
          sep.push_back(t.Key(page));
          sep.push_back(std::string(1, '\0'));
          break;
        default:
          sep.push_back(t.Key(page));
          break;
      }
      scan.separators[idx] = std::move(sep);
    }
    ScanOwnTokens(level, pageNo, first, used, idx == 0, scan);
  }
  if (!ended_ && !scan.pages.empty())
    problems_.Add(PageAt(scan.pages.back()) + LevelName(level) +
                  " ends without its final group end (" + std::to_string(frames_.size() - 1) +
                  " group(s) open)");
}

// Moves frames_ along with each opening and end and, on index levels, collects the names for
// CheckNames. An undecodable token ends the scan of the page, because the start of the next token
// is then unknown; frames_ stays as it was there, so the next page's header may be reported as
// differing too.
void Checker::ScanOwnTokens(int level, uint32_t pageNo, int first, int used, bool firstOfLevel,
                            LevelScan& scan) {
  const uint8_t* page = image_.page(pageNo);
  Token t;
  for (int pos = first; pos <= used; pos = t.end) {
    // Tested at the start of the next token, so a final group end that is the last token of its
    // page passes.
    if (ended_) {
      problems_.Add(PageAt(pageNo, pos) + "a token follows the final group end of " +
                    LevelName(level));
      return;
    }
    if (!DecodeToken(page, pos, used, t)) {
      problems_.Add(PageAt(pageNo, pos) + "the token (tag " + Hex2(PosByte(page, pos)) +
                    ") runs past used (" + std::to_string(used) + ")");
      return;
    }
    const bool leading = firstOfLevel && pos == first;
    if (leading && !(t.kind == TokenKind::Entry && t.keyLen == 0))
      problems_.Add(PageAt(pageNo, pos) + LevelName(level) +
                    " does not start with the empty-key entry (tag 00)");
    switch (t.kind) {
      case TokenKind::GroupEnd:
        // Only the bottom frame is left, so this end closes the top level, and with it the whole
        // level. The frame is kept because frames_.back() must stay valid.
        if (frames_.size() == 1)
          ended_ = true;
        else
          frames_.pop_back();
        break;
      case TokenKind::GroupOpen:
        // The group's key is ordered among its siblings, so this check must run before the new
        // frame is pushed. When the group ends, the pop brings back the enclosing group's last
        // key, and the next sibling is compared with that.
        CheckOrder(pageNo, pos, t.Key(page));
        frames_.push_back(Frame{t.Key(page), std::string(), false});
        // The bottom frame is no group, hence the - 1. The group stays pushed even when too deep,
        // so that its end still pairs with it, and the problem is reported once per level.
        if (static_cast<int>(frames_.size()) - 1 > kMaxOpenGroups && !depthReported_) {
          problems_.Add(PageAt(pageNo, pos) + "more than 127 groups are open");
          depthReported_ = true;
        }
        break;
      default: {
        const std::string key = t.Key(page);
        CheckOrder(pageNo, pos, key);
        if (level == 0) {
          if (leading && t.keyLen == 0) CheckStamp(pageNo, pos, t.Value(page));
          break;
        }
        // Such an entry yields no name, so the page it was meant for is later reported as not
        // named. If it is the leading entry, firstChild stays 0 and Run goes no deeper.
        if (t.kind == TokenKind::EmptyEntry || t.valueLen != 2) {
          problems_.Add(PageAt(pageNo, pos) + "an index entry's value is " +
                        std::to_string(t.valueLen) + " bytes, not a 2-byte page number");
          break;
        }
        IndexName name;
        name.path = OpenPath();
        name.path.push_back(key);
        name.child = GetWord(page, 9 + t.valuePos);
        name.page = pageNo;
        name.pos = pos;
        if (leading) scan.firstChild = name.child;
        scan.names.push_back(std::move(name));
        break;
      }
    }
  }
}

// Keys within a group must strictly increase, so a repeated key is a problem too, also when an
// entry and a group share it. The last key is replaced even after a fault: for 5, 9, 3, 4 only the
// 3 is reported, since 4 is then compared with 3.
void Checker::CheckOrder(uint32_t pageNo, int pos, std::string_view key) {
  Frame& f = frames_.back();
  if (f.hasLast && CompareKeys(key, f.last) <= 0) {
    const Path group = OpenPath();
    problems_.Add(PageAt(pageNo, pos) + "key " + FormatComponent(key) +
                  " does not come after " + FormatComponent(f.last) +
                  (group.empty() ? std::string(" at the top level")
                                 : " in the group " + FormatPath(group)));
  }
  f.last.assign(key);
  f.hasLast = true;
}

// A value shorter than four bytes simply compares unequal in the first test, and the size test
// guards the fifth character. Bytes after the fifth are not examined.
void Checker::CheckStamp(uint32_t pageNo, int pos, std::string_view value) {
  if (value.substr(0, 4) != kStoreStamp.substr(0, 4))
    problems_.Add(PageAt(pageNo, pos) + "the version stamp " + FormatValue(value) +
                  " does not begin with \"HBAM\"");
  else if (value.size() < 5 || value[4] != kStoreStamp[4])
    problems_.Add(PageAt(pageNo, pos) + "the version stamp " + FormatValue(value) +
                  " is of another version (its fifth character is not \"1\")");
}

// Matches names and pages in two passes. The first resolves each name to a place in the lower
// chain and notes who named it; the second asks of each page that it was named, and by its own
// separator. Names that resolve to no page, or to one already named, are reported and dropped.
void Checker::CheckNames(int upperLevel, const LevelScan& upper, const LevelScan& lower) {
  const int lowerLevel = upperLevel - 1;
  // Chain index of every page of the lower level; reset below so that the cost stays
  // proportional to the level's pages.
  std::vector<int32_t>& index = chainIndex_;
  // Fills with -1 only when the table grows, which is on the first call since limit_ no longer
  // changes. Later calls rely on the reset at the end of this function.
  index.resize(limit_ + 1, -1);
  for (size_t i = 0; i < lower.pages.size(); ++i)
    index[lower.pages[i]] = static_cast<int32_t>(i);
  std::vector<const IndexName*> namedBy(lower.pages.size(), nullptr);
  int32_t lastIdx = -1;
  bool orderReported = false;
  for (const IndexName& n : upper.names) {
    const std::string at =
        PageAt(n.page, n.pos) + FormatPath(n.path) + " names page " + std::to_string(n.child);
    if (n.child == 0 || n.child > limit_) {
      problems_.Add(at + ", outside the file's pages 1.." + std::to_string(limit_));
      continue;
    }
    const int32_t i = index[n.child];
    if (i < 0) {
      problems_.Add(at + ", which is not a page of " + LevelName(lowerLevel));
      continue;
    }
    // The first name is kept as the page's name, and only that one is compared with the separator.
    if (namedBy[i]) {
      problems_.Add(at + ", already named by " + FormatPath(namedBy[i]->path) + " on page " +
                    std::to_string(namedBy[i]->page));
      continue;
    }
    namedBy[i] = &n;
    // Names leading to chain places 0, 2, 1 are out of order at the third. Only the first case per
    // level is reported, as one misplaced page could make many later names look wrong.
    if (i <= lastIdx && !orderReported) {
      problems_.Add(at + " out of the order of the chain of " + LevelName(lowerLevel));
      orderReported = true;
    }
    lastIdx = std::max(lastIdx, i);
  }
  for (size_t i = 0; i < lower.pages.size(); ++i) {
    const std::string page = "page " + std::to_string(lower.pages[i]);
    const auto& sep = lower.separators[i];
    const std::string expected = i == 0 ? std::string("the empty-key entry")
                                 : sep  ? "its separator " + FormatPath(*sep)
                                        : std::string("its separator");
    // The shorter group end form is accepted only for a page that really starts with a group end;
    // for other pages a name ending so must match the separator exactly.
    if (!namedBy[i])
      problems_.Add(page + " of " + LevelName(lowerLevel) + " is not named by " +
                    LevelName(upperLevel) + " (expected: " + expected + ")");
    else if (sep && namedBy[i]->path != *sep &&
             !(lower.startsWithGroupEnd[i] && namedBy[i]->path == OldGroupEndForm(*sep)))
      problems_.Add(page + " is named by " + FormatPath(namedBy[i]->path) + " on page " +
                    std::to_string(namedBy[i]->page) + ", but must be named by " + expected);
  }
  // Only the entries set above are cleared, not the whole table.
  for (uint32_t p : lower.pages) index[p] = -1;
}

// Free pages are linked through their Prev words, starting from page 1's. The walk stops at the
// first bad link, and marking each page as free reveals a loop.
void Checker::CheckFreeList() {
  uint32_t from = 1;
  for (uint32_t n = GetWord(image_.page(1), hdr::Prev); n != 0;) {
    const std::string what =
        PageAt(from) + "the free list goes on to page " + std::to_string(n);
    // Page 1 is tested by number because, when the root has level 0, the walk runs before any page
    // has an owner, the root included.
    if (n == 1 || n > limit_) {
      problems_.Add(what + ", outside pages 2.." + std::to_string(limit_));
      return;
    }
    if (owner_[n] == kFreeOwner) {
      problems_.Add(what + " again (a loop)");
      return;
    }
    if (owner_[n] != kNoOwner) {
      problems_.Add(what + ", which is in the chain of " + LevelName(owner_[n]));
      return;
    }
    owner_[n] = kFreeOwner;
    from = n;
    n = GetWord(image_.page(n), hdr::Prev);
  }
}

// Neighbouring pages share one message: if 7, 8 and 9 have no owner, it reads "pages 7..9 are".
// Pages past the point where a chain broke off can turn up here as well.
void Checker::CheckUnowned() {
  for (uint32_t n = 2; n <= limit_; ++n) {
    if (owner_[n] != kNoOwner) continue;
    uint32_t last = n;
    while (last + 1 <= limit_ && owner_[last + 1] == kNoOwner) ++last;
    problems_.Add((last == n
                       ? "page " + std::to_string(n) + " is"
                       : "pages " + std::to_string(n) + ".." + std::to_string(last) + " are") +
                  " in no level chain and not on the free list");
    // The page after last is owned or beyond the limit, so the loop's own step may pass over it.
    n = last;
  }
}

}  // namespace

// An empty result means no problem was found. With maxProblems 0, a faulty file still gives one
// line, the count of problems not listed.
std::vector<std::string> CheckStoreImage(const PageImage& image, const CheckLimits& limits) {
  return Checker(image, limits).Run();
}

}  // namespace cv
