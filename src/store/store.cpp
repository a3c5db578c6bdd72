/*
 * Keeps a table of numbered slots, each a cursor and a path into a store file, and carries out
 * reads, writes, walks and sub-tree openings through them. A main slot owns its file; sub-tree
 * slots point to the same file and are closed with it. A tree operation checks its slot with Use,
 * works through a short-lived StoreTree and leaves the slot's cursor on a token or in a gap, where
 * the next walk or put can go on. Flushing and closing write the cached pages first and commit the
 * file after that.
 */
#include "store/store.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/compression.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Holds a bool true for one scope and clears it on every way out, an exception included. It clears
// rather than restores the earlier value.
class Flag {
 public:
  explicit Flag(bool& f) : f_(f) { f_ = true; }
  ~Flag() { f_ = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& f_;
};

int Used(const PageRef& p) { return p.word(hdr::Used); }

// The FileError of a failed database open or create, from the file's block status.
FileError FileErrorOf(uint8_t blockStatus) {
  switch (static_cast<BlockStatus>(blockStatus)) {
    case BlockOk:
      return FileError::None;
    case BlockCancelled:
      return FileError::Cancelled;
    case BlockInvalidName:
      return FileError::InvalidName;
    case BlockRefused:
      return FileError::CreateFailed;
    case BlockNotFound:
      return FileError::NotFound;
    case BlockReadOnly:
      return FileError::CannotChange;
    case BlockLocked:
      return FileError::InUse;
  }
  return FileError::CreateFailed;  // no other status is set
}

// The FileError of a page read that failed while opening.
FileError ReadFileError(uint8_t blockStatus) {
  // While opening, a read that fails for any reason but a cancel counts as a file that is not a
  // database.
  return blockStatus == BlockCancelled ? FileError::Cancelled : FileError::NotDatabase;
}

}  // namespace

// Each slot's cursor is registered once, for the life of the store. Slots are therefore reset by
// assigning to their members, so that the registered addresses stay good.
Store::Store(BlockIo& io, StoreEvents& events, size_t cachePages)
    : io_(io), events_(events), cache_(io, events, cachePages) {
  for (Slot& s : slots_) cursors_.Add(&s.cur);
  InitSlots();
}

// Neither flushes nor commits: a caller that wants its last changes kept closes or flushes before
// the store goes.
Store::~Store() {
  for (Slot& s : slots_)
    if (s.type == SlotType::Main && s.owned) {
      cache_.ForgetFilePages(*s.owned);
      io_.CloseBlockFile(*s.owned);
    }
}

void Store::ReportErrorInFile() {
  cache_.FlushPages();
  events_.ErrorInFile();
}

// For errors of the calling program, not of the file. The cached pages are flushed before the
// report, since nothing runs after it.
void Store::Misuse(std::string_view what) {
  cache_.FlushPages();
  events_.InternalError(what);
  std::abort();  // the report does not return
}

void Store::CheckNumber(int slot) {
  if (slot < 0 || slot >= kSlotCount) Misuse("slot number out of range");
}

// The entry check of the slot operations. Unless the caller is a put, it also forgets the last
// put's path, because the operation may move the cursor away from the key that putPath names.
Store::Slot& Store::Use(int slot, bool keepPutPlace) {
  CheckNumber(slot);
  Slot& s = slots_[slot];
  if (s.type == SlotType::Closed) Misuse("operation on a closed slot");
  if (!keepPutPlace) s.putKnown = false;
  return s;
}

// The tree is built anew for each operation and gets a callback through which it can have its file
// compressed in the middle of a change.
StoreTree Store::TreeFor(Slot& s) {
  return StoreTree(cache_, events_, cursors_, FileOfSlot(s),
                   [this](BlockFile& f) { Compress(f); });
}

void Store::Compress(BlockFile& file) {
  if (compressing_) {  // no room even for the compression's own separator maintenance
    cache_.FlushPages();
    events_.CompressFailed();
  }
  Flag flag(compressing_);
  StoreTree tree(cache_, events_, cursors_, file, [this](BlockFile& f) { Compress(f); });
  CompressStoreFile(tree);
}

// Joins the slot's path and a relative key into a path from the top of the file. In a slot on
// group A, the key 01 05 gives the components A and 05, and the single byte 00 gives A itself with
// the group marker set.
KeyPath Store::FullKey(const Slot& s, std::string_view key, bool allowEmpty) {
  KeyPath k;
  if (key.size() == 1 && key[0] == '\0') {
    // The empty component alone: the slot's own group.
    if (s.path.comps.empty()) Misuse("the top of the file named as a group");
    k = s.path;
    k.groupMarker = true;
    return k;
  }
  KeyPath rel;
  if (!ParseStoreKey(key, rel) || (!allowEmpty && key.empty())) Misuse("malformed key");
  k.comps = s.path.comps;
  k.comps.insert(k.comps.end(), rel.comps.begin(), rel.comps.end());
  k.groupMarker = rel.groupMarker;
  return k;
}

// Does nothing for a slot without a file. The pages are dropped while the BlockFile they belong to
// still exists.
void Store::ReleaseFile(Slot& s) {
  if (s.owned) {
    cache_.ForgetFilePages(*s.owned);
    io_.CloseBlockFile(*s.owned);
    s.owned.reset();
  }
}

// ---- files ----

void Store::BecomeMain(Slot& s, std::unique_ptr<BlockFile> file) {
  s.type = SlotType::Main;
  s.owned = std::move(file);
  s.cur = Cursor{};
  s.cur.file = s.owned.get();
  // Page 2 is the first leaf, and its first token is the stamp under the empty key, which a
  // forward step passes over. The first StoreNext thus gives the first real key.
  s.cur.Gap(2, 1);
  s.path = KeyPath{};
  s.putKnown = false;
  fileError_ = FileError::None;
}

// On failure the slot stays closed and fileError_ tells why. Only when both pages are filled in
// does the slot take over the file.
bool Store::CreateStoreFile(int slot, std::string_view name) {
  CheckNumber(slot);
  Busy busy(*this);
  Slot& s = slots_[slot];
  if (s.type != SlotType::Closed) Misuse("create into an open slot");
  FailCriticalFrame frame(io_.flags());
  auto file = std::make_unique<BlockFile>();
  if (!io_.CreateDatabaseFile(*file, name)) {
    fileError_ = FileErrorOf(file->status);
    return false;
  }
  PageRef p1, p2;
  if (!cache_.NewPage(*file, 1, p1) || !cache_.NewPage(*file, 2, p2)) {
    fileError_ = file->status != BlockOk ? FileErrorOf(file->status) : FileError::CreateFailed;
    p1 = PageRef();
    p2 = PageRef();
    cache_.ForgetFilePages(*file);
    io_.CloseBlockFile(*file);
    return false;
  }
  uint8_t* d1 = p1.data();
  SetWord(d1, hdr::Level, 1);
  SetWord(d1, hdr::Prev, 0);
  // On page 1 this word is the number of pages in the file: the root and one leaf.
  SetWord(d1, hdr::Next, 2);
  SetWord(d1, hdr::First, 1);
  // Five bytes: an entry with the empty key (00), value length 2, child page 2 as 02 00, and the
  // group end that closes the top level.
  SetWord(d1, hdr::Used, 5);
  const uint8_t root[] = {0x00, 0x02, 0x02, 0x00, kGroupEnd};
  std::memcpy(&PosByte(d1, 1), root, sizeof root);
  p1.MarkDirty();
  uint8_t* d2 = p2.data();
  SetWord(d2, hdr::Level, 0);
  SetWord(d2, hdr::First, 1);
  // The stamp has 13 bytes, so 16 are used: tag at position 1, length at 2, stamp at 3 to 15,
  // group end at 16.
  SetWord(d2, hdr::Used, static_cast<uint16_t>(3 + kStoreStamp.size()));
  PosByte(d2, 1) = 0x00;
  PosByte(d2, 2) = static_cast<uint8_t>(kStoreStamp.size());
  std::memcpy(&PosByte(d2, 3), kStoreStamp.data(), kStoreStamp.size());
  PosByte(d2, 3 + static_cast<int>(kStoreStamp.size())) = kGroupEnd;
  p2.MarkDirty();
  BecomeMain(s, std::move(file));
  return true;
}

// Accepts a file only after looking at the root and at the stamp on page 2. Until BecomeMain runs,
// the slot is untouched, so a refusal only has to let go of the file.
bool Store::OpenStoreFile(int slot, std::string_view name, bool writable) {
  CheckNumber(slot);
  Busy busy(*this);
  Slot& s = slots_[slot];
  if (s.type != SlotType::Closed) Misuse("open into an open slot");
  FailCriticalFrame frame(io_.flags());
  auto file = std::make_unique<BlockFile>();
  if (!io_.OpenDatabaseFile(*file, name, writable)) {
    fileError_ = FileErrorOf(file->status);
    return false;
  }
  auto fail = [&](FileError code) {
    cache_.ForgetFilePages(*file);
    io_.CloseBlockFile(*file);
    fileError_ = code;
    return false;
  };
  {
    PageRef p1 = cache_.GetPage(*file, 1);
    if (file->status != BlockOk) return fail(ReadFileError(file->status));
    const int level = p1.word(hdr::Level);
    const int first = p1.word(hdr::First);
    const int used = Used(p1);
    // The root must be an index page without a context header, so its first own token is at
    // position 1, and a store has at least the two pages that creation writes.
    if (level < 1 || first != 1 || used <= 1 || used > kTokenArea || p1.word(hdr::Next) < 2)
      return fail(FileError::NotDatabase);
  }
  {
    PageRef p2 = cache_.GetPage(*file, 2);
    if (file->status != BlockOk) return fail(ReadFileError(file->status));
    const uint8_t* d = p2.data();
    const int used = Used(p2);
    if (p2.word(hdr::Level) != 0 || p2.word(hdr::First) != 1 || used <= 1 ||
        used > kTokenArea || PosByte(d, 1) != 0x00)
      return fail(FileError::NotDatabase);
    const int len = PosByte(d, 2);
    // The value is cut to what lies inside the used bytes, so a damaged length cannot bring bytes
    // past them into the comparison. With 16 used and length 13, 13 bytes are available.
    const int avail = std::min(len, used - 2);
    // Only the first five stamp bytes count. Positions 3 to 6 must hold "HBAM", or this is no
    // database; position 7 holds the version byte, and a different one gives OtherStoreVersion.
    // The rest of the stamp is not compared.
    if (avail < 4 || std::memcmp(d + 9 + 3, kStoreStamp.data(), 4) != 0)
      return fail(FileError::NotDatabase);
    if (avail < 5 || PosByte(d, 7) != static_cast<uint8_t>(kStoreStamp[4]))
      return fail(FileError::OtherStoreVersion);
  }
  BecomeMain(s, std::move(file));
  return true;
}

// Closing a closed slot succeeds without effect. For a main slot the result tells whether the
// commit went through; the slot is closed in either case.
bool Store::CloseStoreFile(int slot) {
  CheckNumber(slot);
  Slot& s = slots_[slot];
  if (s.type == SlotType::Closed) return true;
  Busy busy(*this);
  // A sub-tree slot owns nothing, so closing it writes nothing and leaves the file to its main
  // slot.
  if (s.type != SlotType::Main) {
    s.type = SlotType::Closed;
    s.cur = Cursor{};
    s.path = KeyPath{};
    return true;
  }
  // However the writing ends (a report may escape from it), the slot and its file go: a
  // closed file never stays behind an open slot.
  struct CloseAtEnd {
    Store& store;
    Slot& slot;
    ~CloseAtEnd() { store.CloseMain(slot); }
  } closeAtEnd{*this, s};
  cache_.FlushPages();
  // The result is worked out before closeAtEnd is destroyed, so the commit still finds the file in
  // the slot.
  return CommitFile(s, true);
}

void Store::CloseMain(Slot& s) {
  BlockFile* f = s.owned.get();
  // The mark is cleared only by a successful commit, so here it means that changes were written
  // but never committed.
  if (f && f->written) ++uncommittedCloses_;  // rolled back as the file is let go
  // Sub-tree slots on this file must be closed before it is released, or their cursors would keep
  // a pointer to a destroyed BlockFile.
  for (Slot& other : slots_)
    if (&other != &s && other.type == SlotType::Subtree && other.cur.file == f) {
      other.type = SlotType::Closed;
      other.cur = Cursor{};
      other.path = KeyPath{};
    }
  ReleaseFile(s);
  s.type = SlotType::Closed;
  s.cur = Cursor{};
  s.path = KeyPath{};
  s.commitReported = false;
}

// Commits until it succeeds, the user gives up or a retry makes no sense. A file with nothing
// written counts as committed. After a failure the written mark stays, so a later flush or the
// close tries again.
bool Store::CommitFile(Slot& s, bool reportAgain) {
  BlockFile& f = *s.owned;
  while (f.written) {
    io_.CommitBlockFile(f);
    if (f.status == BlockOk) {
      f.written = false;
      s.commitReported = false;
      return true;
    }
    // A replaced file is reported and not tried again.
    if (f.replaced) {
      events_.FileReplaced();
      return false;
    }
    // Cancelled: the user has just answered the critical-error prompt about it.
    if (f.status == BlockCancelled || (s.commitReported && !reportAgain)) return false;
    // With reportAgain false a failure is reported once: a second one, even in a retry the user
    // asked for, returns silently. A successful commit clears the mark, so a new failure is
    // reported again.
    s.commitReported = true;
    if (!events_.CommitFailed(f.lastIo == IoStatus::NoSpace)) return false;
  }
  return true;
}

// The pages of the whole cache go out first, then each main slot commits its own file. One failed
// commit does not stop the others.
void Store::FlushStore() {
  Busy busy(*this);
  cache_.FlushPages();
  for (Slot& s : slots_)
    if (s.type == SlotType::Main) CommitFile(s, true);
}

// True means that waiting input cut the work short and there may be more to do; false means that
// the pass is finished or could not start because the store is busy.
bool Store::FlushStoreInterruptible() {
  // Called by the key reader while a report of a store operation waits for a key: the
  // operation is half done, so nothing may be written now.
  if (busyDepth_ > 0) return false;
  Busy busy(*this);
  if (cache_.FlushPagesInterruptible()) return true;
  for (Slot& s : slots_)
    if (s.type == SlotType::Main && s.owned->written) {
      CommitFile(s, false);
      // Input is looked for after each commit, so with several files open a key waits for one
      // commit at most.
      if (events_.KeyWaiting()) return true;
    }
  return false;
}

// ---- keys ----

namespace {

ValueKind KindOf(const Tok& t) { return t.isOpen() ? ValueKind::Group : ValueKind::Entry; }

// Puts a cursor on a token but leaves its file alone, so the file must be set already. Pass direct
// only when the token is a member of the slot's own group: OpenCurrentSubtreeInto and PutInOrder
// then build its full path from the slot's path without reading the groups around it.
void SetCurrent(Cursor& c, const Tok& t, bool direct = false) {
  c.page = t.page;
  c.start = static_cast<uint16_t>(t.start);
  c.end = static_cast<uint16_t>(t.end);
  c.kind = t.isOpen() ? CurKind::Group : CurKind::Entry;
  c.direct = direct;
}

// Whether the full key k names a key directly in the slot's group.
bool OneComponentBelow(const KeyPath& path, const KeyPath& k) {
  // Comparing lengths is enough because k comes from FullKey and so begins with the path. With
  // path A, the key A, B is one below and A, B, C is not.
  return k.comps.size() == path.comps.size() + 1;
}

// Groups and empty entries have no value bytes and give an empty string.
std::string ValueOf(StoreTree& tree, const Tok& t) {
  if (t.kind != TokenKind::Entry && t.kind != TokenKind::ShortEntry) return {};
  PageRef p = tree.Page(t.page);
  return std::string(reinterpret_cast<const char*>(p.data() + 9 + t.valuePos),
                     static_cast<size_t>(t.valueLen));
}

}  // namespace

// Searches down to the leaf level. A missing key leaves the cursor in the gap where it would
// stand, so a following StoreNext gives the next larger key of that group.
bool Store::Seek(Slot& s, StoreTree& tree, std::string_view key, Tok& found) {
  const KeyPath k = FullKey(s, key, true);
  const SearchResult r = tree.Descend(k, 0);
  if (!r.found) {
    s.cur.Gap(r.tok.page, static_cast<uint16_t>(r.tok.start));
    return false;
  }
  SetCurrent(s.cur, r.tok, OneComponentBelow(s.path, k));
  found = r.tok;
  return true;
}

// An empty value can mean a missing key, an empty entry or a group; the result and kind tell them
// apart.
bool Store::StoreGet(int slot, std::string_view key, std::string& value, ValueKind* kind) {
  Slot& s = Use(slot);
  Busy busy(*this);
  StoreTree tree = TreeFor(s);
  Tok t;
  const bool found = Seek(s, tree, key, t);
  value = found ? ValueOf(tree, t) : std::string();
  if (kind) *kind = found ? KindOf(t) : ValueKind::None;
  return found;
}

std::string Store::StoreValue(int slot, std::string_view key) {
  std::string value;
  if (!StoreGet(slot, key, value)) return {};
  return value;
}

bool Store::StoreSeek(int slot, std::string_view key, ValueKind* kind) {
  Slot& s = Use(slot);
  Busy busy(*this);
  StoreTree tree = TreeFor(s);
  Tok t;
  const bool found = Seek(s, tree, key, t);
  if (kind) *kind = found ? KindOf(t) : ValueKind::None;
  return found;
}

// Moves the slot's cursor just as a seek does.
bool Store::StoreHas(int slot, std::string_view key) { return StoreSeek(slot, key); }

// Tries the place right after the current token first, which spares keys put in ascending order a
// search from the root, and falls back to the search. The cursor ends on the stored key.
void Store::StorePut(int slot, std::string_view key, std::string_view value) {
  Slot& s = Use(slot, true);
  Busy busy(*this);
  // The length is stored in one byte.
  if (value.size() > 255) Misuse("a value longer than 255 bytes");
  KeyPath k = FullKey(s, key, false);
  StoreTree tree = TreeFor(s);
  const bool put = PutInOrder(s, tree, k, value) || PutSearched(s, tree, k, value);
  // After a successful put the cursor stands on this key, so its full path is kept for the next
  // PutInOrder. After a failed one the path is not known.
  s.putKnown = put;
  if (put) s.putPath = std::move(k);
}

// Stores a key after a full search. A value of the old length is overwritten in place; otherwise
// an existing key is deleted and inserted again. A key with the group marker skips the shortcuts,
// so a group found under it is replaced by an empty one.
bool Store::PutSearched(Slot& s, StoreTree& tree, const KeyPath& k, std::string_view value) {
  const bool direct = OneComponentBelow(s.path, k) && !k.groupMarker;
  SearchResult r = tree.Descend(k, kAnyLevel);
  if (r.underEntry) {
    tree.Error();  // a key under an entry that holds a value
    return false;
  }
  if (r.found && r.level == 0 && !k.groupMarker) {
    const bool hasValue = r.tok.kind == TokenKind::Entry || r.tok.kind == TokenKind::ShortEntry;
    const size_t oldLen = hasValue ? static_cast<size_t>(r.tok.valueLen) : 0;
    // With equal lengths no token moves, so "abc" can become "xyz" by rewriting three bytes, while
    // "ab" needs the delete and insert below. A group counts as length 0 here, so an empty value
    // leaves it as it is.
    if (oldLen == value.size()) {
      if (!value.empty()) {
        PageRef p = tree.Page(r.tok.page);
        std::memcpy(p.data() + 9 + r.tok.valuePos, value.data(), value.size());
        p.MarkDirty();
      }
      SetCurrent(s.cur, r.tok, direct);
      return true;
    }
  }
  if (r.found && r.level > 0 && !k.groupMarker && value.empty()) {
    // The empty value put on a group leaves the group and its content as they are, also
    // when the group stands on an index level (deleting it there would lose its content).
    const SearchResult leaf = tree.Descend(k, 0);
    if (leaf.found && leaf.tok.isOpen()) {
      SetCurrent(s.cur, leaf.tok);
      return true;
    }
  }
  if (r.found) {
    tree.DeleteKey(k, r);
    // The deletion may have changed the pages, so the insert place is searched again. The key must
    // be gone now; finding it still there means damage.
    r = tree.Descend(k, 0);
    if (r.found || r.underEntry) tree.Damaged();
  }
  // The first r.matched components exist already, so only the rest of the path has to be created.
  // The returned place is where the new token ended up.
  const StoreTree::Placed w = tree.InsertPath(r.tok.page, r.tok.start, k, r.matched, value);
  SetCurrent(s.cur, tree.Read(w.page, w.pos), direct);
  return true;
}

// Inserts behind the current token when the neighbouring tokens prove that the key belongs there.
// False changes nothing and leaves the work to PutSearched. It needs the full path of the current
// token, taken from the last put or, for a direct member, from the slot's path and the token's
// key.
bool Store::PutInOrder(Slot& s, StoreTree& tree, const KeyPath& k, std::string_view value) {
  const Cursor& c = s.cur;
  if (c.kind == CurKind::None || (!s.putKnown && !c.direct)) return false;
  const Tok cur = tree.Read(c.page, c.start);
  // The token is read again and must still match the cursor in page, end and kind; otherwise the
  // known path may not belong to it.
  if (cur.page != c.page || cur.end != c.end || cur.isOpen() != (c.kind == CurKind::Group) ||
      cur.isEnd())
    return false;
  KeyPath direct;
  if (!s.putKnown) {
    direct.comps = s.path.comps;
    direct.comps.push_back(cur.Key());
  }
  const std::vector<std::string>& at = s.putKnown ? s.putPath.comps : direct.comps;
  const auto bytes = [](const std::string& comp) {
    return reinterpret_cast<const uint8_t*>(comp.data());
  };
  const auto size = [](const std::string& comp) { return static_cast<int>(comp.size()); };
  // The last component of the path must also be the key of the token the cursor stands on.
  if (at.empty() || CompareBytes(cur.key, cur.keyLen, bytes(at.back()), size(at.back())) != 0)
    return false;
  // d: the components the new key shares with the current one, which it must follow.
  const size_t m = at.size();
  // With the current key A, B, C and the new key A, D, d becomes 1: they share A and part at B and
  // D.
  size_t d = 0;
  while (d < m && d < k.comps.size() && k.comps[d] == at[d]) ++d;
  if (d == k.comps.size()) return false;  // the same key, or one before it
  Tok before = cur;                       // the token after which the new key goes
  if (d == m) {
    // Inside the current group, after its empty-key entry if it has one.
    if (!cur.isOpen()) return false;  // a key under an entry: the search reports it
    // The empty key sorts before all others, so its entry stays first and the new member goes
    // after it.
    const Tok first = tree.Read(cur.page, cur.end);
    if (first.isEntry() && first.keyLen == 0) before = first;
  } else {
    // The new component must sort after the current one, or its place lies further back.
    if (CompareBytes(bytes(k.comps[d]), size(k.comps[d]), bytes(at[d]), size(at[d])) <= 0)
      return false;
    // A new sibling of a group goes after the whole group, not behind its opening.
    if (cur.isOpen()) before = tree.SkipGroup(cur);
    // Out of the groups the current key lies in below the shared ones: nothing may follow
    // in them, since it would sort before the new key.
    for (size_t level = m - 1; level > d; --level) {
      // Each group left must end right here. From A, B, C to A, D one end is passed, that of B;
      // another member after C would make the new key's place uncertain to this check.
      const Tok end = tree.Read(before.page, before.end);
      if (!end.isEnd()) return false;
      before = end;
    }
  }
  // The new key must also sort before what follows. An equal key is refused too, as replacing it
  // is the work of PutSearched.
  const Tok next = tree.Read(before.page, before.end);
  if (!next.isEnd() &&
      CompareBytes(next.key, next.keyLen, bytes(k.comps[d]), size(k.comps[d])) <= 0)
    return false;
  const StoreTree::Placed w = tree.InsertPath(before.page, before.end, k, d, value);
  SetCurrent(s.cur, tree.Read(w.page, w.pos), OneComponentBelow(s.path, k) && !k.groupMarker);
  return true;
}

// Deleting a missing key is no error. Either way the cursor is left in the gap where the key stood
// or would stand, so a walk goes on from there.
void Store::StoreDelete(int slot, std::string_view key) {
  Slot& s = Use(slot);
  Busy busy(*this);
  const KeyPath k = FullKey(s, key, false);
  StoreTree tree = TreeFor(s);
  SearchResult r = tree.Descend(k, kAnyLevel);
  if (r.found) {
    tree.DeleteKey(k, r);
    r = tree.Descend(k, 0);
  } else if (r.level != 0) {
    // The search stopped on an index page, but a cursor has to stand on a leaf, so the search is
    // repeated down to level 0.
    r = tree.Descend(k, 0);
  }
  s.cur.Gap(r.tok.page, static_cast<uint16_t>(r.tok.start));
}

// ---- walking ----

bool Store::ReadCurrent(Slot& s, const Tok& t, std::string& key, std::string* value,
                        ValueKind* kind) {
  StoreTree tree = TreeFor(s);
  // The key comes back with its length byte in front, the form in which it can be passed to
  // StoreGet on the same slot.
  key = OneComponentKey(t.Key());
  if (value) *value = ValueOf(tree, t);
  if (kind) *kind = KindOf(t);
  SetCurrent(s.cur, t, true);
  return true;
}

namespace {

// depthBefore counts the groups opened since the page's first own token and can be negative. On a
// page with the tokens end, opening, entry, end, the values are 0, -1, 0, 0.
struct ScanTok {
  int start;
  int end;
  TokenKind kind;
  int keyLen;
  int depthBefore;
};

// The own tokens of a page from `first` up to `upto` (a token boundary), with their
// nesting relative to `first`.
std::vector<ScanTok> ScanPage(StoreTree& tree, uint16_t page, int upto, int& depthAfter) {
  PageRef p = tree.Page(page);
  const int used = p.word(hdr::Used);
  std::vector<ScanTok> toks;
  int depth = 0;
  Token t;
  int pos = p.word(hdr::First);
  while (pos < upto) {
    if (!DecodeToken(p.data(), pos, used, t)) tree.Damaged();
    toks.push_back(
        {t.start, t.end, t.kind, t.kind == TokenKind::ShortEntry ? 1 : t.keyLen, depth});
    if (t.kind == TokenKind::GroupOpen) ++depth;
    if (t.kind == TokenKind::GroupEnd) --depth;
    pos = t.end;
  }
  // The last token must end exactly at upto; passing it means that upto was no token boundary.
  if (pos != upto) tree.Damaged();
  depthAfter = depth;
  return toks;
}

}  // namespace

// Moves to the next or previous member of the slot's group, passing over nested groups as a whole
// and over the empty-key entry. At either end of the group it returns false and leaves the cursor
// where it was, so the step can be repeated.
bool Store::Step(int slot, bool forward, std::string& key, std::string* value,
                 ValueKind* kind) {
  Slot& s = Use(slot);
  Busy busy(*this);
  StoreTree tree = TreeFor(s);
  if (forward) {
    Tok t;
    if (s.cur.kind == CurKind::None) {
      // In a gap, the token at the position is already the next one; from a token, the step starts
      // behind it.
      t = tree.Read(s.cur.page, s.cur.start);
    } else {
      Tok cur = tree.Read(s.cur.page, s.cur.start);
      if (s.cur.kind == CurKind::Group && cur.isOpen()) cur = tree.SkipGroup(cur);
      t = tree.Read(cur.page, cur.end);
    }
    // Every token takes at least one byte, so a file has no more than 502 tokens a page. A longer
    // run can only come from damage such as a ring of pages.
    const long limit = static_cast<long>(tree.PageCount()) * kTokenArea;
    for (long steps = 0; t.isEntry() && t.keyLen == 0; ++steps) {  // the empty-key entry
      if (steps > limit) tree.Damaged();
      t = tree.Read(t.page, t.end);
    }
    if (t.isEnd()) return false;
    return ReadCurrent(s, t, key, value, kind);
  }
  // Backward: the token before the current one at the slot's level.
  uint16_t page = s.cur.page;
  int pos = s.cur.start;
  const long limit = static_cast<long>(tree.PageCount()) * 2 + 2;
  for (long hops = 0;; ++hops) {
    if (hops > limit) tree.Damaged();
    {
      PageRef p = tree.Page(page);
      if (pos <= p.word(hdr::First)) {
        if (p.word(hdr::Prev) == 0) return false;  // the start of the whole tree
        // The call moves page to the previous page of the level, and the position goes just past
        // that page's last token. The checks then start over, so a page without own tokens is
        // passed as well.
        pos = tree.NeighbourOfLevel(page, p, false).word(hdr::Used) + 1;
        continue;
      }
    }
    int depth = 0;
    std::vector<ScanTok> toks = ScanPage(tree, page, pos, depth);
    // There is at least one token here, since the position lies beyond the page's first one.
    const ScanTok last = toks.back();
    if (last.kind == TokenKind::GroupOpen) return false;  // the first place of the group
    if (last.kind != TokenKind::GroupEnd) {
      if (last.keyLen == 0) {  // the empty-key entry: look further back
        pos = last.start;
        continue;
      }
      return ReadCurrent(s, tree.Read(page, last.start), key, value, kind);
    }
    // A nested group ends here: find its opening, on this page or an earlier one.
    int need = depth;
    // The opening sought has the same nesting before it as the place after the end, which is need.
    // Searching from the back meets the right one first.
    toks.pop_back();
    for (long back = 0;; ++back) {
      if (back > limit) tree.Damaged();
      for (auto it = toks.rbegin(); it != toks.rend(); ++it)
        if (it->kind == TokenKind::GroupOpen && it->depthBefore == need)
          return ReadCurrent(s, tree.Read(page, it->start), key, value, kind);
      tree.NeighbourOfLevel(page, tree.Page(page), false);
      int endDepth = 0;
      toks = ScanPage(tree, page, tree.Page(page).word(hdr::Used) + 1, endDepth);
      // The nesting is counted anew from the start of the earlier page. If this page begins with
      // the group's end, need is -1; an earlier page with an entry, the opening and a member ends
      // at depth 1, so need becomes 0, which is the opening's depthBefore.
      need += endDepth;
    }
  }
}

bool Store::NextAcrossOnPage(Slot& s, Slot& p, StoreTree& tree, std::string& key,
                             std::string& group) {
  // Does the step of StoreNextAcross with one page reference when all tokens involved lie on the
  // cursor's page. Cursors, path and results are changed only once success is certain, so after
  // false the general way starts from the same state.
  if (s.cur.kind != CurKind::Entry) return false;
  PageRef page = tree.Page(s.cur.page);
  const uint8_t* d = page.data();
  const int used = page.word(hdr::Used);
  // The token at `pos`, when it lies on this page and is a member (not the empty-key entry).
  Token cur, t;
  const auto member = [&](int pos, Token& out) {
    // A position beyond the used bytes means that the next token is on another page, which is left
    // to the general way.
    return pos <= used && DecodeToken(d, pos, used, out) && !(out.isEntry() && out.keyLen == 0);
  };
  const auto assign = [&](const Token& from, std::string& out) {
    out.assign(1, static_cast<char>(from.keyLen));
    if (from.kind == TokenKind::ShortEntry)
      out += static_cast<char>(from.shortKey);
    else
      out.append(reinterpret_cast<const char*>(d + 9 + from.keyPos), from.keyLen);
  };
  const auto stand = [&](Cursor& c, const Token& on) {
    c.start = static_cast<uint16_t>(on.start);
    c.end = static_cast<uint16_t>(on.end);
    c.kind = on.kind == TokenKind::GroupOpen ? CurKind::Group : CurKind::Entry;
    c.direct = true;
  };
  if (!member(s.cur.start, cur) || !cur.isEntry() || cur.end != s.cur.end ||
      !member(cur.end, t))
    return false;
  if (t.kind != TokenKind::GroupEnd) {  // the next member of G
    assign(t, key);
    stand(s.cur, t);
    return true;
  }
  Token h, first;  // the group after G and its first member
  if (!member(t.end, h) || h.kind != TokenKind::GroupOpen || !member(h.end, first) ||
      first.kind == TokenKind::GroupEnd)
    return false;
  // The helper sets position and kind only, so the parent's cursor needs the page as well.
  p.cur.page = s.cur.page;
  stand(p.cur, h);
  // The slot now walks the next group, so the last component of its path changes from the old
  // group's key to the new one's.
  s.path.comps.back().assign(reinterpret_cast<const char*>(d + 9 + h.keyPos), h.keyLen);
  assign(h, group);
  assign(first, key);
  stand(s.cur, first);
  return true;
}

// Walks the members of group after group: at the end of the slot's group G it moves the parent to
// its next member, if that is a group, and the slot to the first key inside. The string group
// stays empty unless a new group was entered, which tells the caller when to start a new heading
// or total.
bool Store::StoreNextAcross(int slot, int parent, std::string& key, std::string& group) {
  Slot& s = Use(slot);
  Slot& p = Use(parent);
  Busy busy(*this);
  if (p.path.comps.size() + 1 != s.path.comps.size())
    Misuse("the parent slot is not on the group that holds the slot's");
  group.clear();
  // A parent that no longer stands on a group (its token went away): a step of the slot alone.
  if (p.cur.kind != CurKind::Group || p.cur.file != s.cur.file)
    return Step(slot, true, key, nullptr, nullptr);
  StoreTree tree = TreeFor(s);
  if (NextAcrossOnPage(s, p, tree, key, group)) return true;
  const long limit = static_cast<long>(tree.PageCount()) * kTokenArea;
  // The first token after `t` that is not the empty-key entry.
  const auto after = [&](Tok t) {
    t = tree.Read(t.page, t.end);
    for (long steps = 0; t.isEntry() && t.keyLen == 0; ++steps) {
      if (steps > limit) tree.Damaged();
      t = tree.Read(t.page, t.end);
    }
    return t;
  };
  Tok t;
  if (s.cur.kind == CurKind::None) {
    t = tree.Read(s.cur.page, s.cur.start);
    if (t.isEntry() && t.keyLen == 0) t = after(t);
  } else {
    Tok cur = tree.Read(s.cur.page, s.cur.start);
    if (s.cur.kind == CurKind::Group && cur.isOpen()) cur = tree.SkipGroup(cur);
    t = after(cur);
  }
  if (!t.isEnd()) return ReadCurrent(s, t, key, nullptr, nullptr);
  const Tok next = tree.Read(t.page, t.end);  // the parent's member after G
  // An entry or the end of the parent's group stops the walk, and so does an empty group below.
  // Both cursors then stay where they were.
  if (!next.isOpen()) return false;
  const Tok first = after(next);
  if (first.isEnd()) return false;
  // Parent cursor, slot path and slot cursor move together; if one lagged behind, later keys of
  // the slot would be looked up in the old group.
  SetCurrent(p.cur, next, true);
  s.path.comps.back().assign(reinterpret_cast<const char*>(next.key), next.keyLen);
  group = OneComponentKey(s.path.comps.back());
  return ReadCurrent(s, first, key, nullptr, nullptr);
}

bool Store::StoreCurrentKey(int slot, std::string& key) {
  Slot& s = Use(slot);
  Busy busy(*this);
  if (s.cur.kind == CurKind::None) return false;
  StoreTree tree = TreeFor(s);
  const Tok t = tree.Read(s.cur.page, s.cur.start);
  // A token at another place than the cursor's means that the cursor does not point to a token.
  if (t.page != s.cur.page || t.start != s.cur.start) tree.Damaged();
  key = OneComponentKey(t.Key());
  return true;
}

// Gives the last member of the group the cursor stands on without moving the cursor. A last member
// that is itself a group has an empty value.
bool Store::StoreLastInCurrent(int slot, std::string& key, std::string& value) {
  Slot& s = Use(slot);
  Busy busy(*this);
  if (s.cur.kind != CurKind::Group) Misuse("the current token is not a group");
  StoreTree tree = TreeFor(s);
  const Tok open = tree.Read(s.cur.page, s.cur.start);
  if (!open.isOpen()) tree.Damaged();
  Tok last;
  tree.SkipGroup(open, nullptr, &last);
  if (last.isEnd()) return false;
  key = OneComponentKey(last.Key());
  value = ValueOf(tree, last);
  return true;
}

bool Store::StoreNext(int slot, std::string& key, std::string& value, ValueKind* kind) {
  return Step(slot, true, key, &value, kind);
}
bool Store::StoreNextKey(int slot, std::string& key, ValueKind* kind) {
  return Step(slot, true, key, nullptr, kind);
}
bool Store::StorePrev(int slot, std::string& key, std::string& value, ValueKind* kind) {
  return Step(slot, false, key, &value, kind);
}
bool Store::StorePrevKey(int slot, std::string& key, ValueKind* kind) {
  return Step(slot, false, key, nullptr, kind);
}

void Store::StoreRewind(int slot) {
  Slot& s = Use(slot);
  Busy busy(*this);
  KeyPath k = s.path;
  // One zero byte is the smallest key after the empty one, so the search stops behind the
  // empty-key entry and before the first real member.
  k.comps.emplace_back(1, '\0');
  StoreTree tree = TreeFor(s);
  const SearchResult r = tree.Descend(k, 0);
  s.cur.Gap(r.tok.page, static_cast<uint16_t>(r.tok.start));
  if (r.found) tree.Error();  // the probe key (0) must not exist
}

// Leaves the cursor in the gap before the end of the slot's group, so that StorePrev gives the
// last member and StoreNext returns false.
void Store::StoreSeekEnd(int slot) {
  Slot& s = Use(slot);
  Busy busy(*this);
  KeyPath k = s.path;
  k.comps.emplace_back(1, '\xFF');
  StoreTree tree = TreeFor(s);
  const SearchResult r = tree.Descend(k, 0);
  Tok t = r.tok;
  if (r.matched < s.path.comps.size()) {
    s.cur.Gap(t.page, static_cast<uint16_t>(t.start));
    tree.Error();  // the slot's group is not there
    return;
  }
  if (r.found) {
    s.cur.Gap(t.page, static_cast<uint16_t>(t.start));
    tree.Error();  // the probe key (FF) must not exist
  }
  // Keys after (FF) (longer ones that begin with FF) still belong before the end.
  const long limit = static_cast<long>(tree.PageCount()) * kTokenArea;
  for (long steps = 0; !t.isEnd(); ++steps) {
    if (steps > limit) tree.Damaged();
    // The members of a nested group do not belong to this level, and its end must not be taken for
    // the end of the slot's group.
    if (t.isOpen()) t = tree.SkipGroup(t);
    t = tree.Read(t.page, t.end);
  }
  s.cur.Gap(t.page, static_cast<uint16_t>(t.start));
}

// ---- sub-trees ----

void Store::OpenFrom(Slot& parent, KeyPath path, const Cursor& at, int newSlot) {
  CheckNumber(newSlot);
  Slot& n = slots_[newSlot];
  // Turning another main slot into a sub-tree would leave its file without a slot that closes it.
  if (n.type == SlotType::Main && &n != &parent) Misuse("a sub-tree opened into a main slot");
  // The cursor is copied and its file taken from the parent before n changes, since the new slot
  // may be the parent itself.
  Cursor c = at;
  c.file = parent.cur.file;
  n.type = SlotType::Subtree;
  n.path = std::move(path);
  n.path.groupMarker = false;
  n.cur = c;
  n.putKnown = false;
}

bool Store::OpenSubtreeInto(int slot, std::string_view key, int newSlot) {
  Slot& s = Use(slot);
  CheckNumber(newSlot);
  Busy busy(*this);
  KeyPath k = FullKey(s, key, false);
  // Without the marker the search finds the group's opening token, which is needed here.
  k.groupMarker = false;
  StoreTree tree = TreeFor(s);
  const SearchResult r = tree.Descend(k, 0);
  if (!r.found || !r.tok.isOpen()) {
    tree.Error();  // the group must exist
    return false;
  }
  SetCurrent(s.cur, r.tok);
  Cursor at;
  // Just past the opening, so the first forward step gives the first member.
  at.Gap(r.tok.page, static_cast<uint16_t>(r.tok.end));
  OpenFrom(s, std::move(k), at, newSlot);
  return true;
}

// Opens a group with the cursor already on one of its members, by a single search for both. A
// missing member is no error: it returns false and changes neither slot.
bool Store::OpenSubtreeAtInto(int slot, std::string_view group, std::string_view member,
                              int newSlot) {
  Slot& s = Use(slot);
  CheckNumber(newSlot);
  Busy busy(*this);
  KeyPath one;
  if (!ParseStoreKey(member, one) || one.comps.size() != 1 || one.comps[0].empty() ||
      one.groupMarker)
    Misuse("a member of one component expected");
  KeyPath k = FullKey(s, group, false);
  if (k.groupMarker) Misuse("a group named without its empty component expected");
  k.comps.push_back(one.comps[0]);
  StoreTree tree = TreeFor(s);
  const SearchResult r = tree.Descend(k, 0);
  if (!r.found) return false;
  k.comps.pop_back();
  OpenFrom(s, std::move(k), Cursor{}, newSlot);
  // Set after OpenFrom, which overwrites the whole cursor and gives it its file.
  SetCurrent(slots_[newSlot].cur, r.tok, true);
  return true;
}

void Store::CreateSubtreeInto(int slot, std::string_view key, int newSlot) {
  std::string k(key);
  // The empty component at the end makes the key name a group: 01 05 becomes 01 05 00.
  if (k.empty() || k.back() != '\0') k += '\0';
  {
    Busy busy(*this);
    StorePut(slot, k, {});
    OpenCurrentSubtreeInto(slot, newSlot);
  }
}

void Store::OpenCurrentSubtreeInto(int slot, int newSlot) {
  Slot& s = Use(slot);
  CheckNumber(newSlot);
  Busy busy(*this);
  if (s.cur.kind != CurKind::Group) Misuse("the current token is not a group");
  StoreTree tree = TreeFor(s);
  const Tok t = tree.Read(s.cur.page, s.cur.start);
  if (!t.isOpen()) tree.Damaged();
  // The group's full path: the slot's own and the group's key for a group right in the
  // slot's group (a walk's step, a get of one component); else the groups open at its
  // opening (the token may lie several levels below the slot's group, after a put or get of
  // a longer key), read from its page.
  KeyPath path = s.path;
  if (!s.cur.direct) path.comps = tree.OpenGroupsAt(t.page, t.start);
  path.comps.push_back(t.Key());
  Cursor at;
  at.Gap(t.page, static_cast<uint16_t>(t.end));
  OpenFrom(s, std::move(path), at, newSlot);
}

// The copy gets the same path and place but its own cursor, so the two slots walk independently
// afterwards. Copying a slot onto itself does nothing.
void Store::CopySlotInto(int source, int dest) {
  Slot& s = Use(source);
  CheckNumber(dest);
  if (source == dest) return;
  Busy busy(*this);
  OpenFrom(s, s.path, s.cur, dest);
  slots_[dest].cur = s.cur;
}

int Store::OpenSubtree(int slot, std::string_view key) {
  // Checked before a number is taken from the pool, so a closed slot is reported first.
  Use(slot);
  const int n = AllocSlot();
  if (!OpenSubtreeInto(slot, key, n)) {
    // The number goes back to the pool, and -1 tells the caller that there is nothing to close.
    FreeSlot(n);
    return -1;
  }
  return n;
}

int Store::CreateSubtree(int slot, std::string_view key) {
  Use(slot);
  const int n = AllocSlot();
  CreateSubtreeInto(slot, key, n);
  return n;
}

int Store::OpenCurrentSubtree(int slot) {
  Use(slot);
  const int n = AllocSlot();
  OpenCurrentSubtreeInto(slot, n);
  return n;
}

int Store::CopySlot(int source) {
  Use(source);
  const int n = AllocSlot();
  CopySlotInto(source, n);
  return n;
}

void Store::CloseSlot(int slot) {
  if (slot < kFirstPoolSlot || slot > kLastPoolSlot) {
    cache_.FlushPages();
    events_.InternalError("CloseSlot of a fixed slot number");
  }
  // Closed before its number is given back, so the pool does not lend a slot that is still open.
  CloseStoreFile(slot);
  FreeSlot(slot);
}

// ---- the pool ----

void Store::InitSlots() {
  lent_.fill(false);
  nextCandidate_ = kFirstPoolSlot;
  poolCount_ = 0;
  poolHighest_ = 0;
}

// Lends a free pool number, searching from nextCandidate_ and wrapping from the last number to the
// first. The loop looks at each number once, so leaving it means that all are lent. poolHighest_
// keeps the largest count lent at one time.
int Store::AllocSlot() {
  int n = nextCandidate_;
  for (int tries = 0; tries <= kLastPoolSlot - kFirstPoolSlot; ++tries) {
    if (!lent_[n]) {
      lent_[n] = true;
      nextCandidate_ = n == kLastPoolSlot ? kFirstPoolSlot : n + 1;
      ++poolCount_;
      if (poolCount_ > poolHighest_) poolHighest_ = poolCount_;
      return n;
    }
    n = n == kLastPoolSlot ? kFirstPoolSlot : n + 1;
  }
  cache_.FlushPages();
  events_.TooManyFiles();
  std::abort();  // the report does not return
}

void Store::FreeSlot(int slot) {
  if (slot < kFirstPoolSlot || slot > kLastPoolSlot)
    Misuse("FreeSlot of a number outside the pool");
  // Freeing a number that is not lent leaves the count alone, so poolCount_ stays equal to the
  // numbers marked as lent.
  if (lent_[slot]) {
    lent_[slot] = false;
    --poolCount_;
  }
  // The freed number is the first one the next AllocSlot tries.
  nextCandidate_ = slot;
}

int Store::CompressFile(int slot) {
  Slot& s = Use(slot);
  Busy busy(*this);
  // Marks the compression as running, so that a call of Compress from inside it is recognised as
  // running out of room.
  Flag flag(compressing_);
  StoreTree tree = TreeFor(s);
  return CompressStoreFile(tree);
}

// ---- inspection ----

bool Store::IsOpen(int slot) const {
  return slot >= 0 && slot < kSlotCount && slots_[slot].type != SlotType::Closed;
}
bool Store::IsMainSlot(int slot) const {
  return slot >= 0 && slot < kSlotCount && slots_[slot].type == SlotType::Main;
}
// Works for sub-tree slots too, as it takes the file from the cursor and not from the owner. A
// closed or invalid slot gives null.
BlockFile* Store::FileOf(int slot) const {
  if (!IsOpen(slot)) return nullptr;
  return const_cast<BlockFile*>(slots_[slot].cur.file);
}
// The components are joined, each in its key form. The result is empty for a closed slot and also
// for one at the top of its file.
std::string Store::PathOf(int slot) const {
  std::string out;
  if (!IsOpen(slot)) return out;
  for (const std::string& c : slots_[slot].path.comps) out += OneComponentKey(c);
  return out;
}

}  // namespace cv
