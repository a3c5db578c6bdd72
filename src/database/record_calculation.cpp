/*
 * Evaluates calculation fields of a record and stores the results, either for the whole record or
 * for the fields that depend on one changed field. CalculateRecord and FieldChanged open the
 * record's group once and hand the slot to RecalculateField, which compares each result with the
 * stored value and writes only a difference. Results are stored one by one, so the order of the
 * fields decides which new values a later formula can read.
 */
#include "database/record_calculation.h"

#include "database/formula_dependents.h"
#include "database/summary_cache.h"

namespace cv {

namespace {

CalculationField CalculationOf(const FieldDefinition& def) {
  CalculationField field;
  field.key = def.key;
  field.type = def.type;
  field.decodes = DecodeFormula(def.compiledFormula, field.formula);
  return field;
}

}  // namespace

void CalculationObserver::BeforeChange(const FieldKey&) {}
void CalculationObserver::ShowAgain(const FieldKey&) {}

std::vector<CalculationField> ReadCalculationFields(Store& store, int db) {
  std::vector<CalculationField> out;
  for (const FieldDefinition& def : ReadFieldDefinitions(store, db))
    if (IsEvaluatedCalculation(def.type)) out.push_back(CalculationOf(def));
  return out;
}

bool RecalculateField(const CalculationSite& site, const RecordKey& record, int recordSlot,
                      const CalculationField& field) {
  RecordOperands operands(site.store, recordSlot, site.lookups);
  std::string result, old;
  // Code that does not decode leaves the result empty, and PutFieldValue deletes the value for an
  // empty result.
  if (field.decodes) EvaluateFormula(field.formula, field.type, operands, result);
  const bool had = ReadGroupValue(site.store, recordSlot, field.key, old);
  // With nothing stored, an empty result is no change; a stored "12" against an empty result is
  // one, and the value is removed.
  if (had ? old == result : result.empty()) return false;
  if (site.observer) site.observer->BeforeChange(field.key);
  PutFieldValue(site.store, site.db, record, field.key, result);
  return true;
}

void CalculateRecord(const CalculationSite& site, const RecordKey& record) {
  CalculateRecord(site, record, ReadCalculationFields(site.store, site.db));
}

void CalculateRecord(const CalculationSite& site, const RecordKey& record,
                     const std::vector<CalculationField>& fields) {
  const LentSlot group(site.store, OpenGroupIfPresent(site.store, site.db, RecordPath(record)));
  if (!group.ok()) return;
  for (const CalculationField& field : fields)
    RecalculateField(site, record, group.get(), field);
}

void FieldChanged(const CalculationSite& site, const RecordKey& record, const FieldKey& field) {
  if (site.observer) site.observer->ShowAgain(field);
  const LentSlot group(site.store, OpenGroupIfPresent(site.store, site.db, RecordPath(record)));
  for (const FieldKey& dependent : FormulaDependentsOf(site.store, site.db, field)) {
    FieldDefinition def;
    // Without a record group nothing is recalculated, yet the dependents are still shown again and
    // their summaries dropped.
    if (group.ok() && ReadFieldDefinition(site.store, site.db, dependent, def) &&
        IsEvaluatedCalculation(def.type))
      RecalculateField(site, record, group.get(), CalculationOf(def));
    if (site.observer) site.observer->ShowAgain(dependent);
    DropSummariesOver(site.store, site.db, dependent);
  }
  DropSummariesOver(site.store, site.db, field);
}

}  // namespace cv
