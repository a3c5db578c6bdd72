// The plug point of the link unit for whatever needs the record a link leads to: lookup
// items, formulas over lookup fields, summaries and printing. A link path is the chain of
// link identifiers from the shown file to a lookup file (each a length-prefixed key); the
// record it leads to is found from the trigger fields of the record it starts from.
//
// NoLinks is what a file gets while the unit is not built: no path leads anywhere, so lookup
// items are empty and a formula's reference to a lookup field counts as missing.
//
// REQUIRES (every call): `db` is a database's top level, `record` a record identifier of it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/record_index.h"
#include "store/store.h"

namespace cv {

// Where a link path leads: the lookup file's database slot and its matching record.
struct LinkedRecord {
  int db = -1;
  RecordKey record;
  bool several = false;  // more than one record matched; `record` is the first of them
};

class Links {
 public:
  virtual ~Links() = default;

  // The record `linkPath` leads to from (5)(record). False when the path matches nothing (an
  // empty trigger value, no matching record, a lookup file that is not there).
  virtual bool FollowPath(Store& store, int db, const RecordKey& record,
                          std::string_view linkPath, LinkedRecord& out) = 0;

  // The matches kept for the shown record are brought to `record` before it is painted.
  virtual void RefreshLookups(Store& store, int db, const RecordKey& record) = 0;

  // The matches kept for the shown record are dropped: a trigger field or the record changed.
  virtual void DropResults() = 0;

  // The database slot of the lookup file `linkPath` leads to from the file in `db`, whatever
  // the record (for the names of its fields); -1 when the path leads to no usable file.
  virtual int PathFile(Store& store, int db, std::string_view linkPath) {
    (void)store, (void)db, (void)linkPath;
    return -1;
  }

  // Every record that the last link of `linkPath` matches, in record order, from the record
  // the links before it lead to from (5)(record); `lookupDb` the slot of the file they are
  // in. None when a link on the way matches nothing. False when the path leads to no usable
  // file.
  virtual bool MatchingRecords(Store& store, int db, const RecordKey& record,
                               std::string_view linkPath, int& lookupDb,
                               std::vector<RecordKey>& records) {
    (void)store, (void)db, (void)record, (void)linkPath, (void)lookupDb;
    records.clear();
    return false;
  }

  // Runs `read`, which reads the lookup file open in `lookupDb`. False when that file failed
  // meanwhile: it is then given up, as a failure while a path is followed gives it up.
  virtual bool ReadLookupFile(Store& store, int db, int lookupDb,
                              const std::function<void()>& read) {
    (void)store, (void)db, (void)lookupDb;
    read();
    return true;
  }
};

// The value of `field` in the record `linkPath` leads to from (5)(record), read through
// ReadLookupFile. False when the path leads nowhere, the record has no such value, or the
// lookup file failed while it was read (and was given up).
inline bool LinkedFieldValue(Links& links, Store& store, int db, const RecordKey& record,
                             std::string_view linkPath, std::string_view field,
                             std::string& value) {
  LinkedRecord to;
  if (!links.FollowPath(store, db, record, linkPath, to)) return false;
  bool found = false;
  links.ReadLookupFile(store, db, to.db,
                       [&] { found = GetFieldValue(store, to.db, to.record, field, value); });
  return found;
}

class NoLinks final : public Links {
 public:
  bool FollowPath(Store&, int, const RecordKey&, std::string_view, LinkedRecord&) override {
    return false;
  }
  void RefreshLookups(Store&, int, const RecordKey&) override {}
  void DropResults() override {}
};

}  // namespace cv
