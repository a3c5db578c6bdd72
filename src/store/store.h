// The keyed store: the programming interface over store files. Callers never see pages:
// they name a TreeSlot (0..100) standing for an open file (a main slot) or for one group
// inside it (a sub-tree slot), and get, put, delete, test and walk keys relative to that
// group. Each slot remembers a current position, which stays on its token while other
// slots of the same file change the file.
//
// Keys are StoreKeys: components of 1..63 bytes, each a length byte and the bytes; a
// trailing length-0 byte names a group: MakeKey({"\x05"}) + '\0' is (5)(), the group (5).
//
// Kinds: StoreGet, StoreNext and StorePrev report what they found in a ValueKind: Entry
// for a key holding a value (also an empty one) and Group for a group, whose value comes
// back empty. (The byte form of the same: an empty value with kind 1 for an empty entry,
// 2 for a group.)
//
// The empty-key empty entry (the byte 80) that stands right after the opening of every
// group made by putting a key that ends with the empty component, and the version stamp at
// the top, are never returned by StoreNext/StorePrev: walks skip them, and StorePrev
// reports the start of the group before them.
//
// Damage, misuse and a full disk are reported through StoreEvents (the store never draws):
// InternalError for an operation on a closed slot or a malformed key, ErrorInFile for a
// key that must exist and does not, FileDamaged for pages that cannot be right. Every
// operation turns the busy mark on at entry and off at exit.
//
// REQUIRES: the BlockIo and StoreEvents outlive the store.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/block_file.h"
#include "store/file_error.h"
#include "store/page_cache.h"
#include "store/store_events.h"
#include "store/store_tree.h"

namespace cv {

constexpr int kSlotCount = 101;
constexpr int kFirstPoolSlot = 21;
constexpr int kLastPoolSlot = 100;

enum class ValueKind : uint8_t { None = 0, Entry = 1, Group = 2 };

class Store {
 public:
  Store(BlockIo& io, StoreEvents& events, size_t cachePages);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  FileError fileError() const { return fileError_; }
  void setFileError(FileError code) { fileError_ = code; }
  PageCache& cache() { return cache_; }
  StoreEvents& events() { return events_; }

  // ---- files ----
  [[nodiscard]] bool CreateStoreFile(int slot, std::string_view name);
  // `writable` false: the file is read only, under the shared lock (a lookup file).
  [[nodiscard]] bool OpenStoreFile(int slot, std::string_view name, bool writable = true);
  // Main slot: writes the dirty pages, commits, forgets them and closes the file (and
  // every sub-tree slot still open on it). Any slot: marks it closed. False when the
  // commit failed (StoreEvents::CommitFailed was told): the changes since the last commit
  // are then rolled back. The slot is closed however the close ends, also when a report
  // escapes from it.
  bool CloseStoreFile(int slot);
  // Writes the dirty pages and commits every file with changes. A commit that fails keeps
  // the file's written flag (the next flush tries again) and is reported through
  // StoreEvents::CommitFailed.
  void FlushStore();
  // Returns true when it stopped because a key was waiting. Does nothing while a store
  // operation runs (it is then called from inside a report of that operation). A failed
  // commit is reported only once until a commit of that file works again.
  bool FlushStoreInterruptible();
  // Files closed whose last changes could not be committed (they were rolled back).
  int uncommittedCloses() const { return uncommittedCloses_; }

  // ---- keys ----
  // Results that say whether a key, a token or a slot is there are [[nodiscard]]: a caller
  // that wants only the slot standing at a key calls StoreSeek.
  [[nodiscard]] bool StoreGet(int slot, std::string_view key, std::string& value,
                              ValueKind* kind = nullptr);
  // As StoreGet, for a caller that takes a missing key as the empty value.
  std::string StoreValue(int slot, std::string_view key);
  // As StoreGet without the value, for a caller that wants the slot standing at the key
  // (or at the place where it would be).
  bool StoreSeek(int slot, std::string_view key, ValueKind* kind = nullptr);
  [[nodiscard]] bool StoreHas(int slot, std::string_view key);
  // Puts in order need no search. When the key sorts after the key of the slot's last put
  // (or after the entry a walk of the slot stands on) and before the token that follows
  // there, it goes in right there: after the put of (8)(node)(key)(record), a put of
  // (8)(node)(key)(record2), (8)(node)(key2)(record3) or (8)(node2)(key)(record) costs
  // the insertion alone, as long as nothing between them sorts in their way. The key may
  // lie any number of components below the slot, and below the last put key's own group
  // (a put of (5)(r)() then of (5)(r)(f)). Any other call on the slot in between (a get,
  // a step, a delete) makes the next put search from the root. The file is byte for byte
  // the one that puts which search make: the place is the same, and so are the splits and
  // separators. So a run that writes many keys (a sorted index, imported records) puts
  // them in key order through one slot and calls nothing else on that slot meanwhile.
  void StorePut(int slot, std::string_view key, std::string_view value);
  void StorePutEmpty(int slot, std::string_view key) { StorePut(slot, key, {}); }
  void StoreDelete(int slot, std::string_view key);

  // ---- walking ----
  // `key` receives a one-component StoreKey.
  [[nodiscard]] bool StoreNext(int slot, std::string& key, std::string& value,
                               ValueKind* kind = nullptr);
  [[nodiscard]] bool StoreNextKey(int slot, std::string& key, ValueKind* kind = nullptr);
  [[nodiscard]] bool StorePrev(int slot, std::string& key, std::string& value,
                               ValueKind* kind = nullptr);
  [[nodiscard]] bool StorePrevKey(int slot, std::string& key, ValueKind* kind = nullptr);
  void StoreRewind(int slot);
  void StoreSeekEnd(int slot);
  // A forward walk that goes on into the next group: `slot` is a sub-tree slot on a group
  // G and `parent` a slot on the group that holds G, standing on G. As StoreNextKey on
  // `slot`, with `group` cleared; at the end of G, when the member after G is a group H
  // that holds a member: `slot` becomes a slot on H standing on its first member (the
  // key), `parent` stands on H, and `group` receives H's key. False, neither slot moved,
  // when G ends and no such H follows (or `parent` no longer stands on a group: the token it
  // stood on went away). One call instead of the four of a step on `parent`,
  // a sub-tree slot opened on H and a step on it: a walker through a node's key groups.
  [[nodiscard]] bool StoreNextAcross(int slot, int parent, std::string& key,
                                     std::string& group);
  // The key of the token the slot stands on (a one-component key); false when it stands at a
  // gap (the token it stood on went away). The slot does not move.
  [[nodiscard]] bool StoreCurrentKey(int slot, std::string& key);
  // The last member of the group `slot` stands on (its key and value), read in one pass over
  // the group without a search; the slot does not move. False when the group holds none.
  [[nodiscard]] bool StoreLastInCurrent(int slot, std::string& key, std::string& value);

  // ---- sub-trees ----
  // The key names a group, with or without the trailing empty component. False when it is
  // not there (an error in the file, reported).
  bool OpenSubtreeInto(int slot, std::string_view key, int newSlot);
  // As OpenSubtreeInto of `group`, then StoreSeek of its member `member` (one component) on
  // the new slot, in one search; `slot` does not move. False, nothing opened and nothing
  // reported, when the member is not there.
  bool OpenSubtreeAtInto(int slot, std::string_view group, std::string_view member,
                         int newSlot);
  void CreateSubtreeInto(int slot, std::string_view key, int newSlot);
  void OpenCurrentSubtreeInto(int slot, int newSlot);
  void CopySlotInto(int source, int dest);
  // As the ...Into forms, on a slot lent by AllocSlot (returned; -1 when the key is not
  // there: the slot has been given back).
  [[nodiscard]] int OpenSubtree(int slot, std::string_view key);
  [[nodiscard]] int CreateSubtree(int slot, std::string_view key);
  [[nodiscard]] int OpenCurrentSubtree(int slot);
  [[nodiscard]] int CopySlot(int source);
  void CloseSlot(int slot);

  // ---- the slot pool ----
  [[nodiscard]] int AllocSlot();
  void FreeSlot(int slot);
  void InitSlots();

  // ---- reports, also for the units built on the store ----
  // Both write the dirty pages first, then tell StoreEvents: an error in the file (returns
  // when the user goes on), or misuse by the program (does not return).
  void ReportErrorInFile();
  [[noreturn]] void Misuse(std::string_view what);

  // Compresses the slot's file now (as a full disk would); returns the pages freed.
  int CompressFile(int slot);

  // ---- inspection (tools and tests) ----
  [[nodiscard]] bool IsOpen(int slot) const;
  [[nodiscard]] bool IsMainSlot(int slot) const;
  [[nodiscard]] BlockFile* FileOf(int slot) const;
  // The key path of the slot's group from the top of the file.
  [[nodiscard]] std::string PathOf(int slot) const;
  // Where the slot stands (tests and tools).
  [[nodiscard]] Cursor CursorOf(int slot) const {
    return IsOpen(slot) ? slots_[slot].cur : Cursor{};
  }
  int poolCount() const { return poolCount_; }
  int poolHighest() const { return poolHighest_; }

 private:
  friend class GroupWriter;  // writes a group's new members as runs of tokens (group_writer.h)
  enum class SlotType : uint8_t { Closed = 0, Main = 1, Subtree = 2 };
  struct Slot {
    SlotType type = SlotType::Closed;
    Cursor cur;
    KeyPath path;                      // the slot's group from the top of the file
    std::unique_ptr<BlockFile> owned;  // main slots
    bool commitReported = false;       // a failed commit was reported, none worked since
    // The full path of the key the slot's last put wrote, while the slot still stands on it.
    KeyPath putPath;
    bool putKnown = false;
  };
  // Turns the busy mark on for the outermost store call and off when it ends, however it
  // ends.
  class Busy {
   public:
    explicit Busy(Store& s) : s_(s) {
      if (s_.busyDepth_++ == 0) s_.events_.BusyMark(true);
    }
    ~Busy() {
      if (--s_.busyDepth_ == 0) s_.events_.BusyMark(false);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Store& s_;
  };

  // The open slot, or InternalError. Unless `keepPutPlace`, the slot's next put searches
  // (the call may move the slot off the key it last put).
  Slot& Use(int slot, bool keepPutPlace = false);
  // The closed slot becomes the main slot of a file just created or opened, standing at
  // the top of the file.
  void BecomeMain(Slot& s, std::unique_ptr<BlockFile> file);
  void CheckNumber(int slot);
  StoreTree TreeFor(Slot& s);
  // The slot's path followed by the key; InternalError when the key is malformed.
  KeyPath FullKey(const Slot& s, std::string_view key, bool allowEmpty);
  void Compress(BlockFile& file);
  void ReleaseFile(Slot& s);
  // Commits a main slot's file when it has changes; true when nothing is left uncommitted.
  // A failure is reported unless it was already and `reportAgain` is clear.
  bool CommitFile(Slot& s, bool reportAgain);
  // Closes a main slot, the sub-tree slots on its file and the file itself.
  void CloseMain(Slot& s);
  // Searches the key from the slot's group down to the leaves; the slot stands at it (true,
  // `found` is its token) or at the place where it would be.
  bool Seek(Slot& s, StoreTree& tree, std::string_view key, Tok& found);
  // A key that sorts between the token the slot stands on (whose path is known: the last
  // put key, or a token right in the slot's group) and the token after that key's place
  // goes in right there, without a search from the root: the place the search would find,
  // so the bytes are the same. False (nothing done) when that is not the case.
  bool PutInOrder(Slot& s, StoreTree& tree, const KeyPath& k, std::string_view value);
  // The put through a search from the root. False when the key cannot be put (an error in
  // the file was reported).
  bool PutSearched(Slot& s, StoreTree& tree, const KeyPath& k, std::string_view value);
  bool ReadCurrent(Slot& s, const Tok& t, std::string& key, std::string* value,
                   ValueKind* kind);
  // StoreNextAcross where every token it reads lies on the page of the slot's entry, read
  // there in place; false, nothing moved, when that is not so.
  bool NextAcrossOnPage(Slot& s, Slot& p, StoreTree& tree, std::string& key,
                        std::string& group);
  bool Step(int slot, bool forward, std::string& key, std::string* value, ValueKind* kind);
  void OpenFrom(Slot& parent, KeyPath path, const Cursor& at, int newSlot);
  BlockFile& FileOfSlot(Slot& s) { return *const_cast<BlockFile*>(s.cur.file); }

  BlockIo& io_;
  StoreEvents& events_;
  PageCache cache_;
  CursorRegistry cursors_;
  std::array<Slot, kSlotCount> slots_;
  FileError fileError_ = FileError::None;
  int busyDepth_ = 0;
  int uncommittedCloses_ = 0;
  bool compressing_ = false;
  // The pool of slots 21..100.
  std::array<bool, kSlotCount> lent_{};
  int nextCandidate_ = kFirstPoolSlot;
  int poolCount_ = 0;
  int poolHighest_ = 0;
};

}  // namespace cv
