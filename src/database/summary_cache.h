// The summary cache (9): the last result of each summary field for a group of records.
//
//   (9)(0)(S)               summary field S over all found records (the grand summary)
//   (9)(node)(sortkey)(S)   S over one group of the sorted records; the group key is the
//                           two components the sort engine names the group by
//
// A cached "?" marks a computation the user cancelled. The cache goes as a whole when the
// found records, their order or the record set change (Find, Sort, Add, Remove, opening the
// file), and in part when a field value changes (DropSummariesOver).
#pragma once
#include <string>
#include <string_view>

namespace cv {

class Store;

inline constexpr std::string_view kCancelledSummary = "?";

std::string SummaryCachePath();  // (9)
// The group key of the grand summary: (0).
std::string GrandSummaryGroup();

// Deletes (9).
void DropSummaryCache(Store& store, int db);
// After `field` changed: the grand-summary results of the summaries over it go, and every
// sub-summary group goes.
void DropSummariesOver(Store& store, int db, std::string_view field);

// The cached result of `summary` for `group`; false when there is none.
bool CachedSummary(Store& store, int db, std::string_view group, std::string_view summary,
                   std::string& value);
// Stores the result (an empty result is kept as the empty entry).
void CacheSummary(Store& store, int db, std::string_view group, std::string_view summary,
                  std::string_view value);

}  // namespace cv
