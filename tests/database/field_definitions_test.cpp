// Field definitions: the stored form (3)(5)(field), reading it back, the type sets, names
// and the value index a new field gets.
#include "database/field_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/records_fixture.h"
#include "values/field_type.h"

namespace cv::test {
namespace {

using FieldDefinitions = DatabaseTest;

// The fields get the keys K({1}), K({2}) and K({3}) in the order of the calls. The store is then
// read directly, so the test fixes the stored layout itself and not just that writing and reading
// agree.
TEST_F(FieldDefinitions, AddedFieldsAreStoredByteForByte) {
  const FieldKey name = AddField(s(), 1, "  Last name ", FieldType::Text);
  const FieldKey total = AddField(s(), 1, "Total", FieldType::Summary);
  const FieldKey at = AddField(s(), 1, "At", FieldType::Time);
  EXPECT_EQ(name, K({1}));
  EXPECT_EQ(total, K({2}));
  EXPECT_EQ(at, K({3}));

  std::string v;
  // The counter at (3)(0) holds a whole key and not a bare number: after three fields its value is
  // K({3}), the bytes 01 03.
  ASSERT_TRUE(s().StoreGet(1, K({3, 0}), v));
  EXPECT_EQ(v, K({3}));  // the counter holds the last identifier handed out
  ASSERT_TRUE(s().StoreGet(1, K({3, 5, 1, 1}), v));
  EXPECT_EQ(v, "Last name");  // trimmed, the blank inside kept
  // The type is one byte holding the code of the enumerator, so renumbering the enumerators would
  // change what existing files mean.
  ASSERT_TRUE(s().StoreGet(1, K({3, 5, 1, 2}), v));
  EXPECT_EQ(v, "\x01");
  ASSERT_TRUE(s().StoreGet(1, K({3, 5, 3, 2}), v));
  EXPECT_EQ(v, "\x0A");  // Time is 10

  // Data and calculation fields get an empty value index; a summary field none.
  ValueKind kind;
  ASSERT_TRUE(s().StoreGet(1, K({1, 1}), v, &kind));
  EXPECT_EQ(kind, ValueKind::Group);
  // An empty index and a missing one are different states. The group at (1)(1) exists before the
  // field has any value, while the summary field has no group at (1)(2) at all.
  EXPECT_TRUE(Keys(K({1, 1})).empty());
  EXPECT_FALSE(s().StoreHas(1, K({1, 2})));
  EXPECT_TRUE(s().StoreHas(1, K({1, 3})));
}

TEST_F(FieldDefinitions, DefinitionsReadBackInKeyOrder) {
  const FieldKey name = AddField(s(), 1, "Name", FieldType::Text);
  const FieldKey amount = AddField(s(), 1, "Amount", FieldType::Number);
  const FieldKey calc = AddField(s(), 1, "Tax", FieldType::CalcNumber);
  const FieldKey sum = AddField(s(), 1, "Sum", FieldType::Summary);
  PutFieldProperty(s(), 1, calc, kFieldFormulaKey, "Amount*0.2");
  // These bytes are no complete instruction, since 7 needs a class, a length and a key after it.
  // The definition reader hands them back as they are, without decoding them.
  PutFieldProperty(s(), 1, calc, kFieldCompiledKey, "\x07\x01\x02");
  PutFieldProperty(s(), 1, amount, kFieldValidationKey, "\x05");
  // A summary field keeps its encoded definition under the same property key that holds the
  // formula text of a calculation. For this field the reader fills `summary` and leaves
  // `formulaText` empty.
  PutFieldProperty(s(), 1, sum, kFieldFormulaKey,
                   EncodeSummaryDefinition({SummaryKind::Average, amount}));

  const std::vector<FieldDefinition> defs = ReadFieldDefinitions(s(), 1);
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0].key, name);
  EXPECT_EQ(defs[0].name, "Name");
  EXPECT_EQ(defs[0].type, FieldType::Text);
  EXPECT_FALSE(defs[0].hasValidation);
  EXPECT_EQ(defs[1].key, amount);
  EXPECT_TRUE(defs[1].hasValidation);
  EXPECT_EQ(defs[1].validationFlags, 5);
  EXPECT_EQ(defs[2].formulaText, "Amount*0.2");
  EXPECT_EQ(defs[2].compiledFormula, "\x07\x01\x02");
  EXPECT_EQ(defs[3].type, FieldType::Summary);
  ASSERT_TRUE(defs[3].hasSummary);
  EXPECT_EQ(defs[3].summary, (SummaryDefinition{SummaryKind::Average, amount}));
  EXPECT_TRUE(defs[3].formulaText.empty());

  FieldDefinition one;
  ASSERT_TRUE(ReadFieldDefinition(s(), 1, calc, one));
  EXPECT_EQ(one.name, "Tax");
  EXPECT_FALSE(ReadFieldDefinition(s(), 1, K({9}), one));

  // The type through a slot on the fields tree, as the record screens read it.
  const int fields = s().OpenSubtree(1, FieldsTreePath());
  FieldType type;
  // The second argument is a slot open on the fields tree, not a file number, so the key is looked
  // up relative to that tree.
  ASSERT_TRUE(ReadFieldType(s(), fields, amount, type));
  EXPECT_EQ(type, FieldType::Number);
  EXPECT_FALSE(ReadFieldType(s(), fields, K({9}), type));
  s().CloseSlot(fields);

  // An empty property value deletes the property.
  PutFieldProperty(s(), 1, calc, kFieldFormulaKey, "");
  EXPECT_FALSE(s().StoreHas(1, FieldDefinitionPath(calc) + K({kFieldFormulaKey})));
}

TEST_F(FieldDefinitions, DamagedDefinitionsAreLeftOut) {
  // The good field takes key 1, so the damaged ones are written by hand under keys 2 to 5, each
  // broken in its own way. One damaged field must not stop the others from being read.
  AddField(s(), 1, "Good", FieldType::Text);
  s().StorePutEmpty(1, G({3, 5, 2}));            // no name, no type
  s().StorePut(1, K({3, 5, 3, 1}), "Typeless");  // a name without type
  s().StorePut(1, K({3, 5, 4, 1}), "Wide type");
  s().StorePut(1, K({3, 5, 4, 2}), "\x01\x02");  // a type of two bytes
  s().StorePut(1, K({3, 5, 5}), "an entry, not a group");
  const std::vector<FieldDefinition> defs = ReadFieldDefinitions(s(), 1);
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0].name, "Good");
  FieldDefinition d;
  // Reading one field refuses what the list leaves out: key 3 has a name but no type, and key 5 is
  // a plain value where a group is expected.
  EXPECT_FALSE(ReadFieldDefinition(s(), 1, K({3}), d));
  EXPECT_FALSE(ReadFieldDefinition(s(), 1, K({5}), d));
  // The first byte announces a component of five bytes, but only two follow.
  EXPECT_FALSE(ReadFieldDefinition(s(), 1, "\x05xy", d));  // not a key
}

TEST_F(FieldDefinitions, NamesAreFoundWithoutRegardToCase) {
  const FieldKey a = AddField(s(), 1, "Last call", FieldType::Time);
  FieldKey found;
  // Blanks around the wanted name are dropped and case is ignored, but the whole name has to
  // match: "Last" does not find "Last call".
  ASSERT_TRUE(FindFieldByName(s(), 1, "  LAST CALL", found));
  EXPECT_EQ(found, a);
  EXPECT_FALSE(FindFieldByName(s(), 1, "Last", found));
}

// An empty string from FieldNameProblem means that the name can be used. The limit of 19
// characters applies after trimming: 19 letters and three blanks make 22 characters and still
// pass. A name of blanks alone counts as empty, and a tab inside a name is refused.
TEST(FieldNames, Problems) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"Name", true},
      {"  Name  ", true},
      {"Nineteen characters", true},    // 19
      {"Twenty characters!!", true},    // 19 as well
      {"Twenty characters !!", false},  // 20
      {"", false},
      {"    ", false},
      {"Tab\there", false},
      {std::string(19, 'x') + "   ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FieldNameProblem(c.name).empty(), c.ok) << '"' << c.name << '"';
}

TEST_F(FieldDefinitions, MisuseOfTheWritingSideIsReported) {
  EXPECT_THROW(AddField(s(), 1, "", FieldType::Text), StoreFault);
  // The codes of the field types run from 1 to 11, so 12 is the first value past the end.
  EXPECT_THROW(AddField(s(), 1, "Bad type", static_cast<FieldType>(12)), StoreFault);
  EXPECT_THROW(AddFieldWithKey(s(), 1, "xy", "Bad key", FieldType::Text), StoreFault);
}

// A given key above the counter raises it, so after key 4 the next field gets 5. A given key below
// the counter leaves it alone: after key 2 the next field gets 6, not 3. The list at the end is in
// key order, not in order of creation.
TEST_F(FieldDefinitions, FieldsUnderGivenKeysRaiseTheCounter) {
  AddFieldWithKey(s(), 1, K({4}), "Four", FieldType::Date);
  EXPECT_EQ(AddField(s(), 1, "Five", FieldType::Text), K({5}));
  AddFieldWithKey(s(), 1, K({2}), "Two", FieldType::Number);  // an earlier gap
  EXPECT_EQ(AddField(s(), 1, "Six", FieldType::Text), K({6}));
  std::vector<std::string> names;
  for (const FieldDefinition& d : ReadFieldDefinitions(s(), 1)) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Two", "Four", "Five", "Six"}));
}

TEST(SummaryDefinitions, DecodeChecksEveryByte) {
  using namespace std::string_literals;
  SummaryDefinition d;
  // The layout is a kind byte, the length of the key string and the key itself. Here 03 is Count,
  // 02 announces two bytes, and 01 07 is K({7}).
  ASSERT_TRUE(DecodeSummaryDefinition("\x03\x02\x01\x07"s, d));
  EXPECT_EQ(d.kind, SummaryKind::Count);
  EXPECT_EQ(d.field, K({7}));
  EXPECT_EQ(EncodeSummaryDefinition(d), "\x03\x02\x01\x07"s);
  // The s suffix keeps the zero bytes inside the literals; without it the kind 0 case would end
  // before its first byte. In the last case the key is well formed, one component of eight bytes,
  // so only the total of 11 bytes rules it out.
  const std::string bad[] = {
      ""s,
      "\x01"s,
      "\x04\x02\x01\x07"s,                              // kind 4
      "\x00\x02\x01\x07"s,                              // kind 0
      "\x01\x05\x01\x07"s,                              // key string runs past the end
      "\x01\x04\x01\x07\x01\x08"s,                      // a key of two components
      "\x01\x00"s,                                      // no key
      "\x01\x09\x08\x01\x02\x03\x04\x05\x06\x07\x08"s,  // longer than 10 bytes
  };
  for (const std::string& b : bad) EXPECT_FALSE(DecodeSummaryDefinition(b, d)) << Hex(b);
}

// The table ties the sets to each other: a computed type is a calculation or a summary, and an
// indexed type is a data type or a calculation. Code 9 is the one calculation that is not
// evaluated. Codes 0, 12 and 255 lie outside the range and must belong to no set, so that a bad
// type byte is not taken for a field type.
TEST(FieldTypes, TypeSets) {
  struct Row {
    int code;
    bool data, calculation, evaluated, summary, computed, formula, indexed;
  };
  const Row rows[] = {
      {0, false, false, false, false, false, false, false},
      {1, true, false, false, false, false, false, true},
      {2, true, false, false, false, false, true, true},
      {3, true, false, false, false, false, true, true},
      {4, false, true, true, false, true, true, true},
      {5, false, false, false, true, true, false, false},
      {6, false, true, true, false, true, false, true},
      {7, false, true, true, false, true, true, true},
      {8, false, true, true, false, true, true, true},
      {9, false, true, false, false, true, false, true},
      {10, true, false, false, false, false, true, true},
      {11, false, true, true, false, true, true, true},
      {12, false, false, false, false, false, false, false},
      {255, false, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    const auto t = static_cast<FieldType>(r.code);
    EXPECT_EQ(IsDataType(t), r.data) << r.code;
    EXPECT_EQ(IsCalculation(t), r.calculation) << r.code;
    EXPECT_EQ(IsEvaluatedCalculation(t), r.evaluated) << r.code;
    EXPECT_EQ(IsSummary(t), r.summary) << r.code;
    EXPECT_EQ(IsComputed(t), r.computed) << r.code;
    EXPECT_EQ(IsUsableInFormula(t), r.formula) << r.code;
    EXPECT_EQ(HasValueIndex(t), r.indexed) << r.code;
    EXPECT_EQ(IsFieldType(t), r.code >= 1 && r.code <= 11) << r.code;
  }
}

}  // namespace
}  // namespace cv::test
