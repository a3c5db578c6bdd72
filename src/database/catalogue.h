// The database catalogue: the routines that make and recognise a database
// (CreateDatabase, OpenDatabase) and the record count's bytes. The fixed keys and slot
// numbers are in database/catalogue_keys.h, included here for the units that use both.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/catalogue_keys.h"

namespace cv {

class Store;

// The record count as stored under (2)(4): a byte (0), then the count, 32 bits low byte
// first.
std::string EncodeRecordCount(uint32_t count);
// False when the value is not 5 bytes.
bool DecodeRecordCount(std::string_view value, uint32_t& count);

constexpr std::string_view kProgramVersion = "2.00 ";

// Creates the store file and the catalogue of a new database in `slot`. False with the
// store's fileError() when the file cannot be created.
bool CreateDatabase(Store& store, int slot, std::string_view name);
// Opens the store file in `slot`. False with the store's fileError(): that of
// OpenStoreFile (the slot closed), or OldDatabase when the file's (2)(5) is not of a known
// version (the file stays open in the slot). `writable` false opens it read only (a lookup
// file).
bool OpenDatabase(Store& store, int slot, std::string_view name, bool writable = true);

}  // namespace cv
