/*
 * Keeps a database's sort order as a group of packed byte strings, one per sort field, numbered
 * from 1 in order of precedence. Each edit follows the same path: SortOrderValues loads the
 * strings, the list is changed in memory, and WriteSortOrder replaces the whole group. Edits work
 * on the raw strings, not on decoded entries, so a string that can't be decoded keeps its place
 * and its number when others change.
 */
#include "database/sort_fields.h"

#include <algorithm>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr size_t kDirectionAt = 0;
constexpr size_t kTypeAt = 1;
constexpr size_t kKeySlotAt = 2;
// The gap between the key slot and the path is one length byte, so a path starts at offset 8.
constexpr size_t kLinkPathAt = kKeySlotAt + kFieldKeySlotSize;  // 7
constexpr size_t kFixedBytes = kLinkPathAt + 1;                 // with the path's length

bool IsDirection(uint8_t d) {
  return d == static_cast<uint8_t>(SortDirection::Ascending) ||
         d == static_cast<uint8_t>(SortDirection::Descending);
}

bool InList(const std::vector<std::string>& values, int position) {
  return position >= 1 && static_cast<size_t>(position) <= values.size();
}

}  // namespace

std::string SortOrderPath() { return KeyByte(cat::SortOrder); }

// Checks nothing: the path length goes into a single byte, so the entry should have passed
// SortEntryProblem, whose limit of 200 fits.
std::string EncodeSortEntry(const SortEntry& entry) {
  std::string v;
  v += static_cast<char>(entry.direction);
  v += static_cast<char>(TypeCode(entry.type));
  v += FieldKeySlot(entry.field);
  v += static_cast<char>(entry.linkPath.size());
  v += entry.linkPath;
  return v;
}

// `out` is assigned only on success. Bytes after the path are ignored, and the type byte is taken
// as it stands.
bool DecodeSortEntry(std::string_view value, SortEntry& out) {
  if (value.size() < kFixedBytes) return false;
  const auto direction = static_cast<uint8_t>(value[kDirectionAt]);
  if (!IsDirection(direction)) return false;
  SortEntry e;
  e.direction = static_cast<SortDirection>(direction);
  e.type = static_cast<FieldType>(static_cast<uint8_t>(value[kTypeAt]));
  if (!ReadFieldKeySlot(value.substr(kKeySlotAt), e.field) || e.field.empty()) return false;
  const size_t pathLength = static_cast<uint8_t>(value[kLinkPathAt]);
  // Without this test substr would quietly shorten the path: a 10-byte value whose length byte
  // says 3 needs 11 bytes and is refused.
  if (kFixedBytes + pathLength > value.size()) return false;
  e.linkPath = std::string(value.substr(kFixedBytes, pathLength));
  out = std::move(e);
  return true;
}

std::string_view SortEntryProblem(const SortEntry& entry) {
  if (!IsDirection(static_cast<uint8_t>(entry.direction)))
    return "the direction is neither ascending nor descending";
  if (!IsFieldKey(entry.field) || entry.field.size() > kMaxSlottedFieldKey)
    return "a sort field needs a field key of at most 4 bytes";
  if (entry.linkPath.size() > kMaxSortLinkPath)
    return "the link path is longer than 200 characters";
  return {};
}

std::vector<std::string> SortOrderValues(Store& store, int db) {
  std::vector<std::string> values;
  LentSlot order(store, OpenGroupIfPresent(store, db, SortOrderPath()));
  if (!order.ok()) return values;
  std::string key, value;
  ValueKind kind;
  while (store.StoreNext(order.get(), key, value, &kind))
    if (kind == ValueKind::Entry) values.push_back(value);
  return values;
}

// Leaves out values that don't decode, so an index here can be lower than the position the editing
// functions expect.
std::vector<SortEntry> ReadSortOrder(Store& store, int db) {
  std::vector<SortEntry> entries;
  for (const std::string& value : SortOrderValues(store, db)) {
    SortEntry e;
    if (DecodeSortEntry(value, e)) entries.push_back(std::move(e));
  }
  return entries;
}

// Keys are handed out afresh as 1 to n, which closes gaps. The limit is 255 because the number
// must fit in one key byte.
void WriteSortOrder(Store& store, int db, const std::vector<std::string>& values) {
  if (values.size() > kMaxSortEntries) store.Misuse("a sort order of more than 255 entries");
  store.StoreDelete(db, SortOrderPath());
  LentSlot order(store, store.CreateSubtree(db, SortOrderPath() + '\0'));
  for (size_t i = 0; i < values.size(); ++i)
    store.StorePut(order.get(), KeyByte(static_cast<uint8_t>(i + 1)), values[i]);
}

// Direction and type play no part in the match. Returns 0 when nothing matches.
int SortPositionOf(Store& store, int db, std::string_view field, std::string_view linkPath) {
  const std::vector<std::string> values = SortOrderValues(store, db);
  for (size_t i = 0; i < values.size(); ++i) {
    SortEntry e;
    if (DecodeSortEntry(values[i], e) && e.field == field && e.linkPath == linkPath)
      return static_cast<int>(i + 1);
  }
  return 0;
}

// A duplicate in a full list is reported as AlreadyThere, since that test comes first.
SortAddResult AddSortEntry(Store& store, int db, const SortEntry& entry) {
  if (IsSummary(entry.type)) return SortAddResult::SummaryField;
  if (SortPositionOf(store, db, entry.field, entry.linkPath) != 0)
    return SortAddResult::AlreadyThere;
  std::vector<std::string> values = SortOrderValues(store, db);
  if (values.size() >= kMaxSortEntries) return SortAddResult::Full;
  values.push_back(EncodeSortEntry(entry));
  WriteSortOrder(store, db, values);
  return SortAddResult::Added;
}

bool RemoveSortEntry(Store& store, int db, int position) {
  std::vector<std::string> values = SortOrderValues(store, db);
  if (!InList(values, position)) return false;
  values.erase(values.begin() + (position - 1));
  WriteSortOrder(store, db, values);
  return true;
}

// The entries between the two positions shift by one: in A B C D, moving 1 to 3 gives B C A D, and
// 3 to 1 gives C A B D.
bool MoveSortEntry(Store& store, int db, int from, int to) {
  std::vector<std::string> values = SortOrderValues(store, db);
  if (!InList(values, from) || !InList(values, to)) return false;
  const auto a = values.begin() + (from - 1);
  const auto b = values.begin() + (to - 1);
  if (from < to)
    std::rotate(a, a + 1, b + 1);
  else
    std::rotate(b, a, a + 1);
  WriteSortOrder(store, db, values);
  return true;
}

bool ToggleSortDirection(Store& store, int db, int position) {
  std::vector<std::string> values = SortOrderValues(store, db);
  SortEntry e;
  if (!InList(values, position) || !DecodeSortEntry(values[position - 1], e)) return false;
  const bool ascending = e.direction == SortDirection::Ascending;
  // Only this byte is overwritten, so the rest of the value stays exactly as stored.
  values[position - 1][kDirectionAt] =
      static_cast<char>(ascending ? SortDirection::Descending : SortDirection::Ascending);
  WriteSortOrder(store, db, values);
  return true;
}

// Leaves an empty group behind, which reads the same as no group.
void ClearSortOrder(Store& store, int db) { WriteSortOrder(store, db, {}); }

}  // namespace cv
