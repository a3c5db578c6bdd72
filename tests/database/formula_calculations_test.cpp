// The calculation unit as the record screens use it: old values kept in the change set of a
// record being modified, the calculation fields of a loaded layout with their index, lookup
// references through the links, and summary items over the browsed set.
#include "database/formula_calculations.h"

#include <gtest/gtest.h>

#include "database/calculation_fixture.h"
#include "database/formula_code.h"
#include "database/index_terms.h"
#include "database/layout_model.h"
#include "database/summary_cache.h"

namespace cv {
namespace {

// Every link path leads to `target`, a record of this same file.
class LinksToRecord final : public Links {
 public:
  // While this is empty no path leads anywhere, which is how a test plays a record without a
  // match.
  RecordKey target;
  bool FollowPath(Store&, int db, const RecordKey&, std::string_view,
                  LinkedRecord& out) override {
    if (target.empty()) return false;
    out = LinkedRecord{db, target, false};
    return true;
  }
  void RefreshLookups(Store&, int, const RecordKey&) override {}
  void DropResults() override {}
};

// The count of started walks lets a test tell a summary that was worked out from one that came
// from the cache. Answering false to StopRequested lets each walk run to its end.
class CountingWalk final : public SummaryWalkWatch {
 public:
  int started = 0;
  void WalkStarts() override { ++started; }
  bool StopRequested() override { return false; }
};

class CalculationUnit : public test::CalculationTest {
 protected:
  // The member initializers below run before this body, so the fields and their formulas are
  // already defined when the dependents are built from them. Fields that a test adds later are not
  // in these sets.
  CalculationUnit() {
    RebuildFormulaDependents(s(), 1);
    RebuildSummaryDependents(s(), 1);
  }
  std::string ChangeSetPath() { return KeyByte(cat::Settings) + KeyByte(settings::ChangeSet); }
  std::string UndoSetPath() { return KeyByte(cat::Settings) + KeyByte(settings::UndoSet); }
  // Whether the index of `field` lists the record under every term of `value`.
  bool Indexed(const FieldKey& field, const std::string& value, const RecordKey& r) {
    // An index entry is the field's index path, the term as one component and the record key. The
    // terms are made for CalcNumber, so the helper suits number calculations only.
    for (const std::string& term : ValueTerms(FieldType::CalcNumber, value))
      if (!s().StoreHas(1, FieldIndexPath(field) + OneComponentKey(term) + r)) return false;
    return true;
  }

  // The order of these members matters: each formula names fields that must already exist, so Net
  // comes after Qty and Price, and Gross after Net.
  FieldKey qty = Field("Qty", FieldType::Number);
  FieldKey price = Field("Price", FieldType::Number);
  FieldKey net = Calc("Net", FieldType::CalcNumber, "Qty * Price");
  FieldKey gross = Calc("Gross", FieldType::CalcNumber, "Net * 2");
  FieldKey total = Summary("Total", SummaryKind::Total, qty);
  // This has to be declared before `unit`, which is constructed from it. The unit keeps using this
  // very object, so a test can change `target` afterwards and see the effect.
  LinksToRecord links;
  FormulaCalculations unit{links};
};

TEST_F(CalculationUnit, AModifiedRecordKeepsTheFirstOldValueOfEachCalculation) {
  const RecordKey r = Record({{qty, "2"}, {price, "3"}});
  unit.CalculateRecord(s(), 1, r);
  AddRecordToIndexes(s(), 1, r);
  ASSERT_EQ(Value(r, gross), "12");
  s().StorePutEmpty(1, ChangeSetPath() + '\0');
  s().StorePutEmpty(1, UndoSetPath() + '\0');
  // An undo entry for Net is planted here to show that recalculating Net removes it.
  s().StorePut(1, UndoSetPath() + net, "undone");
  const LentSlot oldValues(s(), s().OpenSubtree(1, ChangeSetPath()));

  std::vector<FieldKey> changed;
  PutFieldValue(s(), 1, r, qty, "4");
  // Qty goes from 2 to 4 to 5, so Net goes from 6 to 12 to 15 and Gross from 12 to 24 to 30. The
  // change set keeps 6 and 12, the values from before the first edit; the second call must not
  // replace them with 12 and 24. `changed` is appended to without being cleared, so both fields
  // appear twice, Net before the Gross that reads it.
  unit.FieldChanged(s(), 1, r, qty, oldValues.get(), changed);
  PutFieldValue(s(), 1, r, qty, "5");
  unit.FieldChanged(s(), 1, r, qty, oldValues.get(), changed);
  EXPECT_EQ(changed, (std::vector<FieldKey>{net, gross, net, gross}));
  EXPECT_EQ(Value(r, gross), "30");
  EXPECT_EQ(Entries(ChangeSetPath()),
            (std::vector<std::pair<std::string, std::string>>{{net, "6"}, {gross, "12"}}));
  EXPECT_FALSE(s().StoreHas(1, UndoSetPath() + net));

  // Finishing the record brings the calculations' indexes along.
  s().StorePut(oldValues.get(), qty, "2");
  UpdateRecordIndexes(s(), 1, r, oldValues.get());
  EXPECT_TRUE(Indexed(gross, "30", r));
  EXPECT_FALSE(Indexed(gross, "12", r));
}

TEST_F(CalculationUnit, AnOldValueThatWasNoneIsKeptAsAnEmptyEntry) {
  const RecordKey r = Record({{qty, "2"}});
  s().StorePutEmpty(1, ChangeSetPath() + '\0');
  const LentSlot oldValues(s(), s().OpenSubtree(1, ChangeSetPath()));
  std::vector<FieldKey> changed;
  // The record was never calculated, so Net and Gross had no value before this call. The empty
  // entries still record that both were changed.
  unit.FieldChanged(s(), 1, r, qty, oldValues.get(), changed);
  EXPECT_EQ(changed, (std::vector<FieldKey>{net, gross}));
  EXPECT_EQ(Value(r, net), "0");  // Price is missing, Qty is not
  EXPECT_EQ(Entries(ChangeSetPath()),
            (std::vector<std::pair<std::string, std::string>>{{net, ""}, {gross, ""}}));
}

TEST_F(CalculationUnit, ALoadedLayoutComputesItsCalculationsAndTheirIndex) {
  // Net and Gross start with stale values on purpose. Only Gross is on the layout, so it is
  // computed from the stored Net as 1 * 2 = 2; had Net been computed as well, Gross would be 12.
  const RecordKey r = Record({{qty, "2"}, {price, "3"}, {net, "1"}, {gross, "1"}});
  // The stale values are indexed first, so that the last check can show the old term being
  // removed.
  AddRecordToIndexes(s(), 1, r);
  LayoutItem item;
  item.type = FieldType::CalcNumber;
  item.width = 8;
  item.field = gross;
  PutLayoutItem(s(), 1, 1, item);
  const LentSlot items(s(), s().OpenSubtree(1, LayoutItemsPath(1)));
  std::vector<FieldKey> changed;
  unit.CalculateLayoutFields(s(), 1, r, items.get(), changed);
  EXPECT_EQ(changed, std::vector<FieldKey>{gross});
  EXPECT_EQ(Value(r, gross), "2");  // Net, not on the layout, stays as it was
  EXPECT_EQ(Value(r, net), "1");
  EXPECT_TRUE(Indexed(gross, "2", r));
  EXPECT_FALSE(Indexed(gross, "1", r));
}

TEST_F(CalculationUnit, LookupReferencesFollowTheLinks) {
  const FieldKey lookup = Field("Looked up", FieldType::CalcNumber);
  DecodedFormula code;
  // The compiled code is built by hand and has a single step: read Qty, as a number, from the
  // record that the link path leads to.
  FormulaStep step = FieldStep(OperandClass::Number, qty);
  step.op = formula_op::ClassedLookup;
  step.linkPath = std::string{'\x01', '\x01'};
  code.steps.push_back(step);
  PutFieldProperty(s(), 1, lookup, kFieldCompiledKey, EncodeFormula(code));
  const RecordKey other = Record({{qty, "40"}});
  const RecordKey r = Record({});
  unit.CalculateRecord(s(), 1, r);
  EXPECT_EQ(Value(r, lookup), "");  // no path leads anywhere yet
  links.target = other;
  unit.CalculateRecord(s(), 1, r);
  // The 40 comes from the linked record; `r` has no Qty of its own.
  EXPECT_EQ(Value(r, lookup), "40");
}

TEST_F(CalculationUnit, SummaryItemsSumTheBrowsedSet) {
  const RecordKey r1 = Record({{qty, "1"}});
  Record({{qty, "2"}});
  CountingWalk walk;
  SummaryRequest request;
  request.field = total;
  request.browseSet = slots::RecordsCursor;
  std::string value;
  bool computed = false;
  ASSERT_TRUE(unit.SummaryValue(s(), 1, request, walk, value, computed));
  EXPECT_EQ(value, "3");
  EXPECT_TRUE(computed);
  ASSERT_TRUE(unit.SummaryValue(s(), 1, request, walk, value, computed));
  EXPECT_FALSE(computed);  // from the cache
  EXPECT_EQ(walk.started, 1);

  // The first total, 1 + 2 = 3, is cached. It is dropped so that the found set, which holds only
  // `r1`, is walked afresh and gives 1.
  DropSummaryCache(s(), 1);
  s().StorePutEmpty(1, KeyByte(cat::FoundSet) + r1);
  request.browseSet = slots::FoundSet;
  ASSERT_TRUE(unit.SummaryValue(s(), 1, request, walk, value, computed));
  EXPECT_EQ(value, "1");

  request.linkPath = std::string{'\x01', '\x01'};  // a summary of a lookup file
  EXPECT_FALSE(unit.SummaryValue(s(), 1, request, walk, value, computed));
}

}  // namespace
}  // namespace cv
