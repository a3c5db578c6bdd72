/*
 * Probes, opens, lists and prunes groups by key, with slots borrowed from the store for the walks.
 */
#include "database/store_groups.h"

namespace cv {

bool StoreHasGroup(Store& store, int slot, std::string_view key) {
  ValueKind kind = ValueKind::None;
  return store.StoreSeek(slot, key, &kind) && kind == ValueKind::Group;
}

int OpenGroupIfPresent(Store& store, int slot, std::string_view key) {
  return StoreHasGroup(store, slot, key) ? store.OpenSubtree(slot, key) : -1;
}

std::vector<std::string> GroupKeys(Store& store, int slot) {
  std::vector<std::string> keys;
  LentSlot walk(store, store.CopySlot(slot));
  store.StoreRewind(walk.get());
  std::string key;
  while (store.StoreNextKey(walk.get(), key)) keys.push_back(key);
  return keys;
}

void LentSlot::Close() {
  if (slot_ < 0) return;
  const int n = slot_;
  // Cleared before the slot is given back, so the destructor after an explicit Close does nothing.
  slot_ = -1;
  store_.CloseSlot(n);
}

void StoreRemoveFromSet(Store& store, int slot, std::string_view setKey,
                        std::string_view member) {
  if (!store.StoreHas(slot, setKey)) return;
  const int set = store.OpenSubtree(slot, setKey);
  if (set < 0) return;
  store.StoreDelete(set, member);
  // The delete may have taken the last member; finding no first key after a rewind shows that.
  store.StoreRewind(set);
  std::string key;
  const bool empty = !store.StoreNextKey(set, key);
  // Given back before the group it stands in is deleted.
  store.CloseSlot(set);
  if (empty) store.StoreDelete(slot, setKey);
}

}  // namespace cv
