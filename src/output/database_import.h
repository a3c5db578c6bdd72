// The own import format: the records of another database file of this program, each
// value copied as it is stored (an entry, or the parts of a parts group in key order).
//
// The source fields are those of the source's current layout (the first layout when the
// stored one is gone), chosen as the target fields are (import_targets.h), at most as many as
// there are target fields. The records come in sort order when the source holds a finished
// sorted index (walked with walker 1, whose slots no import step uses), else those of its
// found set, else all of them, in identifier order. Field types are not compared.
//
// REQUIRES: `source` is the main slot of an open database; it stays open while the reader
// is used.
#pragma once
#include <memory>

#include "output/import_reader.h"
#include "store/store.h"

namespace cv {

std::unique_ptr<ImportReader> MakeDatabaseReader(Store& store, int source, size_t fieldLimit);

}  // namespace cv
