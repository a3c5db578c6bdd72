// The validation rules at work on records: a field's rules run on its value (CheckField), the
// Must Enter check when a record is finished (CheckMustEnter), every rule of the layout's
// fields for an imported record (CheckRecord), and the invalid-records set (20) kept in step:
// the record's marks set and cleared, the other record of a Unique clash marked by Override
// and by import, and cleared again when the record it clashed with is removed or changed.
//
// The rules, for a value V of field F in record R (blank: missing or only blanks):
//   List       a blank V passes; else V's form must be an item of F's list
//   Range      a blank V passes; else V's form must lie within the limits that exist
//   Unique     a blank V passes; else no other record may hold a value of F of that form
//              (found through F's value index; the record being checked never counts)
//   Must Enter V must not be blank (a value in parts is blank only when every part is)
// Forms are those of database/value_form.h.
//
// Nothing here draws or refuses: the callers decide what a broken rule means and which
// message says so. Calculation and summary fields carry no rules; a field without a
// definition has none.
//
// REQUIRES (every call): `db` is a database's top level; `itemsSlot` stands on the items of
// the current layout; `valuesSlot` on the group holding the values checked.
#pragma once
#include <cstdint>
#include <string>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "database/validation.h"
#include "store/store.h"

namespace cv {

// What the rules of one field found: the rule bits broken (rule:: of validation_rules.h),
// and for a broken Unique rule another record holding the same value.
struct FieldCheck {
  uint8_t broken = 0;
  RecordKey other;
};

// The rules of `field` on its value in `valuesSlot`, for `record`; marks nothing.
FieldCheck TestFieldRules(Store& store, int db, const RecordKey& record, int valuesSlot,
                          const FieldKey& field);

// The first broken rule in the order the rules run (List, Range, Unique, Must Enter).
RuleBroken FirstBrokenRule(uint8_t broken);

// The record-level checks; keeps what the last CheckField found for Override.
class RecordValidation final : public Validation {
 public:
  // True when every Must Enter field (3)(6) is placed on the layout.
  bool MustEnterOnLayout(Store& store, int db, int itemsSlot) override;

  // Runs the rules of `field`: a List, Range or Must Enter failure sets its mark for the
  // record, a pass clears it; a Unique pass clears the Unique mark, a failure leaves the marks
  // as they are. Returns the first rule broken; lastBroken() has them all.
  RuleBroken CheckField(Store& store, int db, const RecordKey& record, int valuesSlot,
                        const FieldKey& field) override;
  uint8_t lastBroken() const { return last_.broken; }

  // Every Must Enter field on the layout: a value clears its mark; a blank value already
  // marked is let through; any other blank value is marked now (so that the next attempt
  // passes) and makes the check fail, the first such field named in `failed`.
  bool CheckMustEnter(Store& store, int db, const RecordKey& record, int itemsSlot,
                      FieldKey& failed) override;

  // Every rule of every data field on the layout (first line of each field item, lookup items
  // left out): each failure is marked, a Unique failure for the other record too. False when
  // anything failed.
  bool CheckRecord(Store& store, int db, const RecordKey& record, int itemsSlot) override;
  std::unique_ptr<RecordChecks> StartRecordChecks(Store& store, int db, int itemsSlot) override;

  // The record leaves the invalid-records set.
  void ForgetRecord(Store& store, int db, const RecordKey& record) override;

  // `record` is removed or changed; `valuesSlot` holds the values it had (the record's group,
  // or the old values of the fields changed). For every Unique field among them: when the old
  // value was shared with exactly one other record, that record's Unique mark is cleared.
  void RecheckUniqueAfterRemoval(Store& store, int db, const RecordKey& record,
                                 int valuesSlot) override;

  // Override: the rules the last CheckField of `record` found broken are marked, and for a
  // Unique clash the other record's Unique mark too.
  void KeepFailedCheck(Store& store, int db, const RecordKey& record) override;

 private:
  RecordKey lastRecord_;
  FieldKey lastField_;
  FieldCheck last_;
};

}  // namespace cv
