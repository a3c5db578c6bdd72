// The calculated values of records: CalculateRecord and FieldChanged over a chain of
// calculations, what the observer hears, and the summary results dropped on the way.
#include "database/record_calculation.h"

#include <gtest/gtest.h>

#include "database/calculation_fixture.h"
#include "database/summary_cache.h"

namespace cv {
namespace {

// Keeps the two notifications in separate lists, in the order they arrive, so a test can check the
// order as well as the fields.
class Heard final : public CalculationObserver {
 public:
  void BeforeChange(const FieldKey& field) override { changed.push_back(field); }
  void ShowAgain(const FieldKey& field) override { shown.push_back(field); }
  std::vector<FieldKey> changed, shown;
};

// Qty and Price feed a chain of three calculations in creation order; Name feeds none.
class RecordCalculation : public test::CalculationTest {
 protected:
  // The body runs after the member initializers below, so every field and summary already exists
  // when the dependents are rebuilt.
  RecordCalculation() {
    RebuildFormulaDependents(s(), 1);
    RebuildSummaryDependents(s(), 1);
  }
  // The site points at the fixture's own observer. Assigning a new Heard to it clears the lists
  // without changing its address.
  CalculationSite Site() { return CalculationSite{s(), 1, nullptr, &heard}; }

  // Fields are created in the order of these declarations, which also sets their key order. Moving
  // a calculation above the fields it names would change what the tests expect.
  FieldKey qty = Field("Qty", FieldType::Number);
  FieldKey name = Field("Name", FieldType::Text);
  FieldKey price = Field("Price", FieldType::Number);
  FieldKey net = Calc("Net", FieldType::CalcNumber, "Qty * Price");
  FieldKey tax = Calc("Tax", FieldType::CalcNumber, "Net / 10", 2);
  FieldKey gross = Calc("Gross", FieldType::CalcNumber, "Net + Tax");
  // Refers to no field, so a change of Qty or Price does not reach it.
  FieldKey one = Calc("One", FieldType::CalcNumber, "1");
  FieldKey total = Summary("Total", SummaryKind::Total, gross);
  FieldKey names = Summary("Names", SummaryKind::Count, name);
  Heard heard;
};

TEST_F(RecordCalculation, CalculateRecordComputesEveryCalculationInKeyOrder) {
  // Gross starts with a wrong value, so the test fails if it is not computed again: 3 * 2.5 = 7.5,
  // a tenth of that is .75, and the sum is 8.25.
  const RecordKey r = Record({{qty, "3"}, {price, "2.5"}, {gross, "stale"}});
  CalculateRecord(Site(), r);
  EXPECT_EQ(Value(r, net), "7.5");
  EXPECT_EQ(Value(r, tax), ".75");
  EXPECT_EQ(Value(r, gross), "8.25");
  EXPECT_EQ(Value(r, one), "1");
  EXPECT_EQ(heard.changed, (std::vector<FieldKey>{net, tax, gross, one}));
  // Nothing differs the second time: nothing is written.
  heard.changed.clear();
  CalculateRecord(Site(), r);
  EXPECT_TRUE(heard.changed.empty());
  // With every reference gone the chain empties.
  PutFieldValue(s(), 1, r, qty, "");
  PutFieldValue(s(), 1, r, price, "");
  CalculateRecord(Site(), r);
  EXPECT_EQ(Value(r, net), "");
  EXPECT_EQ(Value(r, tax), "");
  EXPECT_EQ(Value(r, gross), "");
  EXPECT_EQ(Value(r, one), "1");
}

TEST_F(RecordCalculation, FieldChangedRecalculatesTheChainAndShowsItInOrder) {
  const RecordKey r = Record({{qty, "3"}, {price, "2.5"}});
  CalculateRecord(Site(), r);
  heard = Heard{};
  PutFieldValue(s(), 1, r, qty, "4");
  // The new value is stored first, since the chain is computed from the stored record: 4 * 2.5 =
  // 10, then 1.00 with Tax's two decimals, then 11.
  FieldChanged(Site(), r, qty);
  EXPECT_EQ(Value(r, net), "10");
  EXPECT_EQ(Value(r, tax), "1.00");
  EXPECT_EQ(Value(r, gross), "11");
  EXPECT_EQ(heard.shown, (std::vector<FieldKey>{qty, net, tax, gross}));
  // Qty is shown again but not announced as changing, because the caller had already written it.
  EXPECT_EQ(heard.changed, (std::vector<FieldKey>{net, tax, gross}));

  heard = Heard{};
  FieldChanged(Site(), r, name);
  EXPECT_EQ(heard.shown, std::vector<FieldKey>{name});
  EXPECT_TRUE(heard.changed.empty());
}

TEST_F(RecordCalculation, FieldChangedOfNoFieldComputesTheFormulasWithoutReferences) {
  const RecordKey r = Record({});
  FieldChanged(Site(), r, kNoFieldKey);
  EXPECT_EQ(Value(r, one), "1");
  EXPECT_EQ(Value(r, net), "");
}

TEST_F(RecordCalculation, FieldChangedDropsTheSummariesOverWhatChanged) {
  const RecordKey r = Record({{qty, "3"}, {price, "2.5"}, {name, "Ann"}});
  const std::string grand = GrandSummaryGroup();
  const std::string sorted = KeyByte(7) + KeyByte(9);  // a group of the sorted records
  // The results are put in by hand and only their presence is checked. The cache is filled again
  // before the second change because the first one drops entries.
  auto fill = [&] {
    CacheSummary(s(), 1, grand, total, "8.25");
    CacheSummary(s(), 1, grand, names, "1");
    CacheSummary(s(), 1, sorted, names, "1");
  };
  std::string v;
  fill();
  FieldChanged(Site(), r, qty);  // Gross depends on Qty: Total goes
  EXPECT_FALSE(CachedSummary(s(), 1, grand, total, v));
  EXPECT_TRUE(CachedSummary(s(), 1, grand, names, v));
  // Names does not rest on Qty, yet its result for a group of the sorted records goes, while the
  // one for the grand summary stays.
  EXPECT_FALSE(CachedSummary(s(), 1, sorted, names, v));
  fill();
  FieldChanged(Site(), r, name);
  EXPECT_TRUE(CachedSummary(s(), 1, grand, total, v));
  EXPECT_FALSE(CachedSummary(s(), 1, grand, names, v));
  DropSummaryCache(s(), 1);
  EXPECT_FALSE(s().StoreHas(1, SummaryCachePath()));
}

TEST_F(RecordCalculation, AMalformedCodeEmptiesItsField) {
  const FieldKey bad = Field("Bad", FieldType::CalcNumber);
  // Replaces the compiled formula with two bytes that do not form a valid one. The length is given
  // explicitly to the string.
  PutFieldProperty(s(), 1, bad, kFieldCompiledKey, std::string("\x04\x01", 2));
  const RecordKey r = Record({{bad, "old"}});
  CalculateRecord(Site(), r);
  // The old value must not stay behind as if it were a result.
  EXPECT_EQ(Value(r, bad), "");
}

}  // namespace
}  // namespace cv
