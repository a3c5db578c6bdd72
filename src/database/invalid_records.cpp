/*
 * Stores which rules a record's field values broke, as one byte of bits per field under the
 * record's place in a set. A change reads the old byte, merges the two masks, then writes the
 * entry, removes it or leaves it. Removal works from the field up to the record, creation from the
 * set down to the field.
 */
#include "database/invalid_records.h"

#include <string>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "database/store_groups.h"
#include "store/page_format.h"

namespace cv {

namespace {

std::string SetPath() { return KeyByte(cat::InvalidRecords); }
std::string RecordMarksPath(std::string_view record) { return SetPath() + std::string(record); }

}  // namespace

uint8_t InvalidBits(Store& store, int db, std::string_view record, std::string_view field) {
  std::string value;
  ValueKind kind = ValueKind::None;
  if (!store.StoreGet(db, RecordMarksPath(record) + std::string(field), value, &kind)) return 0;
  if (kind != ValueKind::Entry || value.size() != 1) return 0;
  return static_cast<uint8_t>(value[0]);
}

void ChangeInvalidBits(Store& store, int db, std::string_view record, std::string_view field,
                       uint8_t set, uint8_t clear) {
  const uint8_t old = InvalidBits(store, db, record, field);
  const uint8_t bits = static_cast<uint8_t>((old & ~clear) | set);
  // With old 0x05, set 0x01 and clear 0x02 the result is 0x05 again, and nothing is written.
  if (bits == old && bits != 0) return;  // a no-bits entry that does not read goes too
  const std::string marks = RecordMarksPath(record);
  if (bits == 0) {
    StoreRemoveFromSet(store, db, marks, field);
    // Tested after the removal, so the record goes only with its last field.
    if (!store.StoreHas(db, marks)) StoreRemoveFromSet(store, db, SetPath(), record);
    return;
  }
  if (!store.StoreHas(db, SetPath())) store.StorePutEmpty(db, SetPath() + '\0');
  if (!store.StoreHas(db, marks)) store.StorePutEmpty(db, marks + '\0');
  store.StorePut(db, marks + std::string(field), std::string(1, static_cast<char>(bits)));
}

void ForgetInvalidRecord(Store& store, int db, std::string_view record) {
  StoreRemoveFromSet(store, db, SetPath(), record);
}

}  // namespace cv
