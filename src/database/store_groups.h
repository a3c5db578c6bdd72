// Helpers over the groups of a store: a slot lent from the pool and given back on scope
// exit, whether a group is there, opening it only then, its keys, and taking a member out
// of a set. Every unit of the database layer reads groups through these.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace cv {

// A slot lent from the pool (AllocSlot, OpenSubtree ...) that is given back when it goes
// out of scope, also when an error report unwinds through it. -1 stands for no slot.
class LentSlot {
 public:
  LentSlot(Store& store, int slot) : store_(store), slot_(slot) {}
  ~LentSlot() { Close(); }
  LentSlot(const LentSlot&) = delete;
  LentSlot& operator=(const LentSlot&) = delete;
  int get() const { return slot_; }
  bool ok() const { return slot_ >= 0; }
  void Close();

 private:
  Store& store_;
  int slot_;
};

// True when `key` names a group (not an entry) in the slot's group.
bool StoreHasGroup(Store& store, int slot, std::string_view key);
// A slot lent from the pool on the group at `key` under `slot`, or -1 when there is no
// such group (opening a missing group would be reported as an error in the file). Give it
// back with LentSlot or Store::CloseSlot.
int OpenGroupIfPresent(Store& store, int slot, std::string_view key);

// The keys of the slot's group, in key order, read through a copy of the slot (the slot
// keeps its place).
std::vector<std::string> GroupKeys(Store& store, int slot);

// Deletes `member` from the group named by `setKey` (relative to `slot`), and the set itself
// when it becomes empty. Nothing happens when the set does not exist.
void StoreRemoveFromSet(Store& store, int slot, std::string_view setKey,
                        std::string_view member);

}  // namespace cv
