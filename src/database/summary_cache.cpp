/*
 * Keeps summary values as entries addressed by group key and then summary key. For a given field,
 * DropSummariesOver removes just the dependent summaries from the grand group but drops the other
 * groups whole, so a later CachedSummary there finds nothing.
 */
#include "database/summary_cache.h"

#include "database/catalogue.h"
#include "database/formula_dependents.h"
#include "database/record_index.h"
#include "store/group_scan.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_tree.h"

namespace cv {

std::string SummaryCachePath() { return KeyByte(cat::Summaries); }
std::string GrandSummaryGroup() { return KeyByte(0); }

void DropSummaryCache(Store& store, int db) { store.StoreDelete(db, SummaryCachePath()); }

void DropSummariesOver(Store& store, int db, std::string_view field) {
  const std::string grand = SummaryCachePath() + GrandSummaryGroup();
  if (StoreHasGroup(store, db, grand))
    for (const FieldKey& summary : SummaryDependentsOf(store, db, field))
      store.StoreDelete(db, grand + summary);
  // Read from the pages: a rewind of a slot probes the key (0), which the cache holds.
  std::vector<std::string> groups;
  {
    // The keys are collected first and the deletes wait until the scan and its slot are gone, so
    // the scan does not run over changing pages.
    const LentSlot cache(store, OpenGroupIfPresent(store, db, SummaryCachePath()));
    if (!cache.ok()) return;
    GroupScan scan(store, cache.get());
    ScanToken t;
    while (scan.Next(t)) {
      if (t.depth != 0 || t.kind != ScanKind::Open) continue;
      // Scanned keys come without the length byte: KeyByte(0) loses its first byte for the
      // comparison, and OneComponentKey puts one back.
      if (t.key != GrandSummaryGroup().substr(1)) groups.push_back(OneComponentKey(t.key));
      scan.SkipGroup();
    }
  }
  for (const std::string& group : groups) store.StoreDelete(db, SummaryCachePath() + group);
}

bool CachedSummary(Store& store, int db, std::string_view group, std::string_view summary,
                   std::string& value) {
  ValueKind kind = ValueKind::None;
  const std::string key = SummaryCachePath() + std::string(group) + std::string(summary);
  // A group at this key is not a value, so it counts as a miss.
  return store.StoreGet(db, key, value, &kind) && kind == ValueKind::Entry;
}

void CacheSummary(Store& store, int db, std::string_view group, std::string_view summary,
                  std::string_view value) {
  store.StorePut(db, SummaryCachePath() + std::string(group) + std::string(summary), value);
}

}  // namespace cv
