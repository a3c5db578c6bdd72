// Walkers over the sorted index (8) (sorted_index.h): the browse screen, printing, export
// and the summaries step through the records in sort order with one, forwards or
// backwards, and learn at which sort level the keys changed.
//
// A walker is three fixed slots (walker w uses slots::Walker[w]: the index (8), the
// current node, the current key group), the depth n (the node levels met on the way down
// from the root: the number of sort fields of the run) and where it stands: the current
// node's identifier and the current sort key, both one-component keys. Walker 2 serves
// RemoveFromSortedIndex and the summaries. A walker is valid from a successful WalkFirst,
// WalkLast or Restore until Close.
//
// Break level (WalkNext, WalkPrev): n + 1 when the new record has the same sort keys as the
// one before, otherwise the number (1..n) of the first sort field whose key differs.
//
// Group key (GroupStart): names a group of records of the sorted order, those that share
// the keys of sort fields 1..j with a record: (node)(sortkey), the record's last-level
// node and key group, when j = n; (node)(FE), with the node of level j + 1 below the
// shared keys (the root is level 1), when j < n. (FE) alone is never a sort key.
//
// Saved walker (Save): 9 + k bytes: the depth n (16 bits, low byte first); 6 bytes holding
// the node identifier as a StoreKey (its length, the component's length, up to 4
// identifier bytes, zero bytes to fill); the sort key as a StoreKey of 1 + k bytes (its
// length, then the component of k bytes with its own length byte).
//
// A node, back link or key group that must exist and does not is reported as an error in
// the file (Store::ReportErrorInFile); when the user goes on, the walk answers false and
// the walker stays where it stood.
#pragma once
#include <string>
#include <string_view>

#include "database/record_index.h"
#include "store/store.h"

namespace cv {

constexpr int kRemovalWalker = 2;
constexpr size_t kSavedWalkerFixedBytes = 9;

class SortWalker {
 public:
  // REQUIRES: 0 <= number <= 2.
  SortWalker(Store& store, int number);
  SortWalker(const SortWalker&) = delete;
  SortWalker& operator=(const SortWalker&) = delete;

  int depth() const { return depth_; }
  const std::string& node() const { return node_; }
  const std::string& sortKey() const { return sortKey_; }

  // Stands at the first (last) record in sort order. False, with `record` unchanged and
  // nothing positioned, when (8) holds no node or no record.
  bool WalkFirst(int db, RecordKey& record);
  bool WalkLast(int db, RecordKey& record);
  // The next (previous) record, with the break level. False at the end (the beginning),
  // or when that record does not share the current keys of sort fields 1..lowest
  // (lowest 0: the whole index); the walker then stays on its record.
  bool WalkNext(int lowest, int& breakLevel, RecordKey& record);
  bool WalkPrev(int lowest, int& breakLevel, RecordKey& record);

  // `dest` stands where this walker stands (its three slots are copies).
  void CopyTo(SortWalker& dest) const;
  void Close();

  // `dest` stands at the first record, in sort order, of the group of records that share
  // this walker's keys of sort fields 1..level, and `groupKey` names the group; WalkNext on
  // `dest` with lowest `level` then walks exactly that group. REQUIRES: 1 <= level <= n.
  bool GroupStart(SortWalker& dest, int level, std::string& groupKey, RecordKey& record) const;

  // The saved form above. REQUIRES: the node identifier has at most 4 bytes.
  std::string Save() const;
  // Takes depth, node and sort key from a saved form; makes (8)() when the database has
  // none; opens the index, the node and the key group as far as they exist and stands at
  // `record` in the key group. True when the node and the key group were both found; a
  // saved form that does not decode gives false.
  bool Restore(int db, std::string_view saved, std::string_view record);

  // Deletes `record` from the current key group and prunes what that leaves empty (see
  // RemoveFromSortedIndex). False when a back link is missing or does not read.
  bool PruneRecord(std::string_view record);

 private:
  bool Start(int db, bool forward, RecordKey& record);
  bool Step(bool forward, int lowest, int& breakLevel, RecordKey& record);
  // From the node slot's current member down to the first (forward) or last record below.
  // `levels`, when given, counts the levels gone down.
  bool Descend(std::string key, std::string value, ValueKind kind, bool forward,
               RecordKey& record, int* levels = nullptr);
  // The first or last real member of the node the node slot is on.
  bool EdgeMember(bool forward, std::string& key, std::string& value, ValueKind& kind);
  // The node slot on node `id`, standing before its first member. `tryNext`: look at the
  // group after the index slot's first.
  bool OpenNode(const std::string& id, bool tryNext = false);
  bool EnterKeyGroup(const std::string& key, bool forward, RecordKey& record);
  // To the parent through the back link (`back`, or read from the node when empty),
  // standing on the key this node hangs under.
  bool Climb(std::string back);
  // The node slot's entry (`key`, naming `child` whose back link is `back`) kept in the slot
  // slots::WalkParent before the walker goes down into the child; taken back instead of a
  // search when the walker climbs from that child through that back link and the slot, which
  // every walker shares, still stands on that entry of the parent. False when it does not.
  void KeepParent(const std::string& child, const std::string& back, const std::string& key);
  bool TakeParent(const std::string& back, const std::string& parent, const std::string& key);
  bool Fault();  // reports an error in the file; false

  Store& store_;
  int index_, nodeSlot_, group_;
  int depth_ = 0;
  std::string node_;
  std::string sortKey_;
  std::string upFor_, upBack_, upKey_;  // what KeepParent kept (upFor_ empty: nothing)
};

// Moves `walker` off `record` (to the next record, else the previous: `movedTo`, and true;
// false when there is neither), then takes the record out of the index with `scratch`
// (walker 2) and prunes the key groups and nodes it leaves empty, up to the root.
// REQUIRES: `walker` stands on `record`.
bool RemoveFromSortedIndex(SortWalker& walker, SortWalker& scratch, std::string_view record,
                           RecordKey& movedTo);

}  // namespace cv
