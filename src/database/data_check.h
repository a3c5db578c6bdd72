// The data level of a database file's check (corvanta-dump --check): what the keys of a
// file whose page structure is sound (store/store_check.h) say about each other, as an
// integrity check compares indexes with rows. Every rule it enforces:
//   D1 every field definition (3)(5)(field) reads: a name and a known type;
//   D2 every layout (4)(5)(id) reads: each item and partition decodes, and each field item
//      names a defined field;
//   D3 every value of a record (5)(record)(field) belongs to a defined field;
//   D4 every term of every value of an indexed field stands in its index
//      (1)(field)(term)(record), and every entry of an index names an existing record whose
//      value gives that term; an indexed field has its index group, and every index group
//      belongs to an indexed field;
//   D5 the record count (2)(4) reads and equals the number of records;
//   D6 every identifier counter, (0) for the records and (G)(0) for the members (G)(5) of
//      the fields, layouts, find requests, links and macros, is at or above every
//      identifier in use;
//   D7 the found set (7) and the sorted index (8) name existing records only, and every
//      child node the sorted index names exists.
// The record left open on the Add or Modify screen (2)(3) is left out of D4: its indexes
// are brought up to date when the file is next opened.
// Problems are one line each ("record (88 C5): the term "Smith" of field (4) is not in its
// index"); after `limit` of them the rest are counted in one more line.
// REQUIRES: `db` is the main slot of an open database file whose structure checks clean
// (damage the store reports escapes as the events' reports do).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "store/store.h"
#include "store/store_dump.h"

namespace cv {

std::vector<std::string> CheckDatabaseData(Store& store, int db, size_t limit = 100);

// The data level of a file's page image, through a store on a copy of it in memory: the
// problems of CheckDatabaseData, one line saying what the store could not read when it
// reported damage, and nothing for a store that is not a database (no field catalogue (3)).
// REQUIRES: the image passes the structure check.
std::vector<std::string> CheckDatabaseImage(const PageImage& image);

}  // namespace cv
