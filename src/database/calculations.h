// The plug point of the calculation unit: calculation fields computed into a record, their
// dependents brought up to date when a field changes, and the values of summary fields. The
// record screens, import and printing call it; it works on records only and draws nothing,
// so the caller shows again what it reports as changed.
//
// NoCalculations is what a file gets while the unit is not built: it computes nothing (the
// stored values of calculation fields stay as they are) and values no summary item.
//
// REQUIRES (every call): `db` is a database's top level, `record` a record identifier of it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "store/store.h"

namespace cv {

// The pseudo-field of the calculations that use no field: their dependents are (15)(6)(255).
inline const FieldKey kNoFieldKey = std::string{'\x01', '\xFF'};

// One summary item to be valued.
struct SummaryRequest {
  FieldKey field;           // the summary field
  std::string linkPath;     // a summary field of a lookup file: the path to it (the group is
                            // then the lookup records matching currentRecord); empty here
  int layoutRow = 0;        // the item's row: the partition holding it decides the group
  int partitionsSlot = -1;  // the layout's partitions
  int browseSet = -1;       // the records summed: the found set or all records
  bool sorted = false;      // the records are walked in sort order
  RecordKey currentRecord;  // the record whose group a sub-summary takes
  bool printing = false;    // a cached "?" (a cancelled walk) is computed again
};

// The caller's side of a summary that has to walk records: told once when the walk starts
// (a screen shows its prompt) and asked between records whether the user wants it stopped.
class SummaryWalkWatch {
 public:
  virtual ~SummaryWalkWatch() = default;
  virtual void WalkStarts() = 0;
  virtual bool StopRequested() = 0;
};

// CalculateRecord for many new records in a row (an import), with the calculation fields
// read once, when the run starts. Calculate may be given another store than the one the run
// started on: a copy of the file that holds the same definitions (an import into an empty
// file works on a copy in memory). REQUIRES: the field definitions do not change while it
// lasts.
class RecordCalculator {
 public:
  virtual ~RecordCalculator() = default;
  virtual void Calculate(Store& store, int db, const RecordKey& record) = 0;
  // True when a calculation may read other records (through a link path, which may lead
  // back to this file and its indexes): each record calculated must be indexed before the
  // next one is calculated.
  virtual bool readsOtherRecords() const = 0;
  // False when Calculate changes no value (there is no calculation field).
  virtual bool changesValues() const = 0;
};

class Calculations {
 public:
  virtual ~Calculations() = default;

  // Computes every calculation field of (5)(record) and stores the results: a record added,
  // imported, or owed its finishing when the file is opened.
  virtual void CalculateRecord(Store& store, int db, const RecordKey& record) = 0;
  // The same as a run over many records; by default each Calculate is a CalculateRecord.
  virtual std::unique_ptr<RecordCalculator> StartRecordCalculations(Store& store, int db);

  // `field` of (5)(record) has a new value (kNoFieldKey: a new record's calculations that use
  // no field): the calculation fields depending on it are computed again in creation order,
  // and the cached summaries over them and over `field` are dropped. Each field given a new
  // value is appended to `recalculated`. While the record is being modified `oldValuesSlot`
  // stands on its change set (2)(7), else it is -1: a result is then written only when it
  // differs, and the value it replaces is kept there first.
  virtual void FieldChanged(Store& store, int db, const RecordKey& record,
                            const FieldKey& field, int oldValuesSlot,
                            std::vector<FieldKey>& recalculated) = 0;

  // The calculation fields placed on the layout whose items `itemsSlot` holds, computed for
  // `record` when the layout is loaded; each field given a new value goes to `recalculated`.
  virtual void CalculateLayoutFields(Store& store, int db, const RecordKey& record,
                                     int itemsSlot, std::vector<FieldKey>& recalculated) = 0;

  // A file that lacks them gets the formula dependents (15)(6) (`formulas`) and the summary
  // dependents (15)(9) (`summaries`) built from its field definitions.
  virtual void RebuildDependents(Store& store, int db, bool formulas, bool summaries) = 0;

  // The text a summary item shows: from the cache (9), or computed now (`computed` set, the
  // watch told first; a walk it stops gives "?"). False: the item shows nothing.
  virtual bool SummaryValue(Store& store, int db, const SummaryRequest& request,
                            SummaryWalkWatch& watch, std::string& value, bool& computed) = 0;
};

// The default run: CalculateRecord for each record, taken to read other records.
class EachRecordCalculator final : public RecordCalculator {
 public:
  explicit EachRecordCalculator(Calculations& calculations) : calculations_(calculations) {}
  void Calculate(Store& store, int db, const RecordKey& record) override {
    calculations_.CalculateRecord(store, db, record);
  }
  bool readsOtherRecords() const override { return true; }
  bool changesValues() const override { return true; }

 private:
  Calculations& calculations_;
};

inline std::unique_ptr<RecordCalculator> Calculations::StartRecordCalculations(Store&, int) {
  return std::make_unique<EachRecordCalculator>(*this);
}

class NoCalculations final : public Calculations {
 public:
  void CalculateRecord(Store&, int, const RecordKey&) override {}
  std::unique_ptr<RecordCalculator> StartRecordCalculations(Store&, int) override;
  void FieldChanged(Store&, int, const RecordKey&, const FieldKey&, int,
                    std::vector<FieldKey>&) override {}
  void CalculateLayoutFields(Store&, int, const RecordKey&, int,
                             std::vector<FieldKey>&) override {}
  void RebuildDependents(Store&, int, bool, bool) override {}
  bool SummaryValue(Store&, int, const SummaryRequest&, SummaryWalkWatch&, std::string&,
                    bool&) override {
    return false;
  }
};

inline std::unique_ptr<RecordCalculator> NoCalculations::StartRecordCalculations(Store&, int) {
  class Nothing final : public RecordCalculator {
    void Calculate(Store&, int, const RecordKey&) override {}
    bool readsOtherRecords() const override { return false; }
    bool changesValues() const override { return false; }
  };
  return std::make_unique<Nothing>();
}

}  // namespace cv
