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
#include <utility>
#include <vector>

#include "store/store_dump.h"
#include "values/field_type.h"

namespace cv {

class FieldIndexBuild {
 public:
  explicit FieldIndexBuild(FieldType type) : type_(type) {}

  // The terms of `value`, a value of record number `record`.
  void Add(uint32_t record, std::string_view value);
  // Puts the terms in key order, each with its records, for Emit; what only the adding
  // needed is let go. REQUIRES: called after the last Add.
  void Sort();
  // Writes the term groups in key order; `recordIds` holds the component bytes of each
  // record number. False when the sink stops. REQUIRES: Sort was called.
  bool Emit(const std::vector<std::string_view>& recordIds, TreeSink& sink) const;
  bool empty() const { return terms_.empty(); }

 private:
  FieldType type_;
  std::unordered_map<std::string, uint32_t> number_;  // term -> its place in terms_
  std::vector<std::string> terms_;                    // after Sort: in key order
  std::vector<std::pair<uint32_t, uint32_t>> added_;  // (term, record) as added
  // After Sort: the records of the terms one after the other, and where each term's end.
  std::vector<uint32_t> records_;
  std::vector<uint32_t> ends_;
};

}  // namespace cv
