// GroupWriter: writes new members into a group of an open file in key order, a page's worth
// of tokens at a time, instead of one StorePut each.
//
// The tree to write arrives in document order: OpenGroup or CreateGroup, then the group's
// members, then CloseGroup; PutEntry for an entry. Keys are bare components (1..63 bytes, no
// length byte), values at most 255 bytes. The file ends up byte for byte the one that
// StorePut of every key in key order through one slot gives (store.h: puts in order): each
// token goes in at the same place, the tokens that fit on the page as they come are put
// there together with one move of the bytes after them, and a token that does not fit goes
// in through the store's own insertion, which splits the page, names the new page in the
// level above and grows the root exactly as that put would. So the pages, their splits and
// their separators are those of the puts, and a file written either way reads and checks
// the same.
//
// What a sorted index (database/sort_run.cpp) or an import into an empty file writes: many
// new keys, in order, into a group that holds none of them yet.
//
// Where it writes: at the place in the slot's group where its first key would go. Every
// key at the group's own level must sort after the one before it and before the member
// that follows that place (the group's members are not otherwise looked at); inside the
// groups the writer opens, keys ascend. Any other order, a key that is there already, a
// key or value too long, or a CloseGroup with no group open is misuse (InternalError).
//
// Sync puts the tokens gathered for the current page into it. Until then they are not in
// the file: call Sync before anything else uses the file (a commit through FlushStore, a
// get, a put on another slot). Nothing else may change the file between the first and the
// last call of a writer. The destructor syncs (unless it runs while an exception unwinds).
// Every call shows the busy mark while it runs.
//
// REQUIRES: `slot` is an open slot (a sub-tree slot on the group, or a main slot for the
// top of the file); the Store outlives the writer.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/page_cache.h"
#include "store/store.h"
#include "store/store_tree.h"

namespace cv {

class GroupWriter {
 public:
  GroupWriter(Store& store, int slot);
  ~GroupWriter();
  GroupWriter(const GroupWriter&) = delete;
  GroupWriter& operator=(const GroupWriter&) = delete;

  // A group as a put of a key below it makes it: its opening and its end.
  void OpenGroup(std::string_view key);
  // A group as StorePutEmpty of (key)() makes it: its opening, the empty-key empty entry
  // and its end. Its members follow that entry.
  void CreateGroup(std::string_view key);
  void PutEntry(std::string_view key, std::string_view value);
  void CloseGroup();
  void Sync();

 private:
  enum class Unit : uint8_t { Open, Create, Entry };
  // Checks the key against the order and the place; the first key finds the place.
  void Admit(std::string_view key);
  void Place(Unit unit, std::string_view key, std::string_view value);
  // The page the gap is on, taken for gathering when a token can go in there without the
  // store's insertion (the gap is not at the page's first own token). False otherwise.
  bool Gather();

  Store& store_;
  int slot_;
  StoreTree tree_;
  KeyPath path_;  // the slot's group from the top of the file
  // The gap where the next token goes (valid once the first key found it).
  uint16_t page_ = 0;
  int pos_ = 0;
  // Gathering on page_: the tokens for pos_, without the ends of the groups they open
  // (`ends` of them; those ends follow them), and the room the page had.
  PageRef gathered_;
  std::string pending_;
  int ends_ = 0;
  int room_ = 0;
  // The last key written at each depth below the slot's group (depth 0: its own level),
  // and the key of the member after the place (empty: none).
  std::vector<std::string> last_;
  std::string nextMember_;
};

}  // namespace cv
