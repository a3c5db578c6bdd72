// Records and their field indexes: values stored and read back (also in parts), the index
// terms after adding, removing and updating a record (and a batch of records), and the
// errors of a damaged catalogue.
#include "database/record_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "database/field_definitions.h"
#include "database/index_batch.h"
#include "database/records_fixture.h"
#include "store/page_format.h"
#include "store/store_tree.h"

namespace cv::test {
namespace {

using IndexEntry = std::tuple<std::string, std::string, std::string>;  // field, term, record

std::string C(std::string_view component) { return OneComponentKey(component); }

class Records : public DatabaseTest {
 protected:
  Records() {
    name_ = AddField(s(), 1, "Name", FieldType::Text);
    amount_ = AddField(s(), 1, "Amount", FieldType::Number);
    since_ = AddField(s(), 1, "Since", FieldType::Date);
    at_ = AddField(s(), 1, "At", FieldType::Time);
  }

  RecordKey NewRecord(std::initializer_list<std::pair<FieldKey, std::string>> values) {
    const RecordKey r = CreateRecord(s(), 1);
    for (const auto& [field, value] : values) PutFieldValue(s(), 1, r, field, value);
    return r;
  }

  std::string Value(const RecordKey& r, const FieldKey& f) {
    std::string v;
    GetFieldValue(s(), 1, r, f, v);
    return v;
  }

  // Every (field, term, record) the indexes (1) hold.
  std::set<IndexEntry> IndexEntries() {
    std::set<IndexEntry> out;
    for (const std::string& field : Keys(K({1})))
      for (const std::string& term : Keys(K({1}) + field))
        for (const std::string& record : Keys(K({1}) + field + term))
          out.emplace(field, term.substr(1), record);
    return out;
  }

  // What the indexes must hold for the current values of `records`.
  std::set<IndexEntry> TermsOf(const std::vector<RecordKey>& records) {
    const std::pair<FieldKey, FieldType> fields[] = {{name_, FieldType::Text},
                                                     {amount_, FieldType::Number},
                                                     {since_, FieldType::Date},
                                                     {at_, FieldType::Time}};
    std::set<IndexEntry> out;
    for (const RecordKey& r : records)
      for (const auto& [field, type] : fields)
        for (const std::string& term : ValueTerms(type, Value(r, field)))
          out.emplace(field, term, r);
    return out;
  }

  // A change set holding the given old values; the slot stands on it.
  int OldValues(std::initializer_list<std::pair<FieldKey, std::string>> values) {
    s().StorePutEmpty(1, G({2, 7}));
    for (const auto& [field, value] : values) s().StorePut(1, K({2, 7}) + field, value);
    return s().OpenSubtree(1, K({2, 7}));
  }

  FieldKey name_, amount_, since_, at_;
};

TEST_F(Records, ValuesReadBackAsTheyWereStored) {
  const RecordKey r = CreateRecord(s(), 1);
  EXPECT_EQ(r, K({1}));
  EXPECT_TRUE(s().StoreHas(1, G({5, 1})));

  PutFieldValue(s(), 1, r, name_, "Smith");
  EXPECT_EQ(Value(r, name_), "Smith");
  PutFieldValue(s(), 1, r, name_, "Smithson-Jones");  // another length
  EXPECT_EQ(Value(r, name_), "Smithson-Jones");

  // Parts replace the entry; the value is the parts joined in key order.
  PutFieldParts(s(), 1, r, name_, {"12 Main St.", "", "\x11Springfield"});
  EXPECT_EQ(Value(r, name_), "12 Main St.\x11Springfield");
  std::string part;
  EXPECT_TRUE(s().StoreGet(1, RecordPath(r) + name_ + PartKey(2), part));
  EXPECT_EQ(part, "\x11Springfield");  // the empty part took no number
  EXPECT_EQ(PartKey(2), std::string("\x02\x00\x02", 3));

  // An entry replaces the parts group again.
  PutFieldValue(s(), 1, r, name_, "Jones");
  EXPECT_EQ(Value(r, name_), "Jones");
  EXPECT_FALSE(s().StoreHas(1, RecordPath(r) + name_ + PartKey(1)));

  // The empty value deletes the entry; no parts at all delete the group.
  PutFieldValue(s(), 1, r, name_, "");
  EXPECT_FALSE(s().StoreHas(1, RecordPath(r) + name_));
  PutFieldParts(s(), 1, r, amount_, {"1", "2"});
  PutFieldParts(s(), 1, r, amount_, {"", ""});
  EXPECT_FALSE(s().StoreHas(1, RecordPath(r) + amount_));
  std::string v;
  EXPECT_FALSE(GetFieldValue(s(), 1, r, amount_, v));

  // A long value goes into parts of 240 characters and reads back whole.
  std::string longText;
  for (int i = 0; i < 600; ++i) longText += static_cast<char>('a' + i % 26);
  PutLongFieldValue(s(), 1, r, name_, longText);
  EXPECT_EQ(Value(r, name_), longText);
  EXPECT_EQ(Keys(RecordPath(r) + name_),
            (std::vector<std::string>{PartKey(1), PartKey(2), PartKey(3)}));

  // A too long single entry is the program's own mistake.
  EXPECT_THROW(PutFieldValue(s(), 1, r, name_, std::string(256, 'x')), StoreFault);

  // Values survive closing and opening the file.
  Reopen();
  EXPECT_EQ(Value(r, name_), longText);
}

TEST_F(Records, IndexHoldsExactlyTheTermsOfTheValues) {
  const std::vector<RecordKey> records = {
      NewRecord({{name_, "smith and SMITH, O'Neil's"},
                 {amount_, "$1,250.00"},
                 {since_, "12/25/88"},
                 {at_, "9:15 pm"}}),
      NewRecord({{name_, "Main St."}, {amount_, "-5"}, {since_, "2/30/90"}}),
      NewRecord({{amount_, "5"}}),
      NewRecord({}),
  };
  for (const RecordKey& r : records) AddRecordToIndexes(s(), 1, r);

  EXPECT_EQ(IndexEntries(), TermsOf(records));

  // Some terms byte for byte.
  const RecordKey& r1 = records[0];
  EXPECT_TRUE(s().StoreHas(1, K({1}) + name_ + C("Smith") + r1));
  EXPECT_TRUE(s().StoreHas(1, K({1}) + name_ + C("O'neil's") + r1));
  EXPECT_TRUE(s().StoreHas(1, K({1}) + amount_ + C("\x84\x23\x61") + r1));
  EXPECT_TRUE(s().StoreHas(1, K({1}) + since_ + C("\x13\xB1\x99") + r1));
  EXPECT_TRUE(s().StoreHas(1, K({1}) + since_ + C(std::string(3, '\0')) + records[1]));
  EXPECT_TRUE(s().StoreHas(1, K({1}) + name_ + C("St") + records[1]));
  // 'smith' and 'SMITH' are one term: one record entry under it.
  EXPECT_EQ(Keys(K({1}) + name_ + C("Smith")), std::vector<std::string>{r1});
  // The entries are empty.
  std::string v;
  ValueKind kind;
  ASSERT_TRUE(s().StoreGet(1, K({1}) + amount_ + C("\x81\x60") + records[2], v, &kind));
  EXPECT_EQ(kind, ValueKind::Entry);
  EXPECT_EQ(v, "");
}

TEST_F(Records, RemoveDropsTermGroupsThatBecomeEmpty) {
  const RecordKey a = NewRecord({{name_, "red blue"}, {amount_, "7"}});
  const RecordKey b = NewRecord({{name_, "blue"}});
  AddRecordToIndexes(s(), 1, a);
  AddRecordToIndexes(s(), 1, b);

  RemoveRecordFromIndexes(s(), 1, a);
  EXPECT_EQ(IndexEntries(), TermsOf({b}));
  EXPECT_FALSE(s().StoreHas(1, K({1}) + name_ + C("Red")));
  EXPECT_FALSE(s().StoreHas(1, K({1}) + amount_ + C("\x81\x80")));
  EXPECT_EQ(Keys(K({1}) + name_ + C("Blue")), std::vector<std::string>{b});

  RemoveRecordFromIndexes(s(), 1, b);
  EXPECT_TRUE(IndexEntries().empty());
  // The field indexes themselves stay, empty.
  EXPECT_TRUE(Keys(K({1}) + name_).empty());
  EXPECT_TRUE(s().StoreHas(1, K({1}) + name_));

  // Removing a record that is not indexed changes nothing.
  RemoveRecordFromIndexes(s(), 1, b);
  EXPECT_TRUE(IndexEntries().empty());
}

TEST_F(Records, ValueInThreePartsIndexesWordsAcrossThePartBoundaries) {
  const RecordKey r = CreateRecord(s(), 1);
  PutFieldParts(s(), 1, r, name_, {"Main St", "reet Spr", "ingfield"});
  AddRecordToIndexes(s(), 1, r);
  EXPECT_EQ(Keys(K({1}) + name_),
            (std::vector<std::string>{C("Main"), C("Springfield"), C("Street")}));
  EXPECT_EQ(IndexEntries(), TermsOf({r}));

  RemoveRecordFromIndexes(s(), 1, r);
  EXPECT_TRUE(IndexEntries().empty());
}

TEST_F(Records, TermsOfAStoredValueComeInReadingOrder) {
  const RecordKey r = CreateRecord(s(), 1);
  PutFieldParts(s(), 1, r, name_, {"red bl", "ue red"});
  const int rec = s().OpenSubtree(1, RecordPath(r));
  TermReader terms = StartTerms(s(), rec, name_, FieldType::Text);
  std::vector<std::string> got;
  while (terms.NextTerm()) got.push_back(terms.Term());
  EXPECT_EQ(got, (std::vector<std::string>{"Red", "Blue", "Red"}));
  TermReader none = StartTerms(s(), rec, amount_, FieldType::Number);
  EXPECT_FALSE(none.NextTerm());
  s().CloseSlot(rec);
}

TEST_F(Records, UpdateTouchesOnlyTheChangedTerms) {
  const RecordKey r = NewRecord({{name_, "red blue"}, {amount_, "12"}});
  const RecordKey other = NewRecord({{name_, "red"}});
  AddRecordToIndexes(s(), 1, r);
  AddRecordToIndexes(s(), 1, other);

  const int old = OldValues({{name_, "red blue"}, {amount_, "12"}});
  PutFieldValue(s(), 1, r, name_, "blue green");
  PutFieldValue(s(), 1, r, amount_, "");  // the value went away
  UpdateRecordIndexes(s(), 1, r, old);
  s().CloseSlot(old);

  EXPECT_EQ(IndexEntries(), TermsOf({r, other}));
  EXPECT_EQ(Keys(K({1}) + name_ + C("Red")), std::vector<std::string>{other});
  EXPECT_EQ(Keys(K({1}) + name_ + C("Green")), std::vector<std::string>{r});
  EXPECT_FALSE(s().StoreHas(1, K({1}) + amount_ + C("\x82\x23")));
  EXPECT_FALSE(s().StoreHas(1, K({1, 254})));  // the scratch group is gone
}

TEST_F(Records, UpdateReplacesTheMinusZeroTermOfAnotherWriter) {
  // Other writers index "-0" as a negative number without digits, 7F FF.
  const RecordKey r = NewRecord({{amount_, "-0"}});
  s().StorePutEmpty(1, K({1}) + amount_ + C("\x7F\xFF") + r);
  const int old = OldValues({{amount_, "-0"}});
  PutFieldValue(s(), 1, r, amount_, "5");
  UpdateRecordIndexes(s(), 1, r, old);
  s().CloseSlot(old);
  EXPECT_EQ(IndexEntries(), TermsOf({r}));
  EXPECT_FALSE(s().StoreHas(1, K({1}) + amount_ + C("\x7F\xFF")));
}

TEST_F(Records, UpdateOfAFieldThatHadNoValue) {
  const RecordKey r = NewRecord({{name_, "red"}});
  AddRecordToIndexes(s(), 1, r);
  // The change set holds an empty entry for a field without a value, and a parts group
  // for a value held in parts.
  const int old = OldValues({{amount_, ""}});
  s().StorePutEmpty(1, K({2, 7}) + name_ + '\0');
  s().StorePut(1, K({2, 7}) + name_ + PartKey(1), "r");
  s().StorePut(1, K({2, 7}) + name_ + PartKey(2), "ed");
  PutFieldValue(s(), 1, r, amount_, "3.5");
  PutFieldValue(s(), 1, r, name_, "Rose");
  UpdateRecordIndexes(s(), 1, r, old);
  s().CloseSlot(old);
  EXPECT_EQ(IndexEntries(), TermsOf({r}));
}

// The leaf page whose own tokens hold the entry with the full key path `path`; 0 when
// no page does.
int LeafPageOf(const std::string& disk, const std::vector<std::string>& path) {
  int page = 2;
  for (int guard = 0; page != 0 && guard < 65536; ++guard) {
    if (disk.size() < static_cast<size_t>(page) * kPageSize) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(disk.data()) + (page - 1) * kPageSize;
    const int first = GetWord(p, hdr::First), used = GetWord(p, hdr::Used);
    std::vector<std::string> open;
    for (int pos = 1; pos <= used;) {
      Token t;
      if (!DecodeToken(p, pos, used, t)) return 0;
      if (t.kind == TokenKind::GroupOpen) {
        open.push_back(t.Key(p));
      } else if (t.kind == TokenKind::GroupEnd) {
        if (!open.empty()) open.pop_back();
      } else if (pos >= first) {
        std::vector<std::string> full = open;
        full.push_back(t.Key(p));
        if (full == path) return page;
      }
      pos = t.end;
    }
    page = GetWord(p, hdr::Next);
  }
  return 0;
}

TEST_F(Records, UpdateLeavesThePageOfAnUnchangedTermAlone) {
  // 'Blue' is held by 600 records, so its group spans several pages; the record changed
  // lies in the middle of it.
  RecordKey changed;
  for (int i = 1; i <= 600; ++i) {
    const RecordKey r = NewRecord({{name_, i == 300 ? "red blue" : "blue"}});
    AddRecordToIndexes(s(), 1, r);
    if (i == 300) changed = r;
  }
  const std::vector<std::string> bluePath = {"\x01", name_.substr(1), "Blue",
                                             changed.substr(1)};
  s().FlushStore();
  const std::string before = w_.Disk("/db.db");
  const int page = LeafPageOf(before, bluePath);
  ASSERT_GT(page, 2);

  const int old = OldValues({{name_, "red blue"}});
  PutFieldValue(s(), 1, changed, name_, "blue green");
  s().FlushStore();  // every cached page is clean now
  BlockFile& file = *s().FileOf(1);
  ASSERT_TRUE(s().cache().IsCached(file, static_cast<uint16_t>(page)));
  UpdateRecordIndexes(s(), 1, changed, old);
  s().CloseSlot(old);

  // The page that holds the record's 'Blue' entry was not written to.
  EXPECT_FALSE(s().cache().GetPage(file, static_cast<uint16_t>(page)).buffer()->dirty);
  s().FlushStore();
  const std::string after = w_.Disk("/db.db");
  EXPECT_NE(after, before);  // 'Red' and 'Green' changed
  EXPECT_EQ(LeafPageOf(after, bluePath), page);
  EXPECT_FALSE(s().StoreHas(1, K({1}) + name_ + C("Red")));
  EXPECT_EQ(Keys(K({1}) + name_ + C("Green")), std::vector<std::string>{changed});
  EXPECT_EQ(Keys(K({1}) + name_ + C("Blue")).size(), 600u);
}

TEST_F(Records, ValueOfAFieldWithoutDefinitionIsAnErrorInTheFile) {
  const RecordKey r = NewRecord({{name_, "red"}});
  s().StorePut(1, RecordPath(r) + K({9}), "stray");  // no field (9)
  PutFieldValue(s(), 1, r, amount_, "4");
  EXPECT_THROW(AddRecordToIndexes(s(), 1, r), StoreFault);
  EXPECT_EQ(w_.events.errorsInFile, 1);
  EXPECT_EQ(s().poolCount(), 0);  // the slots were given back

  // When the user goes on, the other fields are indexed.
  w_.events.continueOnError = true;
  AddRecordToIndexes(s(), 1, r);
  EXPECT_EQ(w_.events.errorsInFile, 2);
  EXPECT_EQ(IndexEntries(), TermsOf({r}));
}

TEST_F(Records, ABatchReportsEachBrokenFieldOnceAndIndexesTheOthers) {
  w_.events.continueOnError = true;
  const RecordKey a = NewRecord({{name_, "red fox"}, {amount_, "4"}, {since_, "1/2/85"}});
  const RecordKey b = NewRecord({{name_, "blue"}, {at_, "9:15 am"}});
  const RecordKey c = NewRecord({{name_, "red"}, {amount_, "5"}, {since_, "1/2/85"}});
  for (const RecordKey& r : {a, b}) s().StorePut(1, RecordPath(r) + K({9}), "stray");
  s().StoreDelete(1, K({1}) + amount_);
  IndexBatch batch(s(), 1);
  batch.Add(a);
  batch.Add(b);
  batch.Add(c, {{name_, "red"}, {amount_, "5"}, {since_, "1/2/85"}});  // values as stored
  batch.Write();
  EXPECT_EQ(w_.events.errorsInFile, 2);  // field (9) has no definition, Amount no index
  std::set<IndexEntry> expected;
  for (const IndexEntry& e : TermsOf({a, b, c}))
    if (std::get<0>(e) != amount_) expected.insert(e);
  EXPECT_EQ(IndexEntries(), expected);
  EXPECT_TRUE(batch.empty());
}

TEST_F(Records, FieldWithoutIndexGroupIsAnErrorInTheFile) {
  const RecordKey r = NewRecord({{name_, "red"}, {amount_, "4"}});
  s().StoreDelete(1, K({1}) + name_);
  EXPECT_THROW(AddRecordToIndexes(s(), 1, r), StoreFault);
  EXPECT_EQ(w_.events.errorsInFile, 1);

  w_.events.continueOnError = true;
  const int old = OldValues({{name_, "blue"}});
  UpdateRecordIndexes(s(), 1, r, old);
  s().CloseSlot(old);
  EXPECT_EQ(w_.events.errorsInFile, 2);
  EXPECT_FALSE(s().StoreHas(1, K({1, 254})));
}

TEST(IdCounters, RaisingNeverLowersTheCounter) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  std::string stored;
  RaiseIdCounter(s, 1, K({3}));  // no counter yet
  ASSERT_TRUE(s.StoreGet(1, K({0}), stored));
  EXPECT_EQ(stored, K({3}));
  RaiseIdCounter(s, 1, K({2}));
  ASSERT_TRUE(s.StoreGet(1, K({0}), stored));
  EXPECT_EQ(stored, K({3}));
  RaiseIdCounter(s, 1, C("\x80\x80"));
  ASSERT_TRUE(s.StoreGet(1, K({0}), stored));
  EXPECT_EQ(stored, C("\x80\x80"));
  RaiseIdCounter(s, 1, K({0x7F}));
  ASSERT_TRUE(s.StoreGet(1, K({0}), stored));
  EXPECT_EQ(stored, C("\x80\x80"));
}

TEST_F(Records, RecordsUnderGivenKeysRaiseTheCounter) {
  CreateRecordWithKey(s(), 1, K({7}));
  EXPECT_TRUE(s().StoreHas(1, G({5, 7})));
  EXPECT_EQ(CreateRecord(s(), 1), K({8}));
}

}  // namespace
}  // namespace cv::test
