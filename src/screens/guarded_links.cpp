/*
 * Passes link calls on to the LookupFiles object and catches the EscapeSignal that can unwind one
 * of them. Whether the base slot `db` is still open then decides: closed, the signal goes on to
 * the caller; open, the call returns its no-result value (false or -1).
 */
#include "screens/guarded_links.h"

#include "database/record_index.h"
#include "ui/error_reports.h"

namespace cv {

bool GuardedLinks::FollowPath(Store& store, int db, const RecordKey& record,
                              std::string_view linkPath, LinkedRecord& out) {
  try {
    return files_.FollowPath(store, db, record, linkPath, out);
  } catch (const EscapeSignal&) {
    if (!store.IsOpen(db)) throw;
    return false;  // the lookup file went with the report
  }
}

int GuardedLinks::PathFile(Store& store, int db, std::string_view linkPath) {
  try {
    return files_.PathFile(store, db, linkPath);
  } catch (const EscapeSignal&) {
    if (!store.IsOpen(db)) throw;
    return -1;
  }
}

bool GuardedLinks::MatchingRecords(Store& store, int db, const RecordKey& record,
                                   std::string_view linkPath, int& lookupDb,
                                   std::vector<RecordKey>& records) {
  try {
    return files_.MatchingRecords(store, db, record, linkPath, lookupDb, records);
  } catch (const EscapeSignal&) {
    if (!store.IsOpen(db)) throw;
    // The signal can come after some records were added, and a false result must not leave a
    // partial list.
    records.clear();
    return false;
  }
}

bool GuardedLinks::ReadLookupFile(Store& store, int db, int lookupDb,
                                  const std::function<void()>& read) {
  try {
    read();
    return true;
  } catch (const EscapeSignal&) {
    // With `lookupDb` equal to `db` the read was of the base file itself, which must not be given
    // up here.
    if (lookupDb == db || !store.IsOpen(db)) throw;
    files_.GiveUp(lookupDb);
    return false;
  }
}

bool GuardedLinks::LinkedValue(Store& store, int db, const RecordKey& record,
                               std::string_view linkPath, const FieldKey& field,
                               std::string& value) {
  // Passing *this and not files_ sends the link calls made there through the guarded versions
  // above.
  return LinkedFieldValue(*this, store, db, record, linkPath, field, value);
}

}  // namespace cv
