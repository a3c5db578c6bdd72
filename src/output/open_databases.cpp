/*
 * Matches by file identity, not spelling, so another path to an open main file still counts; a
 * name whose identity cannot be read gives false.
 */
#include "output/open_databases.h"

#include "store/block_file.h"

namespace cv {

bool IsOpenDatabase(Store& store, FileSystem& fs, const std::string& name) {
  FileId destination, open;
  if (fs.IdAt(name, destination) != IoStatus::Ok) return false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!store.IsOpen(slot) || !store.IsMainSlot(slot)) continue;
    const BlockFile* file = store.FileOf(slot);
    if (file && fs.IdAt(file->path, open) == IoStatus::Ok && open == destination) return true;
  }
  return false;
}

}  // namespace cv
