// The sort order: the list of sort fields that the Sort screen keeps and the sort run
// reads, each ascending or descending, and the edits the screen makes to it.
//
//   (14)              the sort order, made as (14)() when first needed
//     (position)      one entry per sort field: position 1, 2, ... as one-byte components,
//                     without gaps; (1) is the first sort field
//
// A stored entry value (byte 0 is the store's length byte, 8 + length of the link path):
//   1     SortDirection: 1 ascending, 2 descending
//   2     the field's type code
//   3-7   the field's key string in a fixed 5-byte slot (FieldKeySlot)
//   8     the link path (length-prefixed, at most 200 characters): empty for a field of
//         this file, the LinkPath for a field of a linked file
//
// A field (the same field key and the same link path) stands at most once in the list; a
// summary field never. The list holds at most 255 entries (the positions are one byte);
// the sort run uses the first 50. Readers take any bytes: an entry that does not decode is
// left out of ReadSortOrder, and kept as it is by the edits, which work on the stored
// values.
//
// REQUIRES: `db` is a slot on a database's top level.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "store/store.h"
#include "values/field_type.h"

namespace cv {

enum class SortDirection : uint8_t { Ascending = 1, Descending = 2 };

constexpr size_t kMaxSortFields = 50;    // what the sort run uses
constexpr size_t kMaxSortEntries = 255;  // what the one-byte positions allow
constexpr size_t kMaxSortLinkPath = 200;

struct SortEntry {
  SortDirection direction = SortDirection::Ascending;
  FieldType type = FieldType::None;
  FieldKey field;
  std::string linkPath;  // empty: a field of this file
  bool operator==(const SortEntry&) const = default;
};

std::string SortOrderPath();  // (14)

// REQUIRES: SortEntryProblem(entry) is empty.
std::string EncodeSortEntry(const SortEntry& entry);
// False when the bytes are no entry: shorter than 8, a direction other than 1 or 2, a key
// slot that does not read, a link path that runs past the end.
bool DecodeSortEntry(std::string_view value, SortEntry& out);
// Empty when the entry can be stored; otherwise what is wrong with it.
std::string_view SortEntryProblem(const SortEntry& entry);

// The entries that decode, in position order.
std::vector<SortEntry> ReadSortOrder(Store& store, int db);
// The stored values, in position order (empty when there is no (14)).
std::vector<std::string> SortOrderValues(Store& store, int db);
// Replaces (14) by (14)() holding the values at positions 1, 2, ...
// REQUIRES: at most kMaxSortEntries values.
void WriteSortOrder(Store& store, int db, const std::vector<std::string>& values);

// The position (1..n) of the field with this key and link path (both compared exactly),
// or 0.
int SortPositionOf(Store& store, int db, std::string_view field, std::string_view linkPath);

// The outcome of AddSortEntry.
enum class SortAddResult : uint8_t { Added, AlreadyThere, SummaryField, Full };
// Stores the entry at position last + 1, unless the field is there already, is a summary
// field, or the list is full. REQUIRES: SortEntryProblem(entry) is empty.
SortAddResult AddSortEntry(Store& store, int db, const SortEntry& entry);
// Deletes the entry at `position` and renumbers the later ones one lower. False when there
// is no such position.
bool RemoveSortEntry(Store& store, int db, int position);
// Moves the entry at `from` to `to`: the entries between shift one place towards `from`.
// False when either position is not in the list.
bool MoveSortEntry(Store& store, int db, int from, int to);
// Ascending becomes descending and back. False when there is no such position or its
// entry does not decode.
bool ToggleSortDirection(Store& store, int db, int position);
// Replaces (14) by an empty (14)().
void ClearSortOrder(Store& store, int db);

}  // namespace cv
