// The links as the record screens use them: a lookup file found damaged while a link path is
// followed is reported (the store's report), given up, and leaves its lookup items and
// formulas empty, while the base file stays open on the screen. A report of the base file
// itself, and the end of the program, go on as always.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "database/lookup_files.h"

namespace cv {

class GuardedLinks final : public Links {
 public:
  explicit GuardedLinks(LookupFiles& files) : files_(files) {}

  bool FollowPath(Store& store, int db, const RecordKey& record, std::string_view linkPath,
                  LinkedRecord& out) override;
  void RefreshLookups(Store& store, int db, const RecordKey& record) override {
    files_.RefreshLookups(store, db, record);
  }
  void DropResults() override { files_.DropResults(); }
  int PathFile(Store& store, int db, std::string_view linkPath) override;
  bool MatchingRecords(Store& store, int db, const RecordKey& record, std::string_view linkPath,
                       int& lookupDb, std::vector<RecordKey>& records) override;
  bool ReadLookupFile(Store& store, int db, int lookupDb,
                      const std::function<void()>& read) override;

  // The value of `field` in the record `linkPath` leads to; false when there is none.
  bool LinkedValue(Store& store, int db, const RecordKey& record, std::string_view linkPath,
                   const FieldKey& field, std::string& value);

 private:
  LookupFiles& files_;
};

}  // namespace cv
