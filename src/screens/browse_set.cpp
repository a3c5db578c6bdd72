/*
 * Moves state.currentRecordKey through the browse set or looks around it. The four moves go
 * through Move, which steps the set's own slot from the current key and stores the result only on
 * success. NeighbourRecord and CurrentInBrowseSet run on a lent copy of that slot.
 */
#include "screens/browse_set.h"

#include "database/catalogue.h"
#include "database/record_order.h"
#include "store/page_format.h"

namespace cv {

namespace {

// A step through `slot`, the browse set or a copy of it: in sort order while the records
// are sorted, else in key order.
bool Step(RecordContext& rc, int slot, RecordStep step, RecordKey& out) {
  // A reference, so `out` has to be another object than state.currentRecordKey; Move passes a
  // local key.
  const RecordKey& from = rc.state.currentRecordKey;
  if (rc.state.sortedFlag)
    return rc.plugs.sortOrder->SortedStep(rc.store, rc.db, slot, step, from, out);
  return KeyOrderStep(rc.store, slot, step, from, out);
}

bool Move(RecordContext& rc, RecordStep step) {
  RecordKey key;
  if (!Step(rc, rc.state.browseSet, step, key)) return false;
  rc.state.currentRecordKey = key;
  return true;
}

}  // namespace

bool FirstRecord(RecordContext& rc) { return Move(rc, RecordStep::First); }
bool LastRecord(RecordContext& rc) { return Move(rc, RecordStep::Last); }
bool PrevRecord(RecordContext& rc) { return Move(rc, RecordStep::Previous); }
bool NextRecord(RecordContext& rc) { return Move(rc, RecordStep::Next); }

bool NeighbourRecord(RecordContext& rc, RecordStep step, RecordKey& out) {
  LentSlot probe(rc.store, rc.store.CopySlot(rc.state.browseSet));
  return Step(rc, probe.get(), step, out);
}

bool CurrentInBrowseSet(RecordContext& rc) {
  const RecordKey& k = rc.state.currentRecordKey;
  // An empty key stands for no current record and is a member of no set.
  if (k.empty()) return false;
  LentSlot probe(rc.store, rc.store.CopySlot(rc.state.browseSet));
  return rc.store.StoreHas(probe.get(), k);
}

void DropFoundSet(RecordContext& rc) {
  if (rc.store.IsOpen(slots::FoundSet)) rc.store.CloseStoreFile(slots::FoundSet);
  rc.store.StoreDelete(rc.db, KeyByte(cat::FoundSet));
  rc.state.foundCount = 0;
}

void BrowseAllRecords(RecordContext& rc) {
  // Set first, so that the browse set no longer names the found set's slot when DropFoundSet
  // closes it.
  rc.state.browseSet = slots::RecordsCursor;
  DropFoundSet(rc);
}

}  // namespace cv
