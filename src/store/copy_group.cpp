/*
 * Copies a group recursively, reading through one slot and writing through another; plain entries
 * are put directly, and a nested group is copied through its own pair of slots.
 */
#include "store/copy_group.h"

#include <string>

#include "store/store.h"

namespace cv {

namespace {
// Gives a lent slot back however the copy ends.
class Lent {
 public:
  Lent(Store& store, int slot) : store_(store), slot_(slot) {}
  ~Lent() { store_.CloseSlot(slot_); }
  Lent(const Lent&) = delete;
  Lent& operator=(const Lent&) = delete;
  int get() const { return slot_; }

 private:
  Store& store_;
  int slot_;
};
}  // namespace

void CopyGroup(Store& store, int source, int dest) {
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(source, key, value, &kind)) {
    if (kind != ValueKind::Group) {
      store.StorePut(dest, key, value);
      continue;
    }
    // Both slots go back at the end of each pass, so the slots held grow by two per nesting level.
    const Lent to(store, store.CreateSubtree(dest, key + '\0'));
    const Lent from(store, store.OpenCurrentSubtree(source));
    CopyGroup(store, from.get(), to.get());
  }
}

}  // namespace cv
