/*
 * Works out the text of a summary field for a group of records. SummaryItemValue picks the group
 * from the layout partition the item stands in and hands it to SummaryValue, which answers from
 * the cache or reads the definition and walks the records; LookupSummaryValue builds its group
 * from link matches and bypasses the cache. A walk gives one value per record to a callback that
 * polls the watch and feeds a SummaryTally. The callback's false travels back through Walk and
 * turns the result into the cancelled mark, so a walk with nothing to visit has to return true.
 */
#include "database/summary_values.h"

#include <unordered_set>

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "database/summary_cache.h"
#include "store/group_scan.h"
#include "store/page_format.h"
#include "values/number_text.h"

namespace cv {

namespace {

// Walks the record groups of (5) straight from the pages; `wanted` (when given) names the
// records to visit by their key components, the others are skipped.
bool ScanRecords(Store& store, int db, std::string_view field,
                 const std::unordered_set<std::string>* wanted,
                 const SummaryRecords::Visit& visit) {
  // No records group, or a field key with nothing after its first byte, counts as a finished walk:
  // false would make Compute report a cancelled summary.
  const LentSlot records(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records)));
  if (!records.ok() || field.size() < 2) return true;
  const std::string_view component = field.substr(1);
  GroupScan scan(store, records.get());
  ScanToken t;
  std::string value;
  bool inRecord = false, inParts = false;
  while (scan.Next(t)) {
    if (t.depth == 0) {
      if (t.kind == ScanKind::Open) {
        if (wanted && !wanted->count(std::string(t.key))) {
          scan.SkipGroup();
          continue;
        }
        inRecord = true;
        // A record without the field must reach the visitor as empty, not with the value of the
        // record before it.
        value.clear();
      } else if (t.kind == ScanKind::End && inRecord) {
        inRecord = false;
        if (!visit(value)) return false;
      }
      continue;
    }
    // A value is either one entry under the field's component or a group of that name whose
    // entries are joined in scan order: parts 'ab' and 'cd' give 'abcd'.
    if (t.depth == 1 && t.kind == ScanKind::Entry && t.key == component) {
      value.assign(t.value);
    } else if (t.depth == 1 && t.kind == ScanKind::Open) {
      if (t.key == component)
        inParts = true;
      else
        scan.SkipGroup();
    } else if (t.depth == 1 && t.kind == ScanKind::End) {
      inParts = false;
    } else if (t.depth == 2 && inParts && t.kind == ScanKind::Entry) {
      value.append(t.value);
    } else if (t.kind == ScanKind::Open) {
      scan.SkipGroup();
    }
  }
  return true;
}

// The key components of the members of (7).
std::unordered_set<std::string> FoundSetMembers(Store& store, int db) {
  std::unordered_set<std::string> members;
  const LentSlot found(store, OpenGroupIfPresent(store, db, KeyByte(cat::FoundSet)));
  if (!found.ok()) return members;
  GroupScan scan(store, found.get());
  ScanToken t;
  while (scan.Next(t)) {
    if (t.depth != 0) continue;
    if (t.kind == ScanKind::Open)
      scan.SkipGroup();
    else if (t.kind == ScanKind::Entry)
      members.emplace(t.key);
  }
  return members;
}

SummaryResult Compute(Store& store, int db, const SummaryDefinition& def,
                      const SummaryGroup& group, SummaryWalkWatch& watch) {
  watch.WalkStarts();
  SummaryTally tally(def.kind);
  // The watch is asked before the value is added, and a stopped walk drops the partial tally:
  // stopped after 10 and 20, the text is "?" and not 30.
  const bool finished = group.records.Walk(store, db, def.field, [&](std::string_view value) {
    if (watch.StopRequested()) return false;
    tally.Add(value);
    return true;
  });
  return SummaryResult{finished ? tally.Result() : std::string(kCancelledSummary), true};
}

}  // namespace

bool AllRecords::Walk(Store& store, int db, std::string_view field, const Visit& visit) {
  return ScanRecords(store, db, field, nullptr, visit);
}

bool FoundRecords::Walk(Store& store, int db, std::string_view field, const Visit& visit) {
  const std::unordered_set<std::string> members = FoundSetMembers(store, db);
  // An empty found set is a finished walk over nothing, so a Count gives "0" without scanning the
  // records.
  return members.empty() || ScanRecords(store, db, field, &members, visit);
}

bool ListedRecords::Walk(Store& store, int db, std::string_view field, const Visit& visit) {
  RecordKey record;
  std::string value;
  // The walk uses next_ up: a second walk gives records only if the supplier starts over.
  while (next_(record)) {
    // The string is reused between records, so a failed read clears it; the record is still
    // visited, which keeps the watch polled.
    if (!GetFieldValue(store, db, record, field, value)) value.clear();
    if (!visit(value)) return false;
  }
  return true;
}

// For the values 10, empty, 'abc' and 5, Count reaches 3, while Total is 15 and Average 7.5,
// because 'abc' adds to neither the sum nor their count.
void SummaryTally::Add(std::string_view value) {
  if (value.empty()) return;
  if (kind_ == SummaryKind::Count) {
    ++count_;
    return;
  }
  if (const std::optional<double> n = ReadNumber(value)) {
    sum_ += *n;
    ++count_;
  }
}

// Total and Average stay empty when no number was counted, which also avoids a division by zero. A
// Total of 5 and -5 is a real zero, since count_ is 2.
std::string SummaryTally::Result() const {
  switch (kind_) {
    case SummaryKind::Total:
      return count_ > 0 ? NumberText(sum_) : std::string();
    case SummaryKind::Average:
      return count_ > 0 ? NumberText(sum_ / static_cast<double>(count_)) : std::string();
    case SummaryKind::Count:
      return NumberText(static_cast<double>(count_));
  }
  return {};
}

SummaryResult SummaryValue(Store& store, int db, const FieldKey& summary,
                           const SummaryGroup& group, SummaryCaller caller,
                           SummaryWalkWatch& watch) {
  SummaryResult out;
  // A hit returns before the definition is read, with computed still false. Printing refuses a
  // cached "?" and falls through to a new walk, whose result is stored under the same key.
  if (group.cached && CachedSummary(store, db, group.key, summary, out.text) &&
      !(caller == SummaryCaller::Printing && out.text == kCancelledSummary))
    return out;
  FieldDefinition def;
  // By now out.text may hold the "?" that printing refused, hence the fresh empty result.
  if (!ReadFieldDefinition(store, db, summary, def) || !IsSummary(def.type) || !def.hasSummary)
    return SummaryResult{};
  out = Compute(store, db, def.summary, group, watch);
  if (group.cached) CacheSummary(store, db, group.key, summary, out.text);
  return out;
}

bool LookupSummaryValue(Store& store, Links& links, int db, const RecordKey& record,
                        std::string_view linkPath, const FieldKey& summary,
                        SummaryCaller caller, SummaryWalkWatch& watch, SummaryResult& out) {
  int lookupDb = -1;
  std::vector<RecordKey> matched;
  if (!links.MatchingRecords(store, db, record, linkPath, lookupDb, matched)) return false;
  // The supplier captures next and matched by reference, so both must outlive the walk inside
  // ReadLookupFile. It runs through the list once.
  size_t next = 0;
  ListedRecords records([&](RecordKey& r) {
    if (next == matched.size()) return false;
    r = matched[next++];
    return true;
  });
  // The matched keys belong to the lookup file, so the value is computed on lookupDb, not db. The
  // empty group key is never used because cached is false.
  return links.ReadLookupFile(store, db, lookupDb, [&] {
    out = SummaryValue(store, lookupDb, summary, SummaryGroup{std::string(), records, false},
                       caller, watch);
  });
}

SummaryResult SummaryItemValue(Store& store, int db, const FieldKey& summary, uint16_t line,
                               int partitionsSlot, const SummaryItemGroups& groups,
                               SummaryCaller caller, SummaryWalkWatch& watch) {
  LayoutPartition partition;
  const bool inPartition =
      partitionsSlot >= 0 && PartitionOfLine(store, partitionsSlot, line, partition);
  // An item anywhere else, also on a layout without partitions, gets the grand summary over
  // groups.found.
  if (!inPartition || partition.kind != PartitionKind::SubSummary)
    return SummaryValue(store, db, summary, SummaryGroup{GrandSummaryGroup(), groups.found},
                        caller, watch);
  std::string key;
  // SummaryGroup only refers to the records, so this owner has to live until SummaryValue returns.
  std::unique_ptr<SummaryRecords> records;
  if (partition.sortField.empty() || !groups.sorted ||
      !groups.sorted->GroupOf(partition.sortField, groups.current, key, records) || !records)
    return SummaryResult{};
  return SummaryValue(store, db, summary, SummaryGroup{key, *records}, caller, watch);
}

}  // namespace cv
