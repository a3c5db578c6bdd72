// The index terms of many new records gathered and then put in key order (an import, one
// batch a commit): the keys AddRecordToIndexes would put for each record, so the file ends
// with the same tree, but through one slot a field in key order, so that a put goes in
// after the one before it without a search while no older key lies between them (the
// records of a term always follow each other); the field types are read once.
//
// Until Write the field indexes lack the records added since the last Write: a caller
// whose work reads the indexes between records writes after each one, and every caller
// writes before a commit.
//
// A value whose field has no definition, or no index group, is an error in the file (as
// for AddRecordToIndexes), reported once for the field; the field is then skipped.
//
// REQUIRES: `db` is a slot on a database's top level; the records added are new, each
// added once, in creation order.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/record_index.h"
#include "store/store.h"

namespace cv {

class IndexBatch {
 public:
  IndexBatch(Store& store, int db);

  // Gathers the terms of the record's values as its group holds them now.
  void Add(std::string_view record);
  // The same for values known to be those the group holds (field, value; values not empty,
  // each field once).
  void Add(std::string_view record,
           const std::vector<std::pair<std::string, std::string>>& values);
  // Puts every term gathered and forgets them.
  void Write();
  bool empty() const { return records_.empty(); }
  // The terms gathered since the last Write.
  size_t termCount() const { return termCount_; }

 private:
  // What is known of one field, and its terms gathered: each term with the record holding
  // it (an index into records_), in the order they were added.
  struct FieldState {
    std::optional<FieldType> type;  // none: the field has no definition (reported)
    bool noIndex = false;           // its index group is missing (reported)
    std::vector<std::pair<std::string, uint32_t>> terms;
  };
  // The state of a field (its one-component key); its type read the first time.
  FieldState& StateOf(const std::string& field);
  void AddValue(uint32_t record, const std::string& field, const std::string& value);
  void WriteField(int indexes, const std::string& field, FieldState& state);

  Store& store_;
  int db_;
  LentSlot fields_;
  // By the fields' component bytes: the order of their index groups.
  std::map<std::string, FieldState> states_;
  std::vector<std::string> records_;  // one-component keys of the records gathered
  size_t termCount_ = 0;
};

}  // namespace cv
