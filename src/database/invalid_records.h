// The invalid-records set (20): which rules the values of a record broke.
//
//   (20)(record)(field)   one byte of rule bits (database/validation_rules.h: rule::)
//
// A field entry with no bits left is deleted, a record with no field left is deleted, and (20)
// itself is deleted when it becomes empty, so that a file without broken rules has no (20).
// Readers take any bytes: an entry that is not one byte reads as no bits.
#pragma once
#include <cstdint>
#include <string_view>

#include "store/store.h"

namespace cv {

// The bits of (20)(record)(field); 0 when there is no entry.
uint8_t InvalidBits(Store& store, int db, std::string_view record, std::string_view field);
// Sets the bits `set` and clears the bits `clear` of (20)(record)(field); `set` wins where
// both name a bit.
void ChangeInvalidBits(Store& store, int db, std::string_view record, std::string_view field,
                       uint8_t set, uint8_t clear);
// The record leaves the set.
void ForgetInvalidRecord(Store& store, int db, std::string_view record);

}  // namespace cv
