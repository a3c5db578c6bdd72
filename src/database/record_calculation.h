// Keeping the calculated values of records up to date: CalculateRecord computes every
// calculation field of one record (a record added or imported); FieldChanged recomputes
// the calculations that depend on one field of the record in hand, in the order of
// (15)(6) (formula_dependents.h), and drops the cached summaries over the fields that
// changed.
//
// A calculated value is stored like a typed one, (5)(record)(field); an evaluation that
// fails removes it. A value is written only when it differs from the stored one, and the
// observer hears of it first, so that Modify can keep the old value for the index update
// and for Undo. The field indexes are not touched here: a new record is indexed after its
// calculation, a modified one from its old values when it is finished.
#pragma once
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/formula_code.h"
#include "database/formula_evaluation.h"
#include "database/record_index.h"

namespace cv {

// Hears about the calculated values of the record in hand while they change. Both have
// empty defaults.
class CalculationObserver {
 public:
  virtual ~CalculationObserver() = default;
  // Just before the stored value of calculation field `field` changes.
  virtual void BeforeChange(const FieldKey& field);
  // `field` may show another value now (the field typed into, then each dependent after
  // its recalculation): the screens show its items again.
  virtual void ShowAgain(const FieldKey& field);
};

// Where the calculations run: the database, the lookup values (none: lookups count as
// missing) and who hears of the changes (none: nobody).
struct CalculationSite {
  Store& store;
  int db;
  LookupSource* lookups = nullptr;
  CalculationObserver* observer = nullptr;
};

// A calculation field whose code is evaluated, with its code decoded.
struct CalculationField {
  FieldKey key;
  FieldType type = FieldType::None;
  DecodedFormula formula;
  bool decodes = false;  // false: the code is malformed and the field is always emptied
};

// The calculation fields (types 4, 6, 7, 8, 11) of the database in key order.
std::vector<CalculationField> ReadCalculationFields(Store& store, int db);

// Evaluates one calculation field for the record whose group `recordSlot` stands on and
// stores the result, or removes the value when there is none. True when the stored value
// changed.
bool RecalculateField(const CalculationSite& site, const RecordKey& record, int recordSlot,
                      const CalculationField& field);

// Computes every calculation field of the record in key order. Nothing happens when the
// record does not exist.
void CalculateRecord(const CalculationSite& site, const RecordKey& record);
// The same with the calculation fields read beforehand (an import calculates many records).
void CalculateRecord(const CalculationSite& site, const RecordKey& record,
                     const std::vector<CalculationField>& fields);

// `field` of the record got a new value (typed, copied by Ditto, or a preset; kNoFieldKey
// for the calculations that use no field): ShowAgain(field); then for every dependent in
// (15)(6)(field), in key order, recompute it, ShowAgain and drop the summaries over it;
// last, drop the summaries over `field`.
void FieldChanged(const CalculationSite& site, const RecordKey& record, const FieldKey& field);

}  // namespace cv
