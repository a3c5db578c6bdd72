// The keyed store's page structure at work: reading tokens across pages, searching a key
// from the root through the index levels, inserting tokens (with page splits, root growth
// and separator posting), deleting keys and groups across pages on every level, and
// keeping every open cursor on its token while bytes move. docs/file-format.md describes
// the bytes; this unit is the only code that changes them (with compress).
//
// Key paths inside this unit are KeyPath values: a list of components, each 1..63 bytes,
// except that the last may be empty (the empty-key entry: the version stamp at the top, the
// byte 80 right after a group opening made by StorePut, the first entry of every index
// level), plus a flag for a trailing empty component that names a group.
//
// Every offset and length taken from a page is checked; damage is reported through
// StoreEvents (FileDamaged for bytes that cannot be decoded, ErrorInFile for a key that
// must exist and does not). Walks along a level chain are bounded by the page count, and
// every step into a neighbouring page checks the neighbour's link back, so that a walk key by
// key over many calls ends too: a chain that turns back into itself is damage.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/block_file.h"
#include "store/page_cache.h"
#include "store/page_format.h"
#include "store/store_events.h"

namespace cv {

// ---- keys ----

struct KeyPath {
  std::vector<std::string> comps;
  bool groupMarker = false;  // the key ended with the empty component: names a group
};

// Splits a StoreKey (length-prefixed components, an optional trailing 0) into a path.
// An empty StoreKey gives the single empty component (the empty-key entry). False when
// the bytes are not a well-formed key.
bool ParseStoreKey(std::string_view key, KeyPath& out);
// The StoreKey of one component.
std::string OneComponentKey(std::string_view component);
// The last component of the separator of a page that starts with a group end: the largest
// component there is (63 bytes FF), so it sorts after every key of the group but one that
// equals it. Files from earlier builds and other programs name such pages by the shorter
// (FF FF), which sorts below keys of the group beginning with FF FF; reading accepts both.
inline const std::string kGroupEndSeparator(63, '\xFF');
inline const std::string kOldGroupEndSeparator("\xFF\xFF", 2);
// The lowest place a separator may stand in a file: for a group end's separator the
// older (FF FF) form, else the separator itself. A search for the entry naming a page
// starts there so that it finds either form.
KeyPath LowestSeparatorForm(const KeyPath& sep);
// Unsigned byte order, the shorter first on a common prefix. Inline and byte by byte: the
// keys a search compares are short (at most 63 bytes) and mostly differ early.
inline int CompareBytes(const uint8_t* a, int alen, const uint8_t* b, int blen) {
  const int n = alen < blen ? alen : blen;
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

// ---- cursors ----

enum class CurKind : uint8_t { None = 0, Entry = 1, Group = 2 };

// A place in a file's token stream: a token (start..end on a page) or, when start == end, a
// gap before the token at start. Position maintenance keeps every registered cursor on the
// same token (or gap) while bytes move, pages split, merge or are freed.
struct Cursor {
  const BlockFile* file = nullptr;
  uint16_t page = 0;
  uint16_t start = 0;
  uint16_t end = 0;
  CurKind kind = CurKind::None;
  // The token stands directly in the group of the slot that holds the cursor (not in a
  // group nested in it): a put or get of one component, a step of a walk.
  bool direct = false;
  void Gap(uint16_t pg, uint16_t pos) {
    page = pg;
    start = end = pos;
    kind = CurKind::None;
    direct = false;
  }
};

class CursorRegistry {
 public:
  void Add(Cursor* c) { cursors_.push_back(c); }
  void Remove(Cursor* c);
  // Bytes inserted at (page, pos): cursors at or after pos move up by size.
  void Inserted(const BlockFile* f, uint16_t page, int pos, int size);
  // Bytes start..end-1 removed: cursors inside become gaps at start; later ones move down.
  void Removed(const BlockFile* f, uint16_t page, int start, int end);
  // Cursors at or after `from` on oldPage move to newPage, `from` landing on `to`.
  void Moved(const BlockFile* f, uint16_t oldPage, int from, uint16_t newPage, int to);
  // Every cursor on the page becomes a gap at (newPage, pos).
  void PageGone(const BlockFile* f, uint16_t page, uint16_t newPage, int pos);

 private:
  std::vector<Cursor*> cursors_;
};

// Registers a cursor for the lifetime of the guard.
class TrackedCursor {
 public:
  TrackedCursor(CursorRegistry& reg, const BlockFile* f, uint16_t page, uint16_t pos)
      : reg_(reg) {
    c.file = f;
    c.Gap(page, pos);
    reg_.Add(&c);
  }
  ~TrackedCursor() { reg_.Remove(&c); }
  TrackedCursor(const TrackedCursor&) = delete;
  TrackedCursor& operator=(const TrackedCursor&) = delete;
  Cursor c;

 private:
  CursorRegistry& reg_;
};

// ---- tokens located in a level ----

struct Tok {
  uint16_t page = 0;
  int start = 0;
  int end = 0;
  TokenKind kind = TokenKind::GroupEnd;
  int keyLen = 0;
  uint8_t key[64] = {};
  int valuePos = 0;
  int valueLen = 0;
  bool isEntry() const {
    return kind == TokenKind::Entry || kind == TokenKind::ShortEntry ||
           kind == TokenKind::EmptyEntry;
  }
  bool isOpen() const { return kind == TokenKind::GroupOpen; }
  bool isEnd() const { return kind == TokenKind::GroupEnd; }
  std::string Key() const { return std::string(reinterpret_cast<const char*>(key), keyLen); }
};

// Result of a search from the root.
struct SearchResult {
  int level = 0;  // level of the page where the search finished
  Tok tok;        // the token found, or the one where the key would be inserted
  bool found = false;
  bool underEntry = false;   // a component before the last matched an entry
  size_t matched = 0;        // components matched (the first missing one's index)
  uint16_t childBefore = 0;  // index levels: the child in effect before tok
};

constexpr int kAnyLevel = -1;

// The page structure of one open file. Holds references only; cheap to make for each
// operation.
class StoreTree {
 public:
  StoreTree(PageCache& cache, StoreEvents& events, CursorRegistry& cursors, BlockFile& file,
            std::function<void(BlockFile&)> compress)
      : cache_(cache),
        events_(events),
        cursors_(cursors),
        file_(file),
        compress_(std::move(compress)) {}

  BlockFile& file() { return file_; }
  PageCache& cache() { return cache_; }
  CursorRegistry& cursors() { return cursors_; }

  // Header words, checked: a page whose first/used cannot be right is damage.
  PageRef Page(uint16_t n);
  int RootLevel();
  // Page 1's page count, read once and again after each allocation: the bound of every
  // walk along a level.
  uint16_t PageCount();

  // Reads the token at (page, pos) of a level, crossing into the next page of the level
  // when pos lies past `used`. The token's page and start are those it was read from.
  Tok Read(uint16_t page, int pos);
  // The page after (`forward`) or before `page` (whose buffer is `p`) in the chain of its
  // level, which becomes `page`: it must be of the same level and link back to `page`, so
  // that a chain that turns back into itself is damage (reported), never an endless walk.
  PageRef NeighbourOfLevel(uint16_t& page, const PageRef& p, bool forward);
  // The group end that closes the group whose opening is `open` (crossing pages). On an
  // index level `lastChild` receives the child of the last entry passed, if any;
  // `lastMember`, when given, the group's last member (its kind stays GroupEnd when the
  // group holds none but the empty-key entry). Reads the tags and lengths in place, page by
  // page.
  Tok SkipGroup(const Tok& open, uint16_t* lastChild = nullptr, Tok* lastMember = nullptr);
  uint16_t ChildOf(const Tok& t);  // index pages: the entry's child page

  // Searches `key` from the root. targetLevel: finish on that level, or kAnyLevel: on the
  // highest level where the key is found, else on the leaf.
  SearchResult Descend(const KeyPath& key, int targetLevel);

  // The groups open at (page, pos): their keys, outermost first.
  std::vector<std::string> OpenGroupsAt(uint16_t page, int pos);
  // The separator path of page X (the open groups at its first own token, then that
  // token's key, with (00) after a group opening or kGroupEndSeparator for a group end).
  KeyPath SeparatorOf(uint16_t x);

  // Inserts a whole token (bytes as stored; a group opening includes its group end) at
  // (page, pos) of a level. Returns where the token was written.
  struct Placed {
    uint16_t page;
    int pos;
  };
  Placed InsertToken(uint16_t page, int pos, const std::string& bytes);
  // Inserts the tokens for key components matched.. of `key`, starting at the gap before
  // (page, pos): group openings (with their ends) for all but the last, then an entry with
  // the value (a group marker adds the empty-key empty entry inside the last group).
  // Returns the token of the last real component.
  Placed InsertPath(uint16_t page, int pos, const KeyPath& key, size_t from,
                    std::string_view value);

  // Deletes the key (a group with its whole content) on every level where it stands for
  // it. `first` is a search that found its path; names of pages that only share the path
  // stay (see StandsForKey).
  void DeleteKey(const KeyPath& key, const SearchResult& first);
  // Whether token t, found on `level` for a key, is that key's own occurrence: every token
  // of the leaves and every group; an entry of an index level only when it names a page
  // that starts with the key's entry (on the level below, and so on down to the leaves).
  // False for the name of a page that starts with a group opening ((k)(00), the path of
  // the key (k)(0)) or with a group end (the older (k)(FF FF)).
  bool StandsForKey(const Tok& t, int level);

  // Separator maintenance of page x (level >= 0, never page 1).
  void PostSeparator(uint16_t x);
  void RemoveSeparator(uint16_t x);
  void RemoveSeparatorPath(uint16_t x, int level, const KeyPath& sep);

  // Removes bytes start..end-1 of a page, with cursor maintenance. When `sepMaintenance`
  // is set and the range begins at or before `first`, the page's separator is removed
  // first; afterwards an emptied page is freed, and a page whose first own token changed
  // gets its new separator when `post` is set.
  void RemoveBytes(uint16_t page, int start, int end, bool sepMaintenance, bool post);

  // Allocates a page, running compression when the disk is full.
  PageRef Alloc(uint16_t& n);
  // Frees page n: cursors on it move to the next page's first own token.
  void Free(uint16_t n);

  [[noreturn]] void Damaged();
  void Error();  // error in file (returns when the user continues)
  [[noreturn]] void Misuse(const char* what);  // misuse by the program: InternalError

 private:
  struct Split {
    uint16_t page;
    int pos;
  };
  Split SplitPage(uint16_t x, int pos);
  uint16_t GrowRoot();
  // Page x and the page the separator entry names carry the same separator: merges the
  // later of the two into the earlier when they fit together. True when done.
  bool FoldTwin(uint16_t x, const Tok& entry);
  // Twins a (earlier) and b that do not fit together, the name naming z: b's first own
  // token (an entry or a group end) moves to the end of a, and b is named by its new first
  // token. False when that cannot be done.
  bool ParTwins(uint16_t a, uint16_t b, const Tok& entry, uint16_t z);
  // The entry `name` of an index level is in the way of a longer name that needs a group
  // of its path: the page it names is named anew, by the token after its first own token
  // (an older (FF FF) name of a group end is posted again in the long form instead).
  bool RenameBlockingPage(const Tok& name);
  // Page x, not named now, has its first own token moved to the end of the page before
  // (making room there by a split if needed) and is named by what follows, or freed when
  // nothing follows. False when that cannot be done.
  bool RenameByNextToken(uint16_t x);
  // Room for `size` more bytes at the end of the page before x, splitting it if needed.
  bool MakeRoomBefore(uint16_t x, int size);
  // Moves b's first own token to the end of the page before it (the same groups are open
  // there): an entry leaves b, a group opening joins b's context header, a group end leaves
  // with the last opening of that header. Cursors go with the token. False when it does not
  // fit there. Neither page is named anew.
  bool MoveFirstTokenBack(uint16_t b);
  void DeleteOccurrence(const Tok& tok, int level);
  int ContextHeaderSize(uint16_t page, int pos);
  std::string ContextHeader(uint16_t page, int pos);
  uint16_t LastChildOnPage(uint16_t page);
  void CheckBudget(int& steps);

  PageCache& cache_;
  StoreEvents& events_;
  CursorRegistry& cursors_;
  BlockFile& file_;
  std::function<void(BlockFile&)> compress_;
  uint16_t pageCount_ = 0;  // 0: not read yet
};

}  // namespace cv
