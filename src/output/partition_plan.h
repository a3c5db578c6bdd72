// The PartitionPlan of a print run: which layout lines print as the Header, the Footer,
// the Body, the Grand summary (index 0) and the Sub-summary of each sort level (index 1..n,
// the position of its sort field in the sort order), each with a leading range (printed
// before the records or group it belongs to) and a trailing range (after them).
//
// Building it: partitions in line order; a summary partition met before the Body whose
// leading range is still empty takes the leading range, any other the trailing one. A
// Sub-summary whose sort field is not in the sort order counts as the Grand summary; while
// the records are not sorted a Sub-summary is left out. A layout without partitions prints
// its lines 1..L (L the line of its last item) as the Body, with 6 blank Header lines and
// 6 blank Footer lines around it. Without a Body, when the first summary partition met was
// a Sub-summary, every summary's leading range moves to its trailing range.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "database/layout_model.h"

namespace cv {

constexpr int kHeaderIndex = -3;
constexpr int kFooterIndex = -2;
constexpr int kBodyIndex = -1;
constexpr int kGrandIndex = 0;
constexpr int kMaxPlanIndex = 100;

struct PlanRange {
  int first = 1;
  int last = 0;  // empty: first 1, last 0
  bool fixed = true;
  int height() const { return last >= first ? last - first + 1 : 0; }
};

struct PlanEntry {
  PlanRange leading, trailing;
};

struct PartitionPlan {
  std::array<PlanEntry, kMaxPlanIndex + 4> entries{};
  int deepest = 0;
  bool footerHasItems = false;
  int lastFreeLine = 66;

  PlanEntry& at(int index) { return entries[static_cast<size_t>(index + 3)]; }
  const PlanEntry& at(int index) const { return entries[static_cast<size_t>(index + 3)]; }
};

// The position (1..n) of a sort field in the sort order, 0 when it is not there.
using SortLevelOf = std::function<int(const FieldKey& field, const std::string& linkPath)>;

PartitionPlan BuildPartitionPlan(const LayoutModel& layout, bool sorted,
                                 const SortLevelOf& position, int paperLength);

}  // namespace cv
