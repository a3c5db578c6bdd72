/*
 * Finds a neighbouring key in a store group by placing the slot's cursor and reading one key
 * forwards or backwards; both overrides hand the browsed set to that one function.
 */
#include "database/record_order.h"

namespace cv {

bool KeyOrderStep(Store& store, int slot, RecordStep step, const RecordKey& from,
                  RecordKey& out) {
  std::string key;
  switch (step) {
    case RecordStep::First:
      store.StoreRewind(slot);
      if (!store.StoreNextKey(slot, key)) return false;
      break;
    case RecordStep::Last:
      store.StoreSeekEnd(slot);
      if (!store.StorePrevKey(slot, key)) return false;
      break;
    case RecordStep::Previous:
      if (from.empty()) return false;
      store.StoreSeek(slot, from);
      if (!store.StorePrevKey(slot, key)) return false;
      break;
    case RecordStep::Next:
      if (from.empty()) return false;
      store.StoreSeek(slot, from);
      if (!store.StoreNextKey(slot, key)) return false;
      break;
  }
  // Written only on success and after the last use of `from`, so a caller may pass one string as
  // both.
  out = key;
  return true;
}

bool KeyOrder::SortedStep(Store& store, int, int browseSet, RecordStep step,
                          const RecordKey& from, RecordKey& out) {
  return KeyOrderStep(store, browseSet, step, from, out);
}

bool KeyOrder::RemoveFromSortedIndex(Store& store, int, int browseSet, const RecordKey& record,
                                     RecordKey& next) {
  // With 3, 5 and 9 browsed, removing 5 gives 9; removing 9 finds nothing after it and gives 5.
  return KeyOrderStep(store, browseSet, RecordStep::Next, record, next) ||
         KeyOrderStep(store, browseSet, RecordStep::Previous, record, next);
}

}  // namespace cv
