// The dependency sets (15)(6) and (15)(9) as the field definitions give them: the closure
// over chains of calculations, lookups, formulas without fields, and the rebuild of a set
// only when the file lacks it.
#include <gtest/gtest.h>

#include <set>

#include "database/calculation_fixture.h"
#include "database/formula_code.h"
#include "database/link_definitions.h"

namespace cv {
namespace {

// Only the link 01 04 has a trigger field. The test below uses the path 01 04 01 09, so it gets
// the trigger only if the rebuild asks about the first link of the path.
class TriggerOfLink final : public LinkTriggers {
 public:
  FieldKey trigger;
  std::vector<FieldKey> TriggerFields(std::string_view link) override {
    return link == std::string{'\x01', '\x04'} ? std::vector<FieldKey>{trigger}
                                               : std::vector<FieldKey>{};
  }
};

class Dependents : public test::CalculationTest {
 protected:
  // Every key under `path` as a list of its components after the path, in key order.
  std::set<std::vector<std::string>> Tree(const std::string& path) {
    std::set<std::vector<std::string>> out;
    Walk(path, {}, out);
    return out;
  }

 private:
  void Walk(const std::string& path, std::vector<std::string> above,
            std::set<std::vector<std::string>>& out) {
    // A missing group gives an empty set instead of a failure. Empty groups leave no trace in the
    // result either, because only entries that are not groups are inserted.
    const LentSlot slot(s(), OpenGroupIfPresent(s(), 1, path));
    if (!slot.ok()) return;
    std::string key;
    ValueKind kind = ValueKind::None;
    // The key serves as the cursor: it starts empty and each call moves it on to the next one.
    while (s().StoreNextKey(slot.get(), key, &kind)) {
      std::vector<std::string> at = above;
      at.push_back(key);
      if (kind == ValueKind::Group)
        Walk(path + key, at, out);
      else
        out.insert(at);
    }
  }
};

TEST_F(Dependents, FormulaDependentsAreClosedOverChainsAndLookups) {
  const FieldKey a = Field("A", FieldType::Number);
  const FieldKey b = Calc("B", FieldType::CalcNumber, "A * 2");
  const FieldKey c = Calc("C", FieldType::CalcNumber, "B + 1");
  const FieldKey when = Field("When", FieldType::Date);
  const FieldKey d = Calc("D", FieldType::CalcDate, "When + C");
  // E uses constants only, so it is filed under kNoFieldKey. F reads E and is filed under both E
  // and kNoFieldKey, as the closure carries the missing field along the chain.
  const FieldKey e = Calc("E", FieldType::CalcNumber, "[3/4/90] - [1/1/90]");
  const FieldKey f = Calc("F", FieldType::CalcNumber, "E * 2");
  const FieldKey g = Field("G", FieldType::CalcNumber);  // a lookup: 8, class, path, key
  DecodedFormula lookup;
  // This key belongs to the lookup file. G is therefore filed under the link path and the trigger
  // field, not under a field of this file with the same key.
  FormulaStep step = FieldStep(OperandClass::Number, std::string{'\x01', '\x02'});
  step.op = formula_op::ClassedLookup;
  step.linkPath = std::string{'\x01', '\x04', '\x01', '\x09'};
  lookup.steps.push_back(step);
  PutFieldProperty(s(), 1, g, kFieldCompiledKey, EncodeFormula(lookup));
  TriggerOfLink links;
  links.trigger = Field("Cust", FieldType::Text);

  RebuildFormulaDependents(s(), 1, &links);
  const std::string lookupMark = KeyByte(0);
  // The whole link path is wrapped as one component, so its own two components do not become
  // levels of the tree. Lookup entries have three levels: the mark, the path and the dependent
  // field.
  const std::string path = OneComponentKey(step.linkPath);
  EXPECT_EQ(Tree(FormulaDependentsPath()), (std::set<std::vector<std::string>>{
                                               {a, b},
                                               {a, c},
                                               {a, d},
                                               {b, c},
                                               {b, d},
                                               {c, d},
                                               {when, d},
                                               {kNoFieldKey, e},
                                               {kNoFieldKey, f},
                                               {e, f},
                                               {lookupMark, path, g},
                                               {links.trigger, g},
                                           }));
  // Direct and indirect dependents come back in one list. B reads A, C reads B and D reads C, so a
  // change of A concerns all three without following the chain again.
  EXPECT_EQ(FormulaDependentsOf(s(), 1, a), (std::vector<FieldKey>{b, c, d}));
  EXPECT_TRUE(FormulaDependentsOf(s(), 1, d).empty());
}

TEST_F(Dependents, TheFilesOwnLinksGiveTheTriggerFields) {
  const FieldKey cust = Field("Cust", FieldType::Text);
  const FieldKey region = Field("Region", FieldType::Text);
  // The link compares two fields, so a change of either can lead to another record, and Price has
  // to depend on both.
  const LinkKey link =
      AddLink(s(), 1, LinkRecord{"Customer", {{cust, KeyByte(1)}, {region, KeyByte(2)}}});
  const FieldKey price = Field("Price", FieldType::CalcNumber);
  DecodedFormula lookup;
  FormulaStep step = FieldStep(OperandClass::Number, KeyByte(3));
  step.op = formula_op::ClassedLookup;
  step.linkPath = link;
  lookup.steps.push_back(step);
  PutFieldProperty(s(), 1, price, kFieldCompiledKey, EncodeFormula(lookup));
  // No link object is passed here, so the trigger fields come from the link definitions stored in
  // the file.
  RebuildFormulaDependents(s(), 1);
  EXPECT_EQ(FormulaDependentsOf(s(), 1, cust), std::vector<FieldKey>{price});
  EXPECT_EQ(FormulaDependentsOf(s(), 1, region), std::vector<FieldKey>{price});
  EXPECT_TRUE(
      s().StoreHas(1, FormulaDependentsPath() + KeyByte(0) + OneComponentKey(link) + price));
}

// X reads Y and Y reads X. The closure has to stop once it adds nothing new, and each field ends
// up as a dependent of both, itself included.
TEST_F(Dependents, AFormulaThatReachesItselfEndsTheClosure) {
  const FieldKey x = Field("X", FieldType::CalcNumber);
  const FieldKey y = Field("Y", FieldType::CalcNumber);
  // Writes the compiled code directly, so that a field can refer to another whatever the order in
  // which they get their formulas.
  auto uses = [&](const FieldKey& f, const FieldKey& used) {
    DecodedFormula code;
    code.steps.push_back(FieldStep(OperandClass::Number, used));
    PutFieldProperty(s(), 1, f, kFieldCompiledKey, EncodeFormula(code));
  };
  uses(x, y);
  uses(y, x);
  RebuildFormulaDependents(s(), 1);
  EXPECT_EQ(Tree(FormulaDependentsPath()),
            (std::set<std::vector<std::string>>{{x, x}, {x, y}, {y, x}, {y, y}}));
}

TEST_F(Dependents, SummaryDependentsAndTheRebuildOfWhatIsMissing) {
  const FieldKey name = Field("Name", FieldType::Text);
  const FieldKey amount = Field("Amount", FieldType::Number);
  const FieldKey twice = Calc("Twice", FieldType::CalcNumber, "Amount * 2");
  const FieldKey count = Summary("Count", SummaryKind::Count, name);
  const FieldKey sum = Summary("Sum", SummaryKind::Total, amount);
  const FieldKey avg = Summary("Avg", SummaryKind::Average, amount);
  RebuildMissingDependents(s(), 1);
  // Summaries are filed under the field they summarize, and one field can have several, as Amount
  // has Sum and Avg. They stay out of the formula set, where Amount has only Twice.
  EXPECT_EQ(Tree(SummaryDependentsPath()),
            (std::set<std::vector<std::string>>{{name, count}, {amount, sum}, {amount, avg}}));
  EXPECT_EQ(FormulaDependentsOf(s(), 1, amount), std::vector<FieldKey>{twice});

  // A set that is there is kept as it is; a missing one is made again.
  s().StorePutEmpty(1, SummaryDependentsPath() + KeyByte(99) + KeyByte(98));
  // Only the formula set is deleted. The made-up entry (99)(98) matches no field definition, so it
  // would vanish if the summary set were rebuilt too.
  s().StoreDelete(1, FormulaDependentsPath());
  RebuildMissingDependents(s(), 1);
  EXPECT_TRUE(s().StoreHas(1, SummaryDependentsPath() + KeyByte(99) + KeyByte(98)));
  EXPECT_EQ(FormulaDependentsOf(s(), 1, amount), std::vector<FieldKey>{twice});
}

TEST_F(Dependents, AFileWithoutComputedFieldsGetsNoSets) {
  Field("Name", FieldType::Text);
  RebuildMissingDependents(s(), 1);
  // Not even the group (15) above the two sets is created.
  EXPECT_FALSE(s().StoreHas(1, KeyByte(15)));
}

}  // namespace
}  // namespace cv
