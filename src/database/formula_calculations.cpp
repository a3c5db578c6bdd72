/*
 * Joins the record screens' calculation interface to the routines that compute formulas and
 * summaries. The calculating calls build a CalculationSite on the stack from the store, the file,
 * a lookup source bound to one record and, for a field change, an observer that lists changes and
 * keeps old values. Loading a layout is different: it loops over the calculations itself, because
 * it has to update each index at once instead of leaving that to a change set. Summary requests
 * take one of two routes, through a link path or over the records of this file.
 */
#include "database/formula_calculations.h"

#include <algorithm>

#include "database/catalogue.h"
#include "database/formula_dependents.h"
#include "database/layout_model.h"
#include "database/record_calculation.h"
#include "database/summary_values.h"
#include "store/copy_group.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Values of lookup fields: the record a link path leads to from one record of this file.
class LinkedValues final : public LookupSource {
 public:
  // Keeps a reference to the record key, not a copy, so an instance must not outlive the key. The
  // callers here make one on the stack for each record they work on.
  LinkedValues(Links& links, Store& store, int db, const RecordKey& record)
      : links_(links), store_(store), db_(db), record_(record) {}
  bool LookupValue(std::string_view linkPath, std::string_view field,
                   std::string& value) override {
    return LinkedFieldValue(links_, store_, db_, record_, linkPath, field, value);
  }

 private:
  Links& links_;
  Store& store_;
  int db_;
  const RecordKey& record_;
};

// Lists every calculation field given a new value; while a record is modified it keeps the
// value each replaces in the change set first.
class ChangeKeeper final : public CalculationObserver {
 public:
  ChangeKeeper(Store& store, int db, const RecordKey& record, int oldValuesSlot,
               std::vector<FieldKey>& changed)
      : store_(store), db_(db), record_(record), oldValues_(oldValuesSlot), changed_(changed) {}

  void BeforeChange(const FieldKey& field) override {
    // A negative slot means that no change set is open: the field is still listed, but no old
    // value is kept.
    if (oldValues_ >= 0) SaveOldValue(field);
    changed_.push_back(field);
  }

 private:
  // The value before the first change: an entry, a line group copied as a group, or an
  // empty entry when there was none.
  void SaveOldValue(const FieldKey& field) {
    // The first saved value wins. If a calculation goes 10, 12, 15 during one modification, the
    // change set must keep 10, the value from before the modification, and not the 12 in between.
    if (store_.StoreHas(oldValues_, field)) return;
    const LentSlot rec(store_, OpenGroupIfPresent(store_, db_, RecordPath(record_)));
    std::string value;
    // When the record has no group, `found` stays false and the field gets an empty entry like any
    // field without a value.
    ValueKind kind = ValueKind::None;
    const bool found = rec.ok() && store_.StoreGet(rec.get(), field, value, &kind);
    if (found && kind == ValueKind::Group) {
      // Puts an entry below the field's key first, so that there is a group under that key when
      // the subtree is opened as the target of the copy.
      store_.StorePutEmpty(oldValues_, field + '\0');
      const LentSlot from(store_, store_.OpenSubtree(rec.get(), field));
      const LentSlot to(store_, store_.OpenSubtree(oldValues_, field));
      if (from.ok() && to.ok()) CopyGroup(store_, from.get(), to.get());
    } else if (found && !value.empty()) {
      store_.StorePut(oldValues_, field, value);
    } else {
      store_.StorePutEmpty(oldValues_, field);
    }
    // Reached only when an old value was saved just now; the early return above skips it for later
    // changes of the same field.
    store_.StoreDelete(db_, KeyByte(cat::Settings) + KeyByte(settings::UndoSet) + field);
  }

  Store& store_;
  int db_;
  const RecordKey& record_;
  int oldValues_;
  std::vector<FieldKey>& changed_;
};

// The fields of the field items (not lookup items) in the slot's layout, each once.
std::vector<FieldKey> FieldsOfItems(Store& store, int itemsSlot) {
  std::vector<FieldKey> fields;
  // Walks a copy of the slot, so that the rewind and the steps are not made on the slot the caller
  // handed in.
  const LentSlot items(store, store.CopySlot(itemsSlot));
  store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  LayoutItem item;
  while (store.StoreNext(items.get(), key, value, &kind))
    if (kind == ValueKind::Entry && DecodeLayoutItem(key, value, item) && item.isField() &&
        !item.isLookup())
      fields.push_back(item.field);
  // The order matters beyond dropping duplicates: CalculateLayoutFields finds fields in this list
  // by binary search.
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  return fields;
}

// CalculateRecord over a run: the calculation fields read once.
class FormulaRun final : public RecordCalculator {
 public:
  // The definitions are read here and then fixed, so a run does not notice definitions changed
  // after it started. One lookup step in one formula is enough to make readsOtherRecords() true
  // for the whole run.
  FormulaRun(Links& links, Store& store, int db)
      : links_(links), fields_(ReadCalculationFields(store, db)) {
    for (const CalculationField& field : fields_)
      for (const FormulaStep& step : field.formula.steps)
        if (step.isLookup()) readsOtherRecords_ = true;
  }
  void Calculate(Store& store, int db, const RecordKey& record) override {
    if (fields_.empty()) return;
    // Made anew for each record, since lookups start from the record they are bound to.
    LinkedValues lookups(links_, store, db, record);
    cv::CalculateRecord(CalculationSite{store, db, &lookups, nullptr}, record, fields_);
  }
  bool readsOtherRecords() const override { return readsOtherRecords_; }
  bool changesValues() const override { return !fields_.empty(); }

 private:
  Links& links_;
  const std::vector<CalculationField> fields_;
  bool readsOtherRecords_ = false;
};

}  // namespace

// The caller owns the run, which refers to this unit's Links and so must not outlive them.
std::unique_ptr<RecordCalculator> FormulaCalculations::StartRecordCalculations(Store& store,
                                                                               int db) {
  return std::make_unique<FormulaRun>(links_, store, db);
}

// Passes no field list, unlike a FormulaRun, which brings the one it read at its start.
void FormulaCalculations::CalculateRecord(Store& store, int db, const RecordKey& record) {
  LinkedValues lookups(links_, store, db, record);
  cv::CalculateRecord(CalculationSite{store, db, &lookups, nullptr}, record);
}

// Appends to `recalculated` without clearing it, so the caller's earlier entries stay.
void FormulaCalculations::FieldChanged(Store& store, int db, const RecordKey& record,
                                       const FieldKey& field, int oldValuesSlot,
                                       std::vector<FieldKey>& recalculated) {
  LinkedValues lookups(links_, store, db, record);
  ChangeKeeper keeper(store, db, record, oldValuesSlot, recalculated);
  cv::FieldChanged(CalculationSite{store, db, &lookups, &keeper}, record, field);
}

// Goes through the calculations in the order ReadCalculationFields gives them, not in the order of
// the layout's items, and skips those the layout does not show.
void FormulaCalculations::CalculateLayoutFields(Store& store, int db, const RecordKey& record,
                                                int itemsSlot,
                                                std::vector<FieldKey>& recalculated) {
  const std::vector<FieldKey> shown = FieldsOfItems(store, itemsSlot);
  const LentSlot group(store, OpenGroupIfPresent(store, db, RecordPath(record)));
  if (!group.ok()) return;
  LinkedValues lookups(links_, store, db, record);
  const CalculationSite site{store, db, &lookups, nullptr};
  for (const CalculationField& field : ReadCalculationFields(store, db)) {
    if (!std::binary_search(shown.begin(), shown.end(), field.key)) continue;
    // Must be read before RecalculateField: the index update below needs the value being replaced
    // as well as the field.
    std::string old;
    GetFieldValue(store, db, record, field.key, old);
    // On false there is nothing to index or to report for this field.
    if (!RecalculateField(site, record, group.get(), field)) continue;
    UpdateRecordFieldIndex(store, db, record, field.key, old);
    recalculated.push_back(field.key);
  }
}

void FormulaCalculations::RebuildDependents(Store& store, int db, bool formulas,
                                            bool summaries) {
  if (formulas) RebuildFormulaDependents(store, db);
  if (summaries) RebuildSummaryDependents(store, db);
}

// `value` and `computed` are set only when the result is true; a failed lookup summary leaves both
// as they were.
bool FormulaCalculations::SummaryValue(Store& store, int db, const SummaryRequest& request,
                                       SummaryWalkWatch& watch, std::string& value,
                                       bool& computed) {
  const SummaryCaller caller =
      request.printing ? SummaryCaller::Printing : SummaryCaller::RecordScreens;
  // With a link path the lookup decides which records count, so the browse set, sorting, layout
  // row and partitions of the request are not used.
  if (!request.linkPath.empty()) {
    SummaryResult result;
    if (!LookupSummaryValue(store, links_, db, request.currentRecord, request.linkPath,
                            request.field, caller, watch, result))
      return false;
    value = result.text;
    computed = result.computed;
    return true;
  }
  // Both sources live in this scope because `groups` is built on a reference to the chosen one,
  // which must last until SummaryItemValue returns.
  AllRecords all;
  FoundRecords found;
  SummaryRecords& records =
      request.browseSet == slots::FoundSet ? static_cast<SummaryRecords&>(found) : all;
  // An unsorted request passes null even when the unit has sorted groups; a sorted one also passes
  // null when the unit was made without them.
  const SummaryItemGroups groups{records, request.sorted ? sorted_ : nullptr,
                                 request.currentRecord};
  const SummaryResult result =
      SummaryItemValue(store, db, request.field, static_cast<uint16_t>(request.layoutRow),
                       request.partitionsSlot, groups, caller, watch);
  value = result.text;
  computed = result.computed;
  return true;
}

}  // namespace cv
