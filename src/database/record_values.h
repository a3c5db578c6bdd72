// The values of chosen fields of one record, read in one pass over the record's group
// (5)(record) straight from the cached pages, for the bulk readers (export, printing) that
// read every record of a set. A value is the field's entry, or the parts of its parts
// group joined in key order; where each part begins is kept for the writers that treat
// the parts of a long value one by one.
//
// RecordScan reads every record from a starting one in key order in one pass over the
// pages, for exports of all records.
//
// REQUIRES: `db` is a database's top level; nothing changes its file while Read runs, or
// while a RecordScan lives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/record_index.h"
#include "store/group_scan.h"
#include "store/store.h"

namespace cv {

struct FieldText {
  std::string text;                // empty: no value
  std::vector<size_t> partStarts;  // a parts group: the offset of each part; else empty

  // The parts of the value: one part for a value stored as one entry.
  size_t partCount() const { return partStarts.empty() ? 1 : partStarts.size(); }
  std::string_view part(size_t n) const;
  bool operator==(const FieldText&) const = default;
  void clear() {
    text.clear();
    partStarts.clear();
  }
};

class RecordValueReader {
 public:
  // `fields` are one-component field keys; one may stand more than once.
  RecordValueReader(Store& store, int db, const std::vector<std::string>& fields);
  RecordValueReader(const RecordValueReader&) = delete;
  RecordValueReader& operator=(const RecordValueReader&) = delete;

  // Reads the record; values()[i] is then the value of fields[i] (empty when the record
  // has none). False when there is no such record (every value empty).
  bool Read(std::string_view record);
  // Reads the members of the record whose opening `scan` returned last (at depth 0).
  void ReadMembers(GroupScan& scan);
  const std::vector<FieldText>& values() const { return values_; }

 private:
  // The indexes into `values_` of the field whose component bytes are `component`; null
  // when no field wants it.
  const std::vector<size_t>* Wanted(std::string_view component) const;

  Store& store_;
  LentSlot records_;
  std::vector<FieldText> values_;
  // Field component bytes and the indexes into `values_` that want it (a few fields: a
  // look through the list costs less than hashing a key).
  std::vector<std::pair<std::string, std::vector<size_t>>> wanted_;
};

class RecordScan {
 public:
  // From the record `from` (empty: the first record; a missing one: the records after
  // where it would stand).
  RecordScan(Store& store, int db, const std::vector<std::string>& fields,
             std::string_view from = {});
  // The next record: its key (a one-component StoreKey), values() then hold its values.
  // False after the last.
  bool Next(RecordKey& record);
  const std::vector<FieldText>& values() const { return reader_.values(); }

 private:
  RecordValueReader reader_;
  LentSlot records_;
  std::unique_ptr<GroupScan> scan_;
};

}  // namespace cv
