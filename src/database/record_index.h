// Records and their field indexes.
//
//   (5)(record)          one group per record; `record` is an identifier from the top-level
//                        counter (0), so records walk in creation order
//     (field)            the field's value as text, 1..255 characters
//     (field)()          instead: a parts group, (field)(n) for n = 1, 2, ... as 2-byte
//                        components, high byte first; the value is the parts joined in
//                        key order
//   (1)(field)(term)(record)   empty entry: the record holds the term in that field; a term
//                        group disappears with its last record
//
// A record key and a field key are one-component StoreKeys ("\x01\x07"). A field without
// a value has no entry: storing the empty value deletes the entry or the parts group.
//
// The index updates: AddRecordToIndexes puts every term of every value of a record;
// RemoveRecordFromIndexes takes them out again, dropping term groups that become empty;
// UpdateRecordIndexes brings the indexes from a set of old values to the current ones and
// touches only the terms that differ (a sorted merge through the scratch group (1)(254)).
// The terms of a value are those of database/index_terms.h, read over the whole value (parts
// joined without separators).
//
// A value of a record whose field has no definition (3)(5)(field)(2), and a value whose
// field has no index group (1)(field), are errors in the file: reported through
// StoreEvents::ErrorInFile; when that returns, the field is skipped.
//
// REQUIRES: `db` is a slot on a database's top level (the main slot of its file).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/identifiers.h"
#include "database/index_terms.h"
#include "database/store_groups.h"
#include "store/store.h"
#include "values/field_type.h"

namespace cv {

using RecordKey = std::string;  // a one-component StoreKey: the record identifier

constexpr size_t kMaxValueLength = 255;    // of one entry or one part
constexpr size_t kImportPartLength = 240;  // long values are stored in parts of this size

// (5)(record)
std::string RecordPath(std::string_view record);
// The key of part n of a parts group: a 2-byte component, high byte first.
std::string PartKey(uint16_t n);

// ---- reading values ----

// The value of `field` in the group of `groupSlot` (a record, an old-values group, a find
// request ...): the entry's text, or the parts of a parts group joined in key order.
// False when there is no value (no entry, an empty entry, an empty parts group).
bool ReadGroupValue(Store& store, int groupSlot, std::string_view field, std::string& value);
// The same for (5)(record)(field) from the database slot.
bool GetFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                   std::string& value);

// Calls `each` for every field of the group of `groupSlot` from its current position that
// has a value (a parts group's parts joined), in key order; the slot walks the group.
void ForEachGroupValue(
    Store& store, int groupSlot,
    const std::function<void(const std::string& field, const std::string& value)>& each);

// The terms of the value of `field` in the group of `groupSlot`, for a field of `type`:
// call NextTerm() until it returns false (the terms come in reading order, duplicates
// included). An absent value has no terms.
TermReader StartTerms(Store& store, int groupSlot, std::string_view field, FieldType type);

// ---- writing values ----

// Creates a new empty record: the next identifier from the top-level counter (0), then
// (5)(record)(). Returns the record key.
RecordKey CreateRecord(Store& store, int db);
// Creates the empty record (5)(record)() under a given identifier and raises the counter
// (0) to it. REQUIRES: no record of that identifier exists.
void CreateRecordWithKey(Store& store, int db, std::string_view record);

// Stores the value of a field as one entry, replacing an entry or a parts group; the
// empty value deletes both. REQUIRES: value.size() <= kMaxValueLength.
void PutFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                   std::string_view value);

// Stores the value as a parts group (field)() of the given parts, keyed 1, 2, ...; empty
// parts are left out; no parts at all deletes the value. Replaces an entry or an older
// parts group. REQUIRES: every part is at most kMaxValueLength, fewer than 65536 parts.
void PutFieldParts(Store& store, int db, std::string_view record, std::string_view field,
                   const std::vector<std::string>& parts);

// Stores any value: up to kMaxValueLength as one entry, a longer one as parts of
// kImportPartLength characters.
void PutLongFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                       std::string_view value);

// ---- indexes ----

void AddRecordToIndexes(Store& store, int db, std::string_view record);
void RemoveRecordFromIndexes(Store& store, int db, std::string_view record);
// `oldValuesSlot` stands on a group field -> old value (an entry or a parts group; an
// empty entry for a field that had no value). Only the fields in it are looked at.
void UpdateRecordIndexes(Store& store, int db, std::string_view record, int oldValuesSlot);
// Brings the index of one field of the record from `oldValue` to the value it holds now.
void UpdateRecordFieldIndex(Store& store, int db, std::string_view record,
                            std::string_view field, std::string_view oldValue);

}  // namespace cv
