// Random store operations on keys shaped like a database's, (top)(mid)(leaf): puts of short
// and long values, deletes of entries and of whole (top)(mid) groups. Mids are one byte 0..7
// or two bytes, leaves one byte (so (top)(mid)(0) beside the opening of (top)(mid)) or a run
// of letters and digits; groups (top)(0) stand beside pages that start with the opening of
// (top). The run goes through a small cache on the in-memory file system; after every
// operation the store is flushed and the structure checker reads the file's bytes, and every
// 50 operations every key of a std::map model is read back with StoreGet. Every operation is
// valid, so any report of the store (an error in the file, damage, misuse) is a failure.
#pragma once
#include <cstddef>
#include <string>

namespace cv::test {

// The first failure of the run with this seed ("op N (what key): problem"), empty when it
// ran clean.
std::string RunDatabaseShapedOps(unsigned seed, int ops, size_t cachePages = 16);

}  // namespace cv::test
