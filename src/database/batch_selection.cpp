#include "database/batch_selection.h"

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/search.h"
#include "database/sort_run.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr size_t kMaxPatternLength = 255;

std::string GroupKey(const std::string& key) { return key + '\0'; }

bool FieldNamed(Store& store, int db, const std::string& name, FieldKey& key, FieldType& type,
                std::string& error) {
  FieldDefinition def;
  if (!FindFieldByName(store, db, TrimFieldName(name), key) ||
      !ReadFieldDefinition(store, db, key, def)) {
    error = "no field named \"" + name + "\"";
    return false;
  }
  type = def.type;
  return true;
}

// Writes the requests as the find pages and runs the search into the found set.
bool FindRecords(Store& store, int db, const FindRequestList& requests, uint32_t& found,
                 std::string& error) {
  const std::string finds = KeyByte(cat::FindRequests);
  if (!StoreHasGroup(store, db, finds)) store.StorePutEmpty(db, GroupKey(finds));
  LentSlot findGroup(store, store.OpenSubtree(db, finds));
  const std::string pages = KeyByte(cat::Members);
  store.StoreDelete(findGroup.get(), pages);
  LentSlot pageGroup(store, store.CreateSubtree(findGroup.get(), GroupKey(pages)));
  for (size_t r = 0; r < requests.size(); ++r) {
    const std::string page = KeyByte(static_cast<uint8_t>(r + 1));
    store.StorePutEmpty(pageGroup.get(), GroupKey(page));
    for (const FindCriterion& c : requests[r]) {
      FieldKey field;
      FieldType type;
      if (!FieldNamed(store, db, c.field, field, type, error)) return false;
      if (type == FieldType::Summary) {
        error = "field \"" + c.field + "\" is a summary field: it cannot be searched";
        return false;
      }
      if (c.pattern.size() > kMaxPatternLength) {
        error = "the pattern for \"" + c.field + "\" is longer than 255 characters";
        return false;
      }
      store.StorePut(pageGroup.get(), page + field, c.pattern);
    }
  }
  const std::string foundKey = KeyByte(cat::FoundSet);
  store.StoreDelete(db, foundKey);
  store.CreateSubtreeInto(db, GroupKey(foundKey), slots::FoundSet);
  LentSlot search(store, store.CopySlot(pageGroup.get()));
  store.StoreRewind(search.get());
  if (RunFind(store, search.get(), MatchMode::Find, db, slots::FoundSet, {}, &found) ==
      kFindEmptyPattern) {
    error = "the find patterns hold nothing to search for";
    return false;
  }
  return true;
}

bool SortRecords(Store& store, int db, const std::vector<SortRequest>& sorts, int records,
                 WorkProgress& progress, Links& links, std::string& error) {
  std::vector<std::string> entries;
  for (const SortRequest& s : sorts) {
    SortEntry entry;
    entry.direction = s.direction;
    if (!FieldNamed(store, db, s.field, entry.field, entry.type, error)) return false;
    if (entry.type == FieldType::Summary) {
      error = "field \"" + s.field + "\" is a summary field: it cannot be sorted by";
      return false;
    }
    if (entries.size() == kMaxSortFields) {
      error = "at most 50 sort fields";
      return false;
    }
    entries.push_back(EncodeSortEntry(entry));
  }
  WriteSortOrder(store, db, entries);
  if (RunSort(store, db, records, progress, links) != SortResult::Sorted) {
    error = "the sort did not finish";
    return false;
  }
  return true;
}

}  // namespace

bool SelectBatchRecords(Store& store, int db, const FindRequestList& requests,
                        const std::vector<SortRequest>& sorts, WorkProgress& progress,
                        Links& links, BatchSelection& out, std::string& error) {
  const std::string records = KeyByte(cat::Records);
  if (!StoreHasGroup(store, db, records)) {
    error = "the file holds no record group";
    return false;
  }
  store.OpenSubtreeInto(db, records, slots::Records);
  out = BatchSelection{};
  if (requests.empty()) {
    out.browseSet = slots::Records;
    out.count = CountGroupMembers(store, slots::Records);
  } else {
    if (!FindRecords(store, db, requests, out.count, error)) return false;
    out.browseSet = slots::FoundSet;
    out.allRecords = false;
  }
  if (!sorts.empty()) {
    if (!SortRecords(store, db, sorts, out.browseSet, progress, links, error)) return false;
    out.sorted = true;
  }
  return true;
}

}  // namespace cv
