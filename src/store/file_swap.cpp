/*
 * Closes a store file, lets the replacement finish and reopens what then stands at the path,
 * whether or not the replacement succeeded; the result after a reopen is still the replacement's.
 */
#include "store/file_swap.h"

#include <utility>
#include <vector>

namespace cv {

bool SwapInReplacement(Store& store, int slot, DatabaseReplacement& replacement,
                       std::string& error) {
  const BlockFile* file = store.FileOf(slot);
  // Read before the close, like the group paths below, because the reopening needs them.
  const std::string name = file->name;
  const std::string path = file->path;
  const bool writable = !file->readOnly;
  std::vector<std::pair<int, std::string>> groups;  // the other slots on the file
  for (int s = 0; s < kSlotCount; ++s)
    if (s != slot && store.IsOpen(s) && store.FileOf(s) == file)
      groups.emplace_back(s, store.PathOf(s));
  store.CloseStoreFile(slot);
  const bool replaced = replacement.Finish(error);
  if (!store.OpenStoreFile(slot, path, writable)) return replaced;
  store.FileOf(slot)->name = name;
  // A slot with an empty path gets a copy of the main slot; the others reopen only where the seek
  // finds a group.
  for (const auto& [s, group] : groups) {
    ValueKind kind = ValueKind::None;
    if (group.empty())
      store.CopySlotInto(slot, s);
    else if (store.StoreSeek(slot, group, &kind) && kind == ValueKind::Group)
      store.OpenSubtreeInto(slot, group, s);
  }
  return replaced;
}

}  // namespace cv
