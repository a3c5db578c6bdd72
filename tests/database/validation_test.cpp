// Validation rules: their stored forms, the rules on values, and the invalid-records set (20)
// as CheckField, CheckMustEnter, CheckRecord, Override and removal keep it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/invalid_records.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "database/record_validation.h"
#include "database/records_fixture.h"
#include "database/validation_rules.h"
#include "store/page_format.h"

namespace cv::test {
namespace {

class Validating : public DatabaseTest {
 protected:
  Validating() {
    name_ = AddField(s(), 1, "Name", FieldType::Text);
    amount_ = AddField(s(), 1, "Amount", FieldType::Number);
  }

  // Puts `field` on layout 1 at `line` and opens the layout's items in slot 12.
  void Place(const FieldKey& field, FieldType type, uint16_t line) {
    LayoutItem item;
    item.line = line;
    item.column = 1;
    item.width = 20;
    item.attribute = kFieldAttribute;
    item.type = type;
    item.field = field;
    PutLayoutItem(s(), 1, 1, item);
    // Opening again after each put lets a test place several fields and check against all of them.
    OpenItems();
  }
  void OpenItems() { OpenLayout(s(), 1, 1, kItems, -1, -1); }

  // The value must be stored before indexing, because the index call gets just the record key and
  // has to read the value from the store. Indexing is what lets a later Unique check on another
  // record find this one.
  RecordKey NewRecord(const FieldKey& field, const std::string& value) {
    const RecordKey r = CreateRecord(s(), 1);
    PutFieldValue(s(), 1, r, field, value);
    AddRecordToIndexes(s(), 1, r);
    return r;
  }
  // The indexes are not updated here, so a value set this way on a new record is not yet seen as a
  // clash by others.
  void SetValue(const RecordKey& r, const FieldKey& field, const std::string& value) {
    PutFieldValue(s(), 1, r, field, value);
  }

  // Returns the rule bits that the check left in v_, which can hold more than the stored marks do:
  // a Unique failure shows here but is not marked. The slot on the record's values is lent for
  // this call alone.
  uint8_t Check(const RecordKey& r, const FieldKey& field) {
    LentSlot values(s(), s().OpenSubtree(1, RecordPath(r)));
    v_.CheckField(s(), 1, r, values.get(), field);
    return v_.lastBroken();
  }
  uint8_t Marks(const RecordKey& r, const FieldKey& field) {
    return InvalidBits(s(), 1, r, field);
  }
  // Tells whether anything is left under the invalid-records key. The set should vanish with its
  // last mark, so tests use this to prove that no empty remains stay behind.
  bool HasInvalidSet() { return s().StoreHas(1, KeyByte(cat::InvalidRecords)); }

  static constexpr int kItems = 12;
  FieldKey name_, amount_;
  // It keeps the outcome of the last check between calls. KeepFailedCheck is given a record but no
  // field or bits, so it must follow the failed check on this same object.
  RecordValidation v_;
};

struct RuleCase {
  const char* what;
  FieldType type;
  uint8_t flags;
  std::vector<const char*> list;
  const char* smallest;  // nullptr: no limit
  const char* largest;
  const char* value;
  // The exact bits expected, not just pass or fail; 0 means that the value passes.
  uint8_t broken;
};

TEST_F(Validating, RulesOnOneValue) {
  // Limits compare as values of the field's type, so 7.00 equals 7 and 3/4/91 falls after
  // 12/31/90. Empty or blank input breaks just MustEnter here. In the last case 50 is in the list
  // but above 20, so Range alone is reported.
  const RuleCase cases[] = {
      {"in range", FieldType::Number, rule::Range, {}, "10", "20", "15", 0},
      {"below range", FieldType::Number, rule::Range, {}, "10", "20", "9", rule::Range},
      {"above range", FieldType::Number, rule::Range, {}, "10", "20", "20.5", rule::Range},
      {"empty passes a range", FieldType::Number, rule::Range, {}, "10", "20", "", 0},
      {"only a smallest limit", FieldType::Number, rule::Range, {}, "10", nullptr, "1000", 0},
      {"only a largest limit", FieldType::Number, rule::Range, {}, nullptr, "5", "-3", 0},
      {"limits equal, the value", FieldType::Number, rule::Range, {}, "7", "7", "7.00", 0},
      {"limits equal, another", FieldType::Number, rule::Range, {}, "7", "7", "8", rule::Range},
      {"no number in a range",
       FieldType::Number,
       rule::Range,
       {},
       nullptr,
       "5",
       "abc",
       rule::Range},
      {"date range",
       FieldType::Date,
       rule::Range,
       {},
       "1/1/90",
       "12/31/90",
       "3/4/91",
       rule::Range},
      {"list ignores case",
       FieldType::Text,
       rule::List,
       {"Red", "Green"},
       nullptr,
       nullptr,
       "red",
       0},
      {"not in list",
       FieldType::Text,
       rule::List,
       {"Red", "Green"},
       nullptr,
       nullptr,
       "Blue",
       rule::List},
      {"words of a list item",
       FieldType::Text,
       rule::List,
       {"Dark red"},
       nullptr,
       nullptr,
       "dark  RED",
       0},
      {"one word of a list item",
       FieldType::Text,
       rule::List,
       {"Dark red"},
       nullptr,
       nullptr,
       "Dark",
       rule::List},
      {"blanks pass a list", FieldType::Text, rule::List, {"Red"}, nullptr, nullptr, "   ", 0},
      {"must enter, blanks",
       FieldType::Text,
       rule::MustEnter,
       {},
       nullptr,
       nullptr,
       "  ",
       rule::MustEnter},
      {"must enter, a value", FieldType::Text, rule::MustEnter, {}, nullptr, nullptr, "x", 0},
      {"list and range",
       FieldType::Number,
       rule::List | rule::Range,
       {"1", "50"},
       "10",
       "20",
       "50",
       rule::Range},
  };
  for (const RuleCase& c : cases) {
    // Each case gets a field of its own, named F0, F1 and so on from its place in the array, so
    // rules from one case cannot affect the next.
    const FieldKey f = AddField(s(), 1, std::string("F") + std::to_string(&c - cases), c.type);
    for (const char* item : c.list) PutListItem(s(), 1, f, c.type, item);
    // A null limit is not stored at all, which is how a one-sided range is made. The flag before
    // the text picks the limit: false for the smallest, true for the largest.
    if (c.smallest) PutRangeLimit(s(), 1, f, c.type, false, c.smallest);
    if (c.largest) PutRangeLimit(s(), 1, f, c.type, true, c.largest);
    PutRuleFlags(s(), 1, f, c.flags);
    const RecordKey r = CreateRecord(s(), 1);
    SetValue(r, f, c.value);
    LentSlot values(s(), s().OpenSubtree(1, RecordPath(r)));
    EXPECT_EQ(TestFieldRules(s(), 1, r, values.get(), f).broken, c.broken) << c.what;
  }
}

TEST_F(Validating, StoredForms) {
  PutListItem(s(), 1, name_, FieldType::Text, "Red");
  PutListItem(s(), 1, name_, FieldType::Text, "green");
  PutListItem(s(), 1, name_, FieldType::Text, "RED");  // the same item as 'Red'
  PutRuleFlags(s(), 1, name_, rule::List | rule::MustEnter);
  PutRangeLimit(s(), 1, amount_, FieldType::Number, false, "$1,250.00");
  PutRuleFlags(s(), 1, amount_, rule::Range);

  const std::string nameDef = FieldDefinitionPath(name_);
  // Items are keyed by a form that ignores case, so "RED" lands on the key of "Red" and replaces
  // its text. Two entries remain, in key order rather than in the order they were put.
  EXPECT_EQ(Entries(nameDef + K({9})), (std::vector<std::pair<std::string, std::string>>{
                                           {KS({"Green"}), "green"}, {KS({"Red"}), "RED"}}));
  std::string value;
  ASSERT_TRUE(s().StoreGet(1, nameDef + K({7}), value));
  EXPECT_EQ(Hex(value), "0A");
  // The smallest limit is kept twice, in an encoded form under {10, 1} and as typed under {10, 3}.
  // No largest limit was put, so {10, 2} must be absent.
  ASSERT_TRUE(s().StoreGet(1, FieldDefinitionPath(amount_) + K({10, 1}), value));
  EXPECT_EQ(Hex(value), "84 23 61");
  ASSERT_TRUE(s().StoreGet(1, FieldDefinitionPath(amount_) + K({10, 3}), value));
  EXPECT_EQ(value, "$1,250.00");
  EXPECT_FALSE(s().StoreHas(1, FieldDefinitionPath(amount_) + K({10, 2})));
  // Two sets list the fields that have a MustEnter rule (3, 6) and a usable list (3, 7). Amount
  // has just a Range rule here and belongs in neither.
  EXPECT_EQ(Keys(K({3, 6})), std::vector<std::string>{name_});
  EXPECT_EQ(Keys(K({3, 7})), std::vector<std::string>{name_});

  // The sets follow the flags and disappear when empty.
  PutRuleFlags(s(), 1, name_, 0);
  EXPECT_FALSE(s().StoreHas(1, nameDef + K({7})));
  EXPECT_FALSE(s().StoreHas(1, K({3, 6})));
  EXPECT_FALSE(s().StoreHas(1, K({3, 7})));
  // A List flag without items puts the field in no list set.
  PutRuleFlags(s(), 1, amount_, rule::List);
  EXPECT_FALSE(s().StoreHas(1, K({3, 7})));
}

TEST_F(Validating, CheckFieldMarksAndClears) {
  PutListItem(s(), 1, name_, FieldType::Text, "Red");
  PutRuleFlags(s(), 1, name_, rule::List);
  const RecordKey r = CreateRecord(s(), 1);
  SetValue(r, name_, "Blue");
  EXPECT_EQ(Check(r, name_), rule::List);
  EXPECT_EQ(Marks(r, name_), rule::List);
  EXPECT_EQ(Keys(K({20})), std::vector<std::string>{r});

  // The list item is "Red", so the lower-case value passes. A passing check also removes the
  // earlier mark, and the set goes with it.
  SetValue(r, name_, "red");
  EXPECT_EQ(Check(r, name_), 0);
  EXPECT_EQ(Marks(r, name_), 0);
  EXPECT_FALSE(HasInvalidSet());

  // Removing the record forgets its marks.
  SetValue(r, name_, "Blue");
  // The mark is set again first, as otherwise the set would already be gone and ForgetRecord would
  // have nothing to prove.
  Check(r, name_);
  v_.ForgetRecord(s(), 1, r);
  EXPECT_FALSE(HasInvalidSet());
}

TEST_F(Validating, ListAndUniqueBrokenTogether) {
  PutListItem(s(), 1, name_, FieldType::Text, "Red");
  PutRuleFlags(s(), 1, name_, rule::List | rule::Unique);
  // This record must be indexed to clash with "blue" below. That its own value is not in the list
  // does not matter, as it is not checked.
  NewRecord(name_, "Blue");
  const RecordKey r = CreateRecord(s(), 1);
  SetValue(r, name_, "blue");
  const uint8_t broken = Check(r, name_);
  EXPECT_EQ(broken, rule::List | rule::Unique);
  // When several rules break, one is picked to report, and List comes before Unique.
  EXPECT_EQ(FirstBrokenRule(broken), RuleBroken::List);
  EXPECT_EQ(Marks(r, name_), rule::List);  // a Unique failure alone marks nothing
}

TEST_F(Validating, UniqueClashMarkedByOverrideAndClearedByRemoval) {
  PutRuleFlags(s(), 1, amount_, rule::Unique);
  const RecordKey a = NewRecord(amount_, "12.50");
  NewRecord(amount_, "99");
  const RecordKey b = CreateRecord(s(), 1);
  // As numbers 12.5 and 12.50 are the same value, so b clashes with a, while the record with 99
  // stays out of it.
  SetValue(b, amount_, "12.5");
  EXPECT_EQ(Check(b, amount_), rule::Unique);
  EXPECT_FALSE(HasInvalidSet());
  // Keeping the failed value marks both sides of the clash, b and the record it matches, whereas
  // the check alone had marked neither.
  v_.KeepFailedCheck(s(), 1, b);
  EXPECT_EQ(Marks(a, amount_), rule::Unique);
  EXPECT_EQ(Marks(b, amount_), rule::Unique);
  AddRecordToIndexes(s(), 1, b);

  // Removing b: a shared its value with b alone, so its mark goes.
  {
    LentSlot values(s(), s().OpenSubtree(1, RecordPath(b)));
    // The recheck looks for other holders of b's values, so it has to run while those values can
    // still be read. It settles the marks of the other records; ForgetRecord then drops b's own,
    // and both steps are needed to empty the set.
    v_.RecheckUniqueAfterRemoval(s(), 1, b, values.get());
  }
  v_.ForgetRecord(s(), 1, b);
  EXPECT_EQ(Marks(a, amount_), 0);
  EXPECT_FALSE(HasInvalidSet());
}

TEST_F(Validating, UniqueMarkStaysWhileTwoOthersShareTheValue) {
  PutRuleFlags(s(), 1, name_, rule::Unique);
  // CheckRecord works from the layout items in the slot, so the field has to be placed for its
  // rule to be tested.
  Place(name_, FieldType::Text, 1);
  const RecordKey a = NewRecord(name_, "Oslo");
  const RecordKey b = NewRecord(name_, "oslo");
  const RecordKey c = NewRecord(name_, "OSLO");
  NewRecord(name_, "Oslo fjord");  // another form: 'Oslo' then 'Fjord'
  // Unlike CheckField, checking the whole record marks a Unique clash at once, on b and on the
  // records that share its value.
  EXPECT_FALSE(v_.CheckRecord(s(), 1, b, kItems));
  EXPECT_EQ(Marks(a, name_), rule::Unique);
  EXPECT_EQ(Marks(b, name_), rule::Unique);
  EXPECT_FALSE(v_.CheckRecord(s(), 1, c, kItems));
  LentSlot values(s(), s().OpenSubtree(1, RecordPath(c)));
  // With c left out, a and b still hold the same value, so their marks must stay. Compare the test
  // above, where one holder was left and its mark went.
  v_.RecheckUniqueAfterRemoval(s(), 1, c, values.get());
  EXPECT_EQ(Marks(a, name_), rule::Unique);
  EXPECT_EQ(Marks(b, name_), rule::Unique);
}

TEST_F(Validating, MustEnterOnTheLayoutAndAtSave) {
  PutRuleFlags(s(), 1, amount_, rule::MustEnter);
  Place(name_, FieldType::Text, 1);
  // Amount has the rule but is not on the layout yet, and Name is on it without the rule, so
  // neither counts.
  EXPECT_FALSE(v_.MustEnterOnLayout(s(), 1, kItems));
  Place(amount_, FieldType::Number, 2);
  EXPECT_TRUE(v_.MustEnterOnLayout(s(), 1, kItems));

  const RecordKey r = CreateRecord(s(), 1);
  SetValue(r, name_, "Ann");
  FieldKey failed;
  // The record has no Amount, so the check fails, names that field in `failed` and stores the
  // mark.
  EXPECT_FALSE(v_.CheckMustEnter(s(), 1, r, kItems, failed));
  EXPECT_EQ(failed, amount_);
  EXPECT_EQ(Marks(r, amount_), rule::MustEnter);
  // The second attempt lets the marked record through.
  EXPECT_TRUE(v_.CheckMustEnter(s(), 1, r, kItems, failed));
  // A value typed later clears the mark.
  SetValue(r, amount_, "3");
  EXPECT_TRUE(v_.CheckMustEnter(s(), 1, r, kItems, failed));
  EXPECT_FALSE(HasInvalidSet());
}

TEST_F(Validating, MarksReadAnyBytes) {
  // These entries do not have the shape of a normal mark: the bare set key, a record key followed
  // by a zero byte, and a two-byte value where the bits belong. Reading must give 0 for them
  // instead of failing.
  s().StorePutEmpty(1, G({20}));
  s().StorePutEmpty(1, K({20, 1}) + '\0');
  s().StorePut(1, K({20, 1, 2}), "ab");
  EXPECT_EQ(Marks(K({1}), K({2})), 0);
  EXPECT_EQ(Marks(K({1}), K({3})), 0);
  // Adding no bits and clearing all of them leaves nothing to keep for this field. The whole set
  // is expected to go, including the odd entries put above.
  ChangeInvalidBits(s(), 1, K({1}), K({2}), 0, rule::All);
  EXPECT_FALSE(HasInvalidSet());
}

}  // namespace
}  // namespace cv::test
