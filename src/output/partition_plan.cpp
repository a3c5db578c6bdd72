/*
 * Turns a layout's partitions into a table of line ranges that the print run steps through. One
 * pass files each partition by index; later steps fill in a layout without partitions, move
 * leading summaries when there is no Body, and take the footer figures from the finished table.
 */
#include "output/partition_plan.h"

#include <algorithm>

namespace cv {

namespace {

constexpr int kBlankMargin = 6;

int IndexOf(const LayoutPartition& p, bool sorted, const SortLevelOf& position) {
  switch (p.kind) {
    case PartitionKind::Header:
      return kHeaderIndex;
    case PartitionKind::Footer:
      return kFooterIndex;
    case PartitionKind::Body:
      return kBodyIndex;
    case PartitionKind::GrandSummary:
      return kGrandIndex;
    case PartitionKind::SubSummary:
      // Any index above kMaxPlanIndex makes the caller skip the partition, whereas sort levels
      // beyond 100 are clamped and share entry 100.
      if (!sorted) return kMaxPlanIndex + 1;  // left out
      return std::min(position(p.sortField, p.linkPath), kMaxPlanIndex);
  }
  return kMaxPlanIndex + 1;
}

int LastItemLine(const LayoutModel& layout) {
  int last = 0;
  for (const LayoutItem& item : layout.items)
    last = std::max(last, item.line + std::max<int>(item.height, 1) - 1);
  return last;
}

}  // namespace

PartitionPlan BuildPartitionPlan(const LayoutModel& layout, bool sorted,
                                 const SortLevelOf& position, int paperLength) {
  PartitionPlan plan;
  bool bodySeen = false;
  int firstSummaryKind = -1;  // -1 none yet; else the PartitionKind of the first one
  for (const LayoutPartition& p : layout.partitions) {
    const int index = IndexOf(p, sorted, position);
    if (index > kMaxPlanIndex) continue;
    const PlanRange range{p.firstLine, p.lastLine, !p.variableHeight};
    PlanEntry& e = plan.at(index);
    if (index < 0) {
      // These kinds have no separate sides, so both get the same range; a later partition of the
      // same kind replaces it.
      e.leading = e.trailing = range;
      bodySeen = bodySeen || index == kBodyIndex;
      continue;
    }
    if (firstSummaryKind < 0) firstSummaryKind = static_cast<int>(p.kind);
    if (!bodySeen && e.leading.height() == 0)
      e.leading = range;
    else
      e.trailing = range;
    plan.deepest = std::max(plan.deepest, index);
  }
  if (layout.partitions.empty() && !layout.items.empty()) {
    const int last = LastItemLine(layout);
    plan.at(kBodyIndex).leading = plan.at(kBodyIndex).trailing = PlanRange{1, last, true};
    const PlanRange header{last + 1, last + kBlankMargin, true};
    const PlanRange footer{last + kBlankMargin + 1, last + 2 * kBlankMargin, true};
    plan.at(kHeaderIndex).leading = plan.at(kHeaderIndex).trailing = header;
    plan.at(kFooterIndex).leading = plan.at(kFooterIndex).trailing = footer;
    bodySeen = true;
  }
  if (!bodySeen && firstSummaryKind == static_cast<int>(PartitionKind::SubSummary)) {
    for (int i = kGrandIndex; i <= plan.deepest; ++i) {
      PlanEntry& e = plan.at(i);
      // An empty leading range must not wipe out a trailing one already set.
      if (e.leading.height() > 0) e.trailing = e.leading;
      e.leading = PlanRange{};
    }
  }
  const PlanRange& footer = plan.at(kFooterIndex).leading;
  for (const LayoutItem& item : layout.items)
    if (item.line >= footer.first && item.line <= footer.last) plan.footerHasItems = true;
  plan.lastFreeLine = footer.first - footer.last + paperLength - 1;
  return plan;
}

}  // namespace cv
