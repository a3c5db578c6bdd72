// Putting a new file in place of a database file the store has open: the file is closed
// (what it holds is committed), the new file renamed over it (store/file_replacement.h),
// and the file opened again in the same slot under the same name. Every other slot that
// stood on it is opened again on the same group, at the group's start, so that the work
// holding those slots goes on over the new file without knowing of the change.
//
// A crash before the rename leaves the old file whole (and the temporary file beside it,
// which the next replacement overwrites); after it, the new one.
//
// REQUIRES: `slot` is a main slot; `replacement` began with BeginForOpenFile on the file's
// path and its temporary file holds the new file, written; the new file holds every group
// a slot stands on now.
#pragma once
#include <string>

#include "store/file_replacement.h"
#include "store/store.h"

namespace cv {

// False with a message when the replacement failed: the old file is opened again then. When
// the file does not open again, `slot` and the slots on it stay closed and the store's
// fileError says why.
bool SwapInReplacement(Store& store, int slot, DatabaseReplacement& replacement,
                       std::string& error);

}  // namespace cv
