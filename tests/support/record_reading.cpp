/*
 * Reads record keys, the stored count and field values straight from a store. FieldValuesInFile
 * builds a store of its own around the given file system, while the other two work on a database
 * the caller has already opened.
 */
#include "support/record_reading.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {

std::vector<std::string> RecordKeys(Store& store, int db) {
  LentSlot records(store, store.OpenSubtree(db, KeyByte(5)));
  if (!records.ok()) return {};
  return GroupKeys(store, records.get());
}

uint32_t StoredRecordCount(Store& store, int db) {
  std::string v;
  uint32_t n = 0;
  // The 99999 keeps a missing or unreadable count apart from a real count of 0.
  if (!store.StoreGet(db, KeyByte(2) + KeyByte(4), v) || !DecodeRecordCount(v, n)) return 99999;
  return n;
}

std::vector<std::string> FieldValuesInFile(FileSystem& fs, const std::string& path,
                                           const std::string& field) {
  StoreOver over(fs);
  Store& store = over.store;
  if (!store.OpenStoreFile(1, path)) return {"cannot open"};
  std::vector<std::string> values;
  for (const std::string& record : RecordKeys(store, 1)) {
    // Declared inside the loop, so no value carries over from the previous record.
    std::string value;
    GetFieldValue(store, 1, record, field, value);
    values.push_back(value);
  }
  store.CloseStoreFile(1);
  return values;
}

}  // namespace cv::test
