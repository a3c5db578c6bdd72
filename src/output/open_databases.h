// Whether a file name is one of the database files the program has open (the one in use,
// a lookup file): an output that created it would empty a file in use, so export and print
// refuse such a destination.
#pragma once
#include <string>

#include "platform/filesystem.h"
#include "store/store.h"

namespace cv {

bool IsOpenDatabase(Store& store, FileSystem& fs, const std::string& name);

}  // namespace cv
