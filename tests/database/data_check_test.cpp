// The data level of the check: a small database as the program makes it checks clean, and
// each kind of damage that leaves the page structure sound is found and named.
#include "database/data_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Two fields, two records with their indexes, the record count, a found set and a sorted
// index of one field.
struct SmallDatabase {
  // The expected texts below rest on the order of these calls: Name becomes field (1), Amount
  // field (2), Ann Lee record (1) and Bob record (2). The values are put before AddRecordToIndexes
  // because the index terms come from them.
  SmallDatabase() {
    Store& s = *w.store;
    EXPECT_TRUE(CreateDatabase(s, 1, "/d.db"));
    name = AddField(s, 1, "Name", FieldType::Text);
    amount = AddField(s, 1, "Amount", FieldType::Number);
    for (const auto& [n, a] : {std::pair{"Ann Lee", "12"}, std::pair{"Bob", "7.5"}}) {
      const RecordKey r = CreateRecord(s, 1);
      PutFieldValue(s, 1, r, name, n);
      PutFieldValue(s, 1, r, amount, a);
      AddRecordToIndexes(s, 1, r);
      records.push_back(r);
    }
    // The count is written by hand and must match the two records made above, or even the
    // undamaged database would be reported.
    s.StorePut(1, Setting(settings::RecordCount), EncodeRecordCount(2));
    // A found set entry is just a key ending in the record's key, with no value; here the set
    // holds Bob alone.
    s.StorePutEmpty(1, KeyByte(cat::FoundSet) + records[1]);
    // (8)(1)(sortkey)(record): one level.
    s.StorePutEmpty(1, KeyByte(cat::SortedIndex) + K({1}) + KS({"Ann"}) + records[0]);
  }
  static std::string Setting(uint8_t n) { return KeyByte(cat::Settings) + KeyByte(n); }
  std::vector<std::string> Check() { return CheckDatabaseData(*w.store, 1); }

  StoreWorld w;
  FieldKey name, amount;
  // In order of creation, so records[0] is record (1) and records[1] is record (2).
  std::vector<RecordKey> records;
};

TEST(DataCheck, ADatabaseAsTheProgramMakesItIsClean) {
  // This is the ground for the damage cases: as the untouched database gives no problem, whatever
  // they report comes from the damage.
  SmallDatabase db;
  EXPECT_EQ(db.Check(), std::vector<std::string>{});
}

TEST(DataCheck, FindsEveryKindOfDamage) {
  using Damage = std::function<void(SmallDatabase&, Store&)>;
  // Each case makes one change and gives the start of the first problem expected. Record and field
  // numbers in the texts are those SmallDatabase hands out.
  const struct {
    const char* what;
    Damage damage;
    std::string problem;
  } cases[] = {
      {"a term missing from the index",
       [](SmallDatabase& d, Store& s) {
         // A text is indexed word by word, so "Ann Lee" has the terms "Ann" and "Lee". Only the
         // second is removed, and the problem names just that one.
         s.StoreDelete(1, FieldIndexPath(d.name) + KS({"Lee"}) + d.records[0]);
       },
       "record (1): the term (\"Lee\") of field (1) is not in its index"},
      {"an index entry of a record that does not exist",
       [](SmallDatabase& d, Store& s) {
         // The index is wrong in two different ways in this case and the next: here record (9) was
         // never made, there the record exists but holds "Bob", which gives no term "Cid".
         s.StorePutEmpty(1, FieldIndexPath(d.name) + KS({"Cid"}) + K({9}));
       },
       "field (1): the index names record (9) under the term (\"Cid\"), which does not exist"},
      {"an index entry the value does not give",
       [](SmallDatabase& d, Store& s) {
         s.StorePutEmpty(1, FieldIndexPath(d.name) + KS({"Cid"}) + d.records[1]);
       },
       "field (1): the index names record (2) under the term (\"Cid\"), which its value does "
       "not give"},
      {"an index group missing",
       [](SmallDatabase& d, Store& s) { s.StoreDelete(1, FieldIndexPath(d.amount)); },
       "field (2): its index (1)(2) is missing"},
      {"a wrong record count",
       [](SmallDatabase& d, Store& s) {
         s.StorePut(1, d.Setting(settings::RecordCount), EncodeRecordCount(5));
       },
       "the record count (2)(4) is 5, but the file holds 2 records"},
      {"a record counter below a record",
       [](SmallDatabase&, Store& s) { s.StorePut(1, K({cat::Counter}), K({1})); },
       "the identifier counter (0) of the records stands at (1), below (2) in use"},
      {"a field counter below a field",
       [](SmallDatabase&, Store& s) {
         s.StoreDelete(1, K({cat::Fields, cat::Counter}));
       },
       "the identifier counter (3)(0) of the fields is missing"},
      {"a found record that does not exist",
       [](SmallDatabase&, Store& s) { s.StorePutEmpty(1, KeyByte(cat::FoundSet) + K({7})); },
       "the found set names record (7), which does not exist"},
      {"a sorted record that does not exist",
       [](SmallDatabase&, Store& s) {
         // The path is the level (1), the sort key "Zed" and then the record, the same shape as
         // the sound entry that SmallDatabase stores for "Ann".
         s.StorePutEmpty(1, KeyByte(cat::SortedIndex) + K({1}) + KS({"Zed"}) + K({8}));
       },
       "the sorted index node (1) names record (8), which does not exist"},
      {"a field definition without its type",
       [](SmallDatabase& d, Store& s) {
         // The name stays in place, so the definition is still there but no longer complete.
         s.StoreDelete(1, FieldDefinitionPath(d.amount) + KeyByte(kFieldTypeKey));
       },
       "field (2): its definition (3)(5)(2) does not read (a name and a known type)"},
      {"a value of a field that is not defined",
       [](SmallDatabase& d, Store& s) {
         // Only fields (1) and (2) are defined, so a value stored under (6) has no definition to
         // belong to.
         s.StorePut(1, RecordPath(d.records[0]) + K({6}), "x");
       },
       "record (1): a value of the field (6), which is not defined"},
      {"a layout entry that does not decode",
       [](SmallDatabase&, Store& s) {
         // SmallDatabase adds no layout itself; layout 1 comes with CreateDatabase.
         s.StorePut(1, LayoutItemsPath(1) + ItemKey(1, 1), "\x01");
       },
       "layout 1: the entry (00 01 01) does not read"},
      {"a layout without its items",
       [](SmallDatabase&, Store& s) { s.StoreDelete(1, LayoutItemsPath(1)); },
       "layout 1: its items group is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case, since the damage is never undone and would otherwise show up
    // in the cases after it.
    SmallDatabase db;
    c.damage(db, *db.w.store);
    const std::vector<std::string> problems = db.Check();
    // This has to stop the test, as problems[0] is read next.
    ASSERT_FALSE(problems.empty());
    // Only the start of the first problem is compared, so a case may cause further problems, and a
    // message may go on after the expected text.
    EXPECT_EQ(problems[0].substr(0, c.problem.size()), c.problem) << problems[0];
  }
}

TEST(DataCheck, TheRecordLeftOpenIsNotHeldToItsIndexes) {
  SmallDatabase db;
  Store& s = *db.w.store;
  const RecordKey r = CreateRecord(s, 1);
  // The value is stored without AddRecordToIndexes, so the term "Cid" is missing from the index,
  // as it is for a record still being entered.
  PutFieldValue(s, 1, r, db.name, "Cid");
  // The count is raised to 3 to match, which leaves the missing index entries as the fault to be
  // found.
  s.StorePut(1, SmallDatabase::Setting(settings::RecordCount), EncodeRecordCount(3));
  // Shows that the state is reported as long as no setting names the record; without this the
  // clean result below would prove nothing.
  EXPECT_FALSE(db.Check().empty());
  // The setting holds the key of the one record whose index entries are still owed, and naming it
  // is the only change between the two checks.
  s.StorePut(1, SmallDatabase::Setting(settings::OwedRecord), r);
  EXPECT_EQ(db.Check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace cv::test
