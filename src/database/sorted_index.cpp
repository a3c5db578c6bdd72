/*
 * Tells whether the stored index can be used as it stands, and otherwise clears it to an empty
 * group.
 */
#include "database/sorted_index.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"

namespace cv {

std::string SortedIndexPath() { return KeyByte(cat::SortedIndex); }

std::string RootNode() { return KeyByte(1); }

bool SortedIndexFinished(Store& store, int db) {
  return StoreHasGroup(store, db, SortedIndexPath()) &&
         !store.StoreHas(db, SortedIndexPath() + KeyByte(kUnfinishedMarkKey));
}

bool OpenSortedState(Store& store, int db) {
  if (SortedIndexFinished(store, db) &&
      StoreHasGroup(store, db, SortedIndexPath() + RootNode()))
    return true;
  // Deleting the whole group first keeps old nodes and an unfinished mark from outliving the
  // reset.
  store.StoreDelete(db, SortedIndexPath());
  store.StorePutEmpty(db, SortedIndexPath() + '\0');
  return false;
}

}  // namespace cv
