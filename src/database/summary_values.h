// Summary fields: their values over a group of records, computed when a layout shows them
// and kept in the summary cache (summary_cache.h).
//
// A summary field S of kind Total, Average or Count over field G walks the records of its
// group: Total and Average add up the values of G that read as numbers and count them,
// Count counts the records that have a value of G (of any type). Results: Total the sum
// as NumberText when a value was counted, else empty; Average the sum over the count, or
// empty; Count the count ("0" when none). No rounding here: the item's display format
// rounds.
//
// The group: all found records (the records browsed: all of them, or the found set)
// unless the item stands in a Sub-summary partition; there the group is the current
// record's group at the level of the partition's sort field when the records are sorted
// by it, and otherwise no value is shown.
//
// A summary field of a lookup file, placed on a layout through a link path, walks the lookup
// records that match the record in hand, and is never cached.
//
// The walk polls a SummaryWalkWatch (calculations.h) between records; stopped, the result is
// "?", and it is cached like any result. The record screens show a cached "?" as it is;
// printing computes it again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "database/calculations.h"
#include "database/field_definitions.h"
#include "database/links.h"
#include "database/record_index.h"

namespace cv {

// The records a summary walks.
class SummaryRecords {
 public:
  virtual ~SummaryRecords() = default;
  // Called for each record with its value of the summarized field (empty: none); false
  // stops the walk.
  using Visit = std::function<bool(std::string_view value)>;
  // Walks the records in record order; false when `visit` stopped it.
  virtual bool Walk(Store& store, int db, std::string_view field, const Visit& visit) = 0;
};

// Every record of (5), read straight from the pages.
class AllRecords final : public SummaryRecords {
 public:
  bool Walk(Store& store, int db, std::string_view field, const Visit& visit) override;
};

// The records of the found set (7).
class FoundRecords final : public SummaryRecords {
 public:
  bool Walk(Store& store, int db, std::string_view field, const Visit& visit) override;
};

// Records handed out one by one (a group of the sorted records): `next` gives the next
// record key, false at the end.
class ListedRecords final : public SummaryRecords {
 public:
  explicit ListedRecords(std::function<bool(RecordKey&)> next) : next_(std::move(next)) {}
  bool Walk(Store& store, int db, std::string_view field, const Visit& visit) override;

 private:
  std::function<bool(RecordKey&)> next_;
};

// The total, average or count of the values given, as the result text.
class SummaryTally {
 public:
  explicit SummaryTally(SummaryKind kind) : kind_(kind) {}
  void Add(std::string_view value);
  std::string Result() const;

 private:
  SummaryKind kind_;
  double sum_ = 0;
  int64_t count_ = 0;
};

// A group of records to summarize. `key` names it in the cache: GrandSummaryGroup() for
// all found records, the sort engine's two-component key for a sorted group.
struct SummaryGroup {
  std::string key;
  SummaryRecords& records;
  bool cached = true;  // false: a summary over a lookup file, never cached
};

enum class SummaryCaller : uint8_t { RecordScreens, Printing };

struct SummaryResult {
  std::string text;
  bool computed = false;  // walked now (the screens then redraw their menu line)
};

// The value of summary field `summary` over the group: the cached one, else computed and
// cached. A field that is not a summary, or whose definition does not decode, gives an
// empty value and is not walked.
SummaryResult SummaryValue(Store& store, int db, const FieldKey& summary,
                           const SummaryGroup& group, SummaryCaller caller,
                           SummaryWalkWatch& watch);

// The value of summary field `summary` of the lookup file `linkPath` leads to from
// (5)(record): over the lookup records that match the record through the path (all the
// candidates of its last link; none when a link on the way matches nothing), never cached.
// False when the path leads to no usable file, or the file failed while it was read.
bool LookupSummaryValue(Store& store, Links& links, int db, const RecordKey& record,
                        std::string_view linkPath, const FieldKey& summary,
                        SummaryCaller caller, SummaryWalkWatch& watch, SummaryResult& out);

// ---- the group of an item on a layout ----

// The groups of the sorted records (the sort engine fills it in).
class SortedGroups {
 public:
  virtual ~SortedGroups() = default;
  // When the records are sorted and `sortField` is one of the sort fields: the group of
  // `record` at that field's level, its key and its records. False otherwise.
  virtual bool GroupOf(const FieldKey& sortField, const RecordKey& record, std::string& key,
                       std::unique_ptr<SummaryRecords>& records) = 0;
};

// Where the records of a summary item come from.
struct SummaryItemGroups {
  SummaryRecords& found;           // all found records: AllRecords or FoundRecords
  SortedGroups* sorted = nullptr;  // none: the records are not sorted
  RecordKey current;               // the record in hand
};

// The value of a summary item standing on layout line `line`, through a slot on the
// layout's partitions (-1: the layout has none): empty, and not computed, in a Sub-summary
// partition whose sort field is not a sort field of the sorted records.
SummaryResult SummaryItemValue(Store& store, int db, const FieldKey& summary, uint16_t line,
                               int partitionsSlot, const SummaryItemGroups& groups,
                               SummaryCaller caller, SummaryWalkWatch& watch);

}  // namespace cv
