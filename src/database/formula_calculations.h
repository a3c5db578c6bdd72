// The calculation unit behind the record screens' plug point (calculations.h): calculation
// fields computed from their compiled formulas (record_calculation.h) and summary items
// valued through the summary cache (summary_values.h).
//
// Lookup references follow the link paths of the Links it is given; with NoLinks every
// lookup reference counts as missing. Sub-summary items total the groups of the sorted
// records that `sorted` names; without it (or while the records are not sorted) they show
// nothing.
//
// While a record is being modified, a calculated value that changes first keeps the value
// it replaces in the change set (2)(7) (and leaves the Undo group (2)(8)), as a typed value
// does, so that finishing the record brings the indexes of its calculation fields along.
// A value computed when a layout is loaded belongs to no change set: its index is brought
// up to date at once.
//
// REQUIRES: `links` and `sorted` outlive the unit.
#pragma once
#include <string>
#include <vector>

#include "database/calculations.h"
#include "database/links.h"
#include "database/summary_values.h"

namespace cv {

class FormulaCalculations final : public Calculations {
 public:
  explicit FormulaCalculations(Links& links, SortedGroups* sorted = nullptr)
      : links_(links), sorted_(sorted) {}

  void CalculateRecord(Store& store, int db, const RecordKey& record) override;
  std::unique_ptr<RecordCalculator> StartRecordCalculations(Store& store, int db) override;
  void FieldChanged(Store& store, int db, const RecordKey& record, const FieldKey& field,
                    int oldValuesSlot, std::vector<FieldKey>& recalculated) override;
  void CalculateLayoutFields(Store& store, int db, const RecordKey& record, int itemsSlot,
                             std::vector<FieldKey>& recalculated) override;
  void RebuildDependents(Store& store, int db, bool formulas, bool summaries) override;
  bool SummaryValue(Store& store, int db, const SummaryRequest& request,
                    SummaryWalkWatch& watch, std::string& value, bool& computed) override;

 private:
  Links& links_;
  SortedGroups* sorted_;
};

}  // namespace cv
