// The plug point of the validation unit: the rules of data fields (List, Range, Unique, Must
// Enter) run on a record's values, and the invalid-records set (20) kept in step with them.
// The record screens and import call it; it works on records only: what a broken rule is
// called, and the message that says so, are the caller's.
//
// NoValidation is what a file gets while the unit is not built: a file without rules has
// nothing to refuse, so every check passes and nothing is marked.
//
// REQUIRES (every call): `db` is a database's top level; `itemsSlot` stands on the items of
// the current layout; `valuesSlot` on the group holding the record's values.
#pragma once
#include <cstdint>
#include <memory>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "store/store.h"

namespace cv {

// CheckRecord for many records in a row (an import), with what the checks read of the
// file's definitions and of the layout read once, when the run starts. Check may be given
// another store than the one the run started on: a copy of the file that holds the same
// definitions (an import into an empty file works on a copy in memory). REQUIRES: the rules
// and the layout do not change while it lasts.
class RecordChecks {
 public:
  virtual ~RecordChecks() = default;
  virtual bool Check(Store& store, int db, const RecordKey& record) = 0;
  // True when a check reads the field indexes (a Unique rule): each record checked must be
  // indexed before the next one is checked.
  virtual bool readsIndexes() const = 0;
  // False when Check reads nothing and passes every record (no field of the layout has a
  // rule): a record need not be in a store to be checked.
  virtual bool checksValues() const { return true; }
};

// The first rule a value breaks, in the order the rules are run.
enum class RuleBroken : uint8_t { None = 0, List, Range, Unique, MustEnter };

class Validation {
 public:
  virtual ~Validation() = default;

  // True when every Must Enter field is placed on the layout: Add and Modify start only then.
  virtual bool MustEnterOnLayout(Store& store, int db, int itemsSlot) = 0;

  // Runs the rules of `field` on its value in `valuesSlot`, the group of `record` ((5)(record),
  // or the preset values (17)(254)), and keeps the record's marks (20)(record)(field) up to
  // date.
  virtual RuleBroken CheckField(Store& store, int db, const RecordKey& record, int valuesSlot,
                                const FieldKey& field) = 0;

  // The Must Enter check when a record is finished. False when a Must Enter field on the layout
  // is empty and not marked yet: it is marked now (so that the next attempt passes) and named
  // in `failed`.
  virtual bool CheckMustEnter(Store& store, int db, const RecordKey& record, int itemsSlot,
                              FieldKey& failed) = 0;

  // Every rule of every data field on the layout, for an imported record; each failure is
  // marked. False when any failed.
  virtual bool CheckRecord(Store& store, int db, const RecordKey& record, int itemsSlot) = 0;
  // The same as a run over many records; by default each Check is a CheckRecord.
  virtual std::unique_ptr<RecordChecks> StartRecordChecks(Store& store, int db, int itemsSlot);

  // The record leaves the invalid-records set (a new record dropped, a record removed).
  virtual void ForgetRecord(Store& store, int db, const RecordKey& record) = 0;

  // `record` is removed or its values changed; `valuesSlot` holds the values it had. A Unique
  // value it shared with exactly one other record clears that record's Unique mark.
  virtual void RecheckUniqueAfterRemoval(Store& store, int db, const RecordKey& record,
                                         int valuesSlot) = 0;

  // Override: the marks of the check that failed last are kept for the record, and for a
  // Unique clash for the other record too.
  virtual void KeepFailedCheck(Store& store, int db, const RecordKey& record) = 0;
};

// The default run: CheckRecord for each record, taken to read the indexes.
class EachRecordChecks final : public RecordChecks {
 public:
  EachRecordChecks(Validation& validation, int itemsSlot)
      : validation_(validation), itemsSlot_(itemsSlot) {}
  bool Check(Store& store, int db, const RecordKey& record) override {
    return validation_.CheckRecord(store, db, record, itemsSlot_);
  }
  bool readsIndexes() const override { return true; }

 private:
  Validation& validation_;
  int itemsSlot_;
};

inline std::unique_ptr<RecordChecks> Validation::StartRecordChecks(Store&, int, int itemsSlot) {
  return std::make_unique<EachRecordChecks>(*this, itemsSlot);
}

class NoValidation final : public Validation {
 public:
  bool MustEnterOnLayout(Store&, int, int) override { return true; }
  RuleBroken CheckField(Store&, int, const RecordKey&, int, const FieldKey&) override {
    return RuleBroken::None;
  }
  bool CheckMustEnter(Store&, int, const RecordKey&, int, FieldKey&) override { return true; }
  bool CheckRecord(Store&, int, const RecordKey&, int) override { return true; }
  std::unique_ptr<RecordChecks> StartRecordChecks(Store&, int, int) override;
  void ForgetRecord(Store&, int, const RecordKey&) override {}
  void RecheckUniqueAfterRemoval(Store&, int, const RecordKey&, int) override {}
  void KeepFailedCheck(Store&, int, const RecordKey&) override {}
};

inline std::unique_ptr<RecordChecks> NoValidation::StartRecordChecks(Store&, int, int) {
  class Passes final : public RecordChecks {
    bool Check(Store&, int, const RecordKey&) override { return true; }
    bool readsIndexes() const override { return false; }
    bool checksValues() const override { return false; }
  };
  return std::make_unique<Passes>();
}

}  // namespace cv
