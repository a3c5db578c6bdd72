// The value index of one field over a run of new records, built in memory and handed to a
// TreeSink in key order, for a file written bottom-up (store/bulk_load.h): a group for each
// term, holding the records that have it as empty entries, in the order they were added.
// These are the keys AddRecordToIndexes puts under (1)(field) for each record.
//
// REQUIRES: records are added in creation order, their numbers ascending.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store_dump.h"
#include "values/field_type.h"

namespace cv {

class FieldIndexBuild {
 public:
  explicit FieldIndexBuild(FieldType type) : type_(type) {}

  // The terms of `value`, a value of record number `record`.
  void Add(uint32_t record, std::string_view value);
  // Writes the term groups in key order; `recordIds` holds the component bytes of each
  // record number. False when the sink stops.
  bool Emit(const std::vector<std::string>& recordIds, TreeSink& sink) const;
  bool empty() const { return terms_.empty(); }

 private:
  FieldType type_;
  std::unordered_map<std::string, uint32_t> number_;  // term -> its place in terms_
  std::vector<std::string> terms_;
  std::vector<std::vector<uint32_t>> records_;  // of each term
};

}  // namespace cv
