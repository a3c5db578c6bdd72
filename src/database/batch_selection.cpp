/*
 * Turns find requests and sort fields into a browse set held in the database file.
 * SelectBatchRecords opens the record group, has FindRecords store the requests as pages and
 * search them into slots::FoundSet, and then has SortRecords order whichever slot was chosen. The
 * find has to come first, because its slot is what the sort walks. A failing step returns false
 * with a line in `error`, and what was written to the file before it is not undone.
 */
#include "database/batch_selection.h"

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/link_definitions.h"
#include "database/search.h"
#include "database/sort_run.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr size_t kMaxPatternLength = 255;

// The calls that create a group here take its key with a zero byte at the end; those that look up,
// open or delete it take the key without one.
std::string GroupKey(const std::string& key) { return key + '\0'; }

// A name without a field and a field whose definition cannot be read give the same message, which
// quotes the name as it was passed, before trimming.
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

// A field of a linked file, named as the definition names lookup items: LINK.FIELD (the
// link's name, a dot and the field's name in its lookup file), or LINK.LINK.FIELD through a
// file linked to that one. Its key and type there and the link path from `db`; `from` is
// the file `path` leads to.
bool LookupFieldNamed(Store& store, int db, Links& links, int from, const std::string& path,
                      const std::string& name, SortEntry& entry) {
  // Each dot in turn is tried as the end of the link's name, so a link name that itself holds a
  // dot can match: for "A.B.C" the link "A" is tried first, then "A.B".
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
    const std::vector<LinkKey> named =
        LinksNamed(store, from, CapitalisedName(TrimFieldName(name.substr(0, dot))));
    if (named.empty()) continue;
    const std::string through = path + named.front();
    const int lookup = links.PathFile(store, db, through);
    // A negative slot ends the whole search; later dots are not tried.
    if (lookup < 0) return false;
    const std::string rest = name.substr(dot + 1);
    FieldDefinition def;
    // The whole rest is tried as a field name before it is split again, so after link "A" a field
    // "B.C" wins over a field "C" behind a link "B".
    if (FindFieldByName(store, lookup, TrimFieldName(rest), entry.field) &&
        ReadFieldDefinition(store, lookup, entry.field, def)) {
      entry.type = def.type;
      entry.linkPath = through;
      return true;
    }
    // Once a link has matched, the answer for the rest is final. The rest is shorter than the name
    // at each level, so the recursion ends.
    return LookupFieldNamed(store, db, links, lookup, through, rest, entry);
  }
  return false;
}

// Writes the requests as the find pages and runs the search into the found set.
bool FindRecords(Store& store, int db, const FindRequestList& requests, uint32_t& found,
                 std::string& error) {
  const std::string finds = KeyByte(cat::FindRequests);
  if (!StoreHasGroup(store, db, finds)) store.StorePutEmpty(db, GroupKey(finds));
  LentSlot findGroup(store, store.OpenSubtree(db, finds));
  const std::string pages = KeyByte(cat::Members);
  // Pages of an earlier find must go, or their criteria would be searched along with the new ones.
  store.StoreDelete(findGroup.get(), pages);
  LentSlot pageGroup(store, store.CreateSubtree(findGroup.get(), GroupKey(pages)));
  for (size_t r = 0; r < requests.size(); ++r) {
    const std::string page = KeyByte(static_cast<uint8_t>(r + 1));
    // The page is put before its criteria, so a request without criteria still has its page.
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
  // The search gets a slot of its own on the pages, rewound so that it begins at the first page.
  LentSlot search(store, store.CopySlot(pageGroup.get()));
  store.StoreRewind(search.get());
  // Only kFindEmptyPattern counts as a failure; any other result returns true.
  if (RunFind(store, search.get(), MatchMode::Find, db, slots::FoundSet, {}, &found) ==
      kFindEmptyPattern) {
    error = "the find patterns hold nothing to search for";
    return false;
  }
  return true;
}

// All fields are resolved and checked before WriteSortOrder, so a refused field leaves the stored
// sort order as it was.
bool SortRecords(Store& store, int db, const std::vector<SortRequest>& sorts, int records,
                 WorkProgress& progress, Links& links, std::string& error) {
  std::vector<std::string> entries;
  for (const SortRequest& s : sorts) {
    SortEntry entry;
    entry.direction = s.direction;
    // The file's own fields come first. When both lookups fail, the caller sees the message from
    // FieldNamed, since LookupFieldNamed sets none.
    if (!FieldNamed(store, db, s.field, entry.field, entry.type, error) &&
        !LookupFieldNamed(store, db, links, db, {}, s.field, entry))
      return false;
    if (entry.type == FieldType::Summary) {
      error = "field \"" + s.field + "\" is a summary field: it cannot be sorted by";
      return false;
    }
    if (const std::string_view problem = SortEntryProblem(entry); !problem.empty()) {
      error = "field \"" + s.field + "\" cannot be a sort field: " + std::string(problem);
      return false;
    }
    // Checked before the append, so a full list is accepted and only one field more is refused.
    if (entries.size() == kMaxSortFields) {
      error = "at most 50 sort fields";
      return false;
    }
    entries.push_back(EncodeSortEntry(entry));
  }
  WriteSortOrder(store, db, entries);
  // RunSort is not handed the entries, so the sort order must already be in the file.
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
  // Opened with or without requests, so slots::Records is open for the caller even when the found
  // set is browsed.
  store.OpenSubtreeInto(db, records, slots::Records);
  // Reset only after the group check: without a record group `out` keeps its old contents, while a
  // later failure can leave it partly filled.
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
