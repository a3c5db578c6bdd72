// A database file of an end-to-end test opened in the test's own process, read through the
// store: its records, their values and lines, the stored count, and whether every field's
// index holds exactly the terms of the values.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "platform/posixfs.h"
#include "support/store_fixture.h"

namespace cv::test {

class FileView {
 public:
  // Opens `file` in the directory `dir` as slot 1.
  FileView(const std::string& dir, const std::string& file);
  ~FileView();
  bool open() const { return open_; }
  Store& s() { return over_.store; }

  std::vector<RecordKey> Records();
  uint32_t Count();
  // The value of the field in the record; "" when it has none.
  std::string Value(const RecordKey& r, const FieldKey& f);
  // The lines of a value kept as a line group.
  std::vector<std::string> Lines(const RecordKey& r, const FieldKey& f);
  // Every field's index (summary fields have none) compared with the terms of every record's
  // value: the differences, one line each.
  std::vector<std::string> IndexProblems();

 private:
  PosixFileSystem fs_;
  StoreOver over_{fs_};
  bool open_ = false;
};

// The file opens and every field's index holds exactly the terms of its values.
::testing::AssertionResult IndexesMatch(const std::string& dir, const std::string& file);

}  // namespace cv::test
