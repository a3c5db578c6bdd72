// Compression of a store file: merges each leaf page into the one before it whenever its
// own tokens fit there, removing the merged page's separator and putting the page on the
// free list. Only leaves are merged; the file does not shrink. Open cursors move with the
// bytes, so every slot still stands on its token afterwards. Used when the disk is full.
#pragma once

#include "store/store_tree.h"

namespace cv {

// Returns the number of pages freed.
int CompressStoreFile(StoreTree& tree);

}  // namespace cv
