// Reading the records of a database file in tests: their keys, the stored count, and one
// field's value in every record of a file as the program would open it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "store/store.h"

namespace cv::test {

// The keys of the records (5) of the database open in `db`, in key order.
std::vector<std::string> RecordKeys(Store& store, int db);

// The record count (2)(4) of the database open in `db`; 99999 when there is none or it
// does not decode.
uint32_t StoredRecordCount(Store& store, int db);

// Opens the database file at `path` (rolling it back when a journal is there) and reads the
// value of `field` in each record, in key order; {"cannot open"} when it does not open.
std::vector<std::string> FieldValuesInFile(FileSystem& fs, const std::string& path,
                                           const std::string& field);

}  // namespace cv::test
