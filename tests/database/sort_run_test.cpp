// The sort run and the walkers over the sorted index: the orders of one, two and three
// sort fields in both directions with their break levels, walking backwards and within a
// group, group starts, removing records while sorted, saved walkers, the found set, an
// empty order and a cancelled run.
#include "database/sort_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/records_fixture.h"
#include "database/sort_fields.h"
#include "database/sort_keys.h"
#include "database/sort_walker.h"
#include "database/sorted_index.h"
#include "database/sorted_record_order.h"
#include "database/work_progress.h"

namespace cv::test {
namespace {

constexpr auto Up = SortDirection::Ascending;
constexpr auto Down = SortDirection::Descending;

// Asks to stop at the n-th question; remembers the last count it heard.
class CancelAt final : public WorkProgress {
 public:
  explicit CancelAt(int n) : n_(n) {}
  void Advance(int64_t done) override { done_ = done; }
  bool CancelRequested() override { return ++asked_ >= n_; }
  int64_t done() const { return done_; }

 private:
  int n_;
  int asked_ = 0;
  int64_t done_ = 0;
};

class SortRunTest : public DatabaseTest {
 protected:
  SortRunTest() {
    state_ = AddField(s(), 1, "state", FieldType::Text);
    city_ = AddField(s(), 1, "city", FieldType::Text);
    amount_ = AddField(s(), 1, "amount", FieldType::Number);
  }

  // Adds a record named `name` with the three values.
  RecordKey Add(const std::string& name, const std::string& state, const std::string& city,
                const std::string& amount) {
    const RecordKey r = CreateRecord(s(), 1);
    PutFieldValue(s(), 1, r, state_, state);
    PutFieldValue(s(), 1, r, city_, city);
    PutFieldValue(s(), 1, r, amount_, amount);
    names_[r] = name;
    return r;
  }
  // A workload in which every level has equal and different keys.
  void AddPeople() {
    Add("a", "TX", "Austin", "10");
    Add("b", "CA", "Fresno", "5");
    Add("c", "TX", "Dallas", "7");
    Add("d", "CA", "Fresno", "-1");
    Add("e", "TX", "Austin", "10");
    Add("f", "", "Boise", "3");
  }

  void Order(const std::vector<std::pair<FieldKey, SortDirection>>& fields) {
    ClearSortOrder(s(), 1);
    for (const auto& [field, direction] : fields) {
      const FieldType type = field == amount_ ? FieldType::Number : FieldType::Text;
      ASSERT_EQ(AddSortEntry(s(), 1, {direction, type, field, ""}), SortAddResult::Added);
    }
  }

  SortResult Sort(WorkProgress& progress, int setKey = cat::Records) {
    LentSlot set(s(), s().OpenSubtree(1, KeyByte(static_cast<uint8_t>(setKey))));
    return RunSort(s(), 1, set.get(), progress);
  }
  SortResult Sort() {
    QuietProgress quiet;
    return Sort(quiet);
  }

  // The records walked from the first (from the last when backwards), as their names,
  // each after the first with ":" and its break level: "a e:3 c:2".
  std::string Walk(bool forward = true, int lowest = 0) {
    SortWalker w(s(), 0);
    RecordKey r;
    if (!(forward ? w.WalkFirst(1, r) : w.WalkLast(1, r))) return "(none)";
    std::string out = names_[r];
    int level = 0;
    while (forward ? w.WalkNext(lowest, level, r) : w.WalkPrev(lowest, level, r))
      out += " " + names_[r] + ":" + std::to_string(level);
    w.Close();
    return out;
  }
  // Every record in the order the walk gives, from the first.
  std::vector<RecordKey> WalkedRecords() {
    std::vector<RecordKey> walked;
    SortWalker w(s(), 0);
    RecordKey r;
    int level = 0;
    for (bool more = w.WalkFirst(1, r); more; more = w.WalkNext(0, level, r))
      walked.push_back(r);
    w.Close();
    return walked;
  }
  // The records `added` in the order of their keys (`keys(i)` those of added[i]), equal keys
  // in the order they were added.
  template <typename Keys>
  static std::vector<RecordKey> InKeyOrder(const std::vector<RecordKey>& added, Keys keys) {
    std::vector<size_t> order(added.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys(a) < keys(b); });
    std::vector<RecordKey> out;
    for (size_t i : order) out.push_back(added[i]);
    return out;
  }
  // Puts walker `w` on the record named `name`, walking from the first.
  RecordKey StandOn(SortWalker& w, const std::string& name) {
    RecordKey r;
    int level = 0;
    EXPECT_TRUE(w.WalkFirst(1, r));
    while (names_[r] != name) EXPECT_TRUE(w.WalkNext(0, level, r)) << name;
    return r;
  }

  FieldKey state_, city_, amount_;
  std::map<RecordKey, std::string> names_;
};

TEST_F(SortRunTest, OrdersByTheFieldsWithBreakLevels) {
  AddPeople();
  struct Case {
    std::vector<std::pair<int, SortDirection>> fields;  // 0 state, 1 city, 2 amount
    std::string walked;
  };
  const Case cases[] = {
      // A descending number lists 10, 7, 5, 3, -1; equal keys in identifier order.
      {{{2, Down}}, "a e:2 c:1 b:1 f:1 d:1"},
      {{{2, Up}}, "d f:1 b:1 c:1 a:1 e:2"},
      // The empty state first ascending, last descending.
      {{{0, Up}, {2, Down}}, "f b:1 d:2 a:1 e:3 c:2"},
      {{{0, Down}, {2, Up}}, "c a:2 e:3 d:1 b:2 f:1"},
      {{{0, Up}, {1, Up}, {2, Up}}, "f d:1 b:3 a:1 e:4 c:2"},
      {{{0, Down}, {1, Down}, {2, Down}}, "c a:2 e:4 b:1 d:3 f:1"},
      {{{1, Up}, {0, Down}, {2, Down}}, "a e:4 f:1 c:1 b:1 d:3"},
  };
  const FieldKey keys[] = {state_, city_, amount_};
  for (const Case& c : cases) {
    std::vector<std::pair<FieldKey, SortDirection>> fields;
    for (const auto& [i, d] : c.fields) fields.emplace_back(keys[i], d);
    Order(fields);
    ASSERT_EQ(Sort(), SortResult::Sorted);
    EXPECT_EQ(Walk(), c.walked) << c.walked;
    // Backwards: the same records in reverse, each break level that of the step between.
    std::vector<std::string> steps;
    std::string forward = Walk(), expected;
    for (size_t at = 0, end; at <= forward.size(); at = end + 1) {
      end = forward.find(' ', at);
      if (end == std::string::npos) end = forward.size();
      steps.push_back(forward.substr(at, end - at));
    }
    for (size_t i = steps.size(); i-- > 0;) {
      const std::string name = steps[i].substr(0, steps[i].find(':'));
      expected +=
          expected.empty() ? name : " " + name + steps[i + 1].substr(steps[i + 1].find(':'));
    }
    EXPECT_EQ(Walk(false), expected) << c.walked;
  }
}

// The walk gives the records in the order of their sort keys compared field by field as
// plain byte strings, equal keys in identifier order, also for keys that hold zero bytes
// ("-0" descending), that begin one another ("Fresno", "Fresno Hills") or are empty.
TEST_F(SortRunTest, WalksInTheOrderOfTheKeysComparedFieldByField) {
  const char* states[] = {"", "CA", "CA CA", "Ca", "TX"};
  const char* cities[] = {"", "Fresno", "Fresno Hills", "fresno", "Fres"};
  const char* amounts[] = {"", "-0", "0", "-1", "10", "1", "-10.5"};
  std::mt19937 rng(7);
  std::vector<std::array<std::string, 3>> values;
  std::vector<RecordKey> added;
  for (int i = 0; i < 300; ++i) {
    values.push_back({states[rng() % 5], cities[rng() % 5], amounts[rng() % 7]});
    added.push_back(
        Add(std::to_string(i), values.back()[0], values.back()[1], values.back()[2]));
  }
  const FieldType types[] = {FieldType::Text, FieldType::Text, FieldType::Number};
  const FieldKey fields[] = {state_, city_, amount_};
  const std::vector<std::vector<std::pair<int, SortDirection>>> orders = {
      {{2, Down}, {0, Up}},
      {{2, Up}, {1, Down}, {0, Down}},
      {{1, Up}, {2, Down}},
      {{0, Down}, {1, Up}, {2, Up}},
  };
  for (const auto& order : orders) {
    std::vector<std::pair<FieldKey, SortDirection>> chosen;
    for (const auto& [f, d] : order) chosen.emplace_back(fields[f], d);
    Order(chosen);
    ASSERT_EQ(Sort(), SortResult::Sorted);
    const auto keys = [&](size_t i) {
      std::vector<std::string> k;
      for (const auto& [f, d] : order) k.push_back(SortKeyOf(types[f], values[i][f], d));
      return k;
    };
    EXPECT_EQ(WalkedRecords(), InKeyOrder(added, keys));
  }
}

TEST_F(SortRunTest, IndexLayoutByteForByte) {
  Add("a", "TX", "", "");
  Add("b", "CA", "", "");
  Add("c", "TX", "", "");
  Order({{state_, Up}, {amount_, Down}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  const std::string ca = KS({"Ca\x01"}), tx = KS({"Tx\x01"}), none = KS({"\xFE\xFE\xFF"});
  // The root (1) holds the states, each naming its child node; the children hold the
  // amounts with the records and their back links.
  EXPECT_EQ(Keys(K({8})), (std::vector<std::string>{K({1}), K({2}), K({3})}));
  EXPECT_EQ(Entries(K({8, 1})),
            (std::vector<std::pair<std::string, std::string>>{{ca, K({2})}, {tx, K({3})}}));
  EXPECT_EQ(Entries(K({8, 2})),
            (std::vector<std::pair<std::string, std::string>>{{K({255}), K({1}) + ca}}));
  EXPECT_EQ(Keys(K({8, 3}) + none), (std::vector<std::string>{K({1}), K({3})}));
  EXPECT_EQ(Keys(K({8, 2}) + none), (std::vector<std::string>{K({2})}));
  EXPECT_TRUE(SortedIndexFinished(s(), 1));
}

// The run writes the index's pages whole (store/group_writer.h): from the same file, they
// are byte for byte those that putting the index's keys in order through one slot gives.
TEST_F(SortRunTest, WritesTheFileOfPutsInOrder) {
  const char* states[] = {"CA", "TX", "", "NY", "WA"};
  const char* cities[] = {"Fresno", "Austin", "Boise", "Dallas Fort Worth", ""};
  std::mt19937 rng(3);
  for (int i = 0; i < 700; ++i)
    Add(std::to_string(i), states[rng() % 5], cities[rng() % 5], std::to_string(rng() % 900));
  Order({{state_, Up}, {city_, Down}, {amount_, Down}});
  Reopen();
  const std::string unsorted = w_.Disk("/db.db");
  ASSERT_EQ(Sort(), SortResult::Sorted);
  s().FlushStore();
  const std::string sorted = w_.Disk("/db.db");
  // Every entry below (8), its key from (8) on, in key order.
  std::vector<std::pair<std::string, std::string>> entries;
  const std::function<void(int, const std::string&)> collect = [&](int slot,
                                                                   const std::string& path) {
    std::string key, value;
    ValueKind kind;
    while (s().StoreNext(slot, key, value, &kind)) {
      if (kind == ValueKind::Entry) {
        entries.emplace_back(path + key, value);
        continue;
      }
      const int inner = s().OpenCurrentSubtree(slot);
      collect(inner, path + key);
      s().CloseSlot(inner);
    }
  };
  const int index = s().OpenSubtree(1, G({8}));
  collect(index, "");
  s().CloseSlot(index);
  ASSERT_GT(entries.size(), 700u);
  // The same file again, the index put key by key as the run makes its group.
  s().CloseStoreFile(1);
  w_.fs.PutFile("/db.db", unsorted);
  ASSERT_TRUE(s().OpenStoreFile(1, "/db.db"));
  s().StoreDelete(1, K({8}));
  s().StorePutEmpty(1, G({8}));
  s().StorePutEmpty(1, K({8, kUnfinishedMarkKey}));
  const int put = s().OpenSubtree(1, G({8}));
  for (const auto& [key, value] : entries) s().StorePut(put, key, value);
  s().StoreDelete(put, K({kUnfinishedMarkKey}));
  s().CloseSlot(put);
  s().FlushStore();
  const std::string byPuts = w_.Disk("/db.db");
  ASSERT_EQ(byPuts.size(), sorted.size());
  for (size_t at = 0; at < sorted.size(); at += 512)
    ASSERT_EQ(Hex(byPuts.substr(at, 512)), Hex(sorted.substr(at, 512)))
        << "page " << at / 512 + 1;
}

// Two walkers stepping in turn share the slot that keeps the parent entry a climb goes back
// to, and the same city keys stand in every state's node: each still walks the whole order.
TEST_F(SortRunTest, WalkersInTurnEachWalkTheWholeOrder) {
  for (const char* state : {"CA", "NY", "TX"})
    for (const char* city : {"Austin", "Fresno", "Reno"})
      for (const char* amount : {"1", "2"})
        Add(std::string(state) + city + amount, state, city, amount);
  Order({{state_, Up}, {city_, Up}, {amount_, Down}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  const std::string alone = Walk();
  SortWalker a(s(), 0), b(s(), 1);
  RecordKey ra, rb;
  ASSERT_TRUE(a.WalkFirst(1, ra));
  ASSERT_TRUE(b.WalkFirst(1, rb));
  std::string byA = names_[ra], byB = names_[rb];
  int level = 0;
  // A walks a state ahead of B, so that B keeps the entry of the same city in the state
  // before the one A climbs in.
  for (int step = 0, more = 1; more; ++step) {
    more = 0;
    if (a.WalkNext(0, level, ra)) {
      byA += " " + names_[ra] + ":" + std::to_string(level);
      more = 1;
    }
    if (step >= 6 && b.WalkNext(0, level, rb)) {
      byB += " " + names_[rb] + ":" + std::to_string(level);
      more = 1;
    }
    more |= step < 6;
  }
  EXPECT_EQ(byA, alone);
  EXPECT_EQ(byB, alone);
  a.Close();
  b.Close();
}

// The keys of a field whose values repeat are made once per value; a field whose values do
// not (more than a thousand of them) has each made anew. Both orders are that of the keys.
TEST_F(SortRunTest, OrdersFieldsWhoseValuesRepeatOrNot) {
  std::mt19937 rng(9);
  std::vector<std::pair<std::string, std::string>> values;  // (city, amount) by record
  std::vector<RecordKey> added;
  for (int i = 0; i < 1500; ++i) {
    values.emplace_back(std::string(1, static_cast<char>('a' + rng() % 5)),
                        std::to_string(rng() % 100000) + "." + std::to_string(i % 10));
    added.push_back(Add(std::to_string(i), "", values.back().first, values.back().second));
  }
  Order({{amount_, Down}, {city_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  const auto keys = [&](size_t i) {
    return std::make_pair(SortKeyOf(FieldType::Number, values[i].second, Down),
                          SortKeyOf(FieldType::Text, values[i].first, Up));
  };
  EXPECT_EQ(WalkedRecords(), InKeyOrder(added, keys));
}

TEST_F(SortRunTest, WalkNextStopsAtTheEndOfTheGroup) {
  AddPeople();
  Order({{state_, Up}, {city_, Up}, {amount_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  SortWalker w(s(), 0);
  RecordKey r = StandOn(w, "d"), before = r;
  int level = 0;
  std::string walked = names_[r];
  while (w.WalkNext(1, level, r)) walked += " " + names_[r];
  EXPECT_EQ(walked, "d b");  // the CA records
  // The walker stays on the last record of the group, for either direction.
  ASSERT_TRUE(w.WalkPrev(0, level, r));
  EXPECT_EQ(names_[r] + std::to_string(level), "d3");
  ASSERT_TRUE(w.WalkNext(0, level, r));
  ASSERT_FALSE(w.WalkNext(1, level, r));
  ASSERT_TRUE(w.WalkNext(0, level, r));
  EXPECT_EQ(names_[r] + std::to_string(level), "a1");
  // At the very end too.
  while (w.WalkNext(0, level, r)) {
  }
  EXPECT_EQ(names_[r], "c");
  ASSERT_TRUE(w.WalkPrev(0, level, r));
  EXPECT_EQ(names_[r] + std::to_string(level), "e2");
  w.Close();
}

TEST_F(SortRunTest, GroupStartNamesTheSameGroupForEachOfItsRecords) {
  AddPeople();
  Order({{state_, Up}, {city_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  struct Case {
    int level;
    std::vector<std::string> members;  // walked from the group's start with lowest level
  };
  const Case cases[] = {
      {1, {"a", "e", "c"}},  // TX
      {2, {"a", "e"}},       // TX Austin
      {1, {"b", "d"}},       // CA
      {2, {"b", "d"}},       // CA Fresno
  };
  for (const Case& c : cases) {
    std::string firstKey;
    for (const std::string& member : c.members) {
      SortWalker a(s(), 0), b(s(), 1);
      StandOn(a, member);
      std::string groupKey;
      RecordKey first;
      ASSERT_TRUE(a.GroupStart(b, c.level, groupKey, first));
      EXPECT_EQ(names_[first], c.members[0]) << member;
      if (firstKey.empty()) firstKey = groupKey;
      EXPECT_EQ(groupKey, firstKey) << member;
      // (node)(FE) below the shared keys, (node)(sortkey) of the key group at level n.
      EXPECT_EQ(groupKey.substr(groupKey.size() - 2) == KS({"\xFE"}), c.level < 2);
      std::string walked = names_[first];
      int level = 0;
      RecordKey r;
      while (b.WalkNext(c.level, level, r)) walked += names_[r];
      std::string all;
      for (const std::string& m : c.members) all += m;
      EXPECT_EQ(walked, all);
      a.Close();
      b.Close();
    }
  }
}

TEST_F(SortRunTest, RemovingRecordsPrunesKeyGroupsAndNodes) {
  AddPeople();
  Order({{state_, Up}, {city_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  struct Case {
    std::string removed;
    std::string movedTo;  // "" when no record is left
    std::string walked;
  };
  const Case cases[] = {
      {"a", "e", "f b:1 d:3 e:1 c:2"},  // its key group keeps e
      {"f", "b", "b d:3 e:1 c:2"},      // the only record of its node: node and entry go
      {"c", "e", "b d:3 e:1"},          // the last record: the walker moves back
      {"d", "e", "b e:1"},
      {"e", "b", "b"},
      {"b", "", "(none)"},
  };
  size_t nodes = Keys(K({8})).size();
  for (const Case& c : cases) {
    SortWalker w(s(), 0), scratch(s(), kRemovalWalker);
    const RecordKey r = StandOn(w, c.removed);
    RecordKey moved;
    EXPECT_EQ(RemoveFromSortedIndex(w, scratch, r, moved), !c.movedTo.empty()) << c.removed;
    if (!c.movedTo.empty()) {
      EXPECT_EQ(names_[moved], c.movedTo) << c.removed;
    }
    w.Close();
    EXPECT_EQ(Walk(), c.walked) << c.removed;
    if (c.removed == "f") {
      EXPECT_EQ(Keys(K({8})).size(), nodes - 1);
      EXPECT_EQ(Keys(K({8, 1})).size(), 2u);  // CA and TX left
    }
  }
  // The root stays, empty.
  EXPECT_EQ(Keys(K({8})), std::vector<std::string>{K({1})});
  EXPECT_TRUE(Keys(K({8, 1})).empty());
}

TEST_F(SortRunTest, SavedWalkerRestoresWhileItsNodeIsThere) {
  AddPeople();
  Order({{state_, Up}, {city_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  SortWalker w(s(), 0);
  const RecordKey c = StandOn(w, "c");
  const std::string savedC = w.Save();
  // Depth 2, the node as a 6-byte key, the sort key "Dallas" with its length bytes.
  EXPECT_EQ(Hex(savedC.substr(0, 8)), "02 00 02 01 " + Hex(w.node().substr(1)) + " 00 00 00");
  EXPECT_EQ(savedC.substr(8), std::string(1, '\x08') + KS({"Dallas\x01"}));
  const RecordKey f = StandOn(w, "f");
  const std::string savedF = w.Save();
  w.Close();

  SortWalker back(s(), 1);
  ASSERT_TRUE(back.Restore(1, savedC, c));
  RecordKey r;
  int level = 0;
  ASSERT_TRUE(back.WalkPrev(0, level, r));
  EXPECT_EQ(names_[r], "e");
  back.Close();

  // f is the only record of its node: once it is gone, its saved walker finds nothing,
  // while that of c still stands.
  SortWalker on(s(), 0), scratch(s(), kRemovalWalker);
  StandOn(on, "f");
  RemoveFromSortedIndex(on, scratch, f, r);
  on.Close();
  EXPECT_FALSE(back.Restore(1, savedF, f));
  back.Close();
  EXPECT_TRUE(back.Restore(1, savedC, c));
  back.Close();
  EXPECT_FALSE(back.Restore(1, "junk", c));
  back.Close();
}

TEST_F(SortRunTest, RecordStepsAndGroupsFollowTheIndex) {
  AddPeople();
  Order({{state_, Up}, {city_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  SortedRecordOrder order(s());
  const auto key = [&](const std::string& name) {
    for (const auto& [k, n] : names_)
      if (n == name) return k;
    return RecordKey();
  };
  const auto step = [&](RecordStep st, const std::string& from,
                        int set = slots::RecordsCursor) {
    RecordKey out;
    return order.SortedStep(s(), 1, set, st, key(from), out) ? names_[out] : "-";
  };
  EXPECT_EQ(step(RecordStep::First, ""), "f");
  EXPECT_EQ(step(RecordStep::Next, "f"), "b");
  EXPECT_EQ(step(RecordStep::Next, "b"), "d");
  // A look ahead through a copy of the set leaves the walker on d.
  LentSlot copy(s(), s().CopySlot(1));
  EXPECT_EQ(step(RecordStep::Last, "", copy.get()), "c");
  EXPECT_EQ(step(RecordStep::Next, "d", copy.get()), "a");
  EXPECT_EQ(step(RecordStep::Previous, "d"), "b");
  // From a record the walker does not stand on: looked up from the first.
  EXPECT_EQ(step(RecordStep::Previous, "c"), "e");
  EXPECT_EQ(step(RecordStep::Next, "c"), "-");
  EXPECT_EQ(step(RecordStep::Previous, "f"), "-");

  // The groups of sub-summaries: the cities of their records, in sort order.
  struct Case {
    std::string record;
    FieldKey field;
    std::string cities;  // "" when there is no group
  };
  const Case cases[] = {
      {"e", state_, "Austin Austin Dallas "},
      {"c", state_, "Austin Austin Dallas "},
      {"e", city_, "Austin Austin "},
      {"d", city_, "Fresno Fresno "},
      {"d", amount_, ""},  // not a sort field
  };
  std::map<std::string, std::string> groupKeys;
  for (const Case& c : cases) {
    std::string groupKey, cities;
    std::unique_ptr<SummaryRecords> records;
    const bool found = order.GroupOf(c.field, key(c.record), groupKey, records);
    ASSERT_EQ(found, !c.cities.empty()) << c.record;
    if (!found) continue;
    records->Walk(s(), 1, city_, [&](std::string_view v) {
      cities += std::string(v) + " ";
      return true;
    });
    EXPECT_EQ(cities, c.cities) << c.record;
    if (groupKeys.count(cities)) {
      EXPECT_EQ(groupKeys[cities], groupKey) << c.record;
    }
    groupKeys[cities] = groupKey;
  }
}

// A link that leads from each record to the one named in its city field (in this file).
class CityLinks final : public Links {
 public:
  CityLinks(FieldKey city, const std::map<RecordKey, std::string>& names)
      : city_(std::move(city)), names_(names) {}
  bool FollowPath(Store& store, int db, const RecordKey& record, std::string_view path,
                  LinkedRecord& out) override {
    std::string target;
    if (path != "L" || !GetFieldValue(store, db, record, city_, target)) return false;
    for (const auto& [key, name] : names_)
      if (name == target) out = {db, key, false};
    return !out.record.empty();
  }
  void RefreshLookups(Store&, int, const RecordKey&) override {}
  void DropResults() override {}

 private:
  FieldKey city_;
  const std::map<RecordKey, std::string>& names_;
};

TEST_F(SortRunTest, FieldsOfALinkedFileSortByTheRecordTheLinkLeadsTo) {
  Add("a", "TX", "c", "");
  Add("b", "CA", "a", "");
  Add("c", "AZ", "", "");  // leads nowhere: sorts as empty
  Add("d", "NY", "b", "");
  ClearSortOrder(s(), 1);
  ASSERT_EQ(AddSortEntry(s(), 1, {Up, FieldType::Text, state_, "L"}), SortAddResult::Added);
  CityLinks links(city_, names_);
  QuietProgress quiet;
  LentSlot set(s(), s().OpenSubtree(1, KeyByte(cat::Records)));
  ASSERT_EQ(RunSort(s(), 1, set.get(), quiet, links), SortResult::Sorted);
  // The states they lead to: a AZ, b TX, c none, d CA.
  EXPECT_EQ(Walk(), "c a:1 d:1 b:1");
}

TEST_F(SortRunTest, SortsTheFoundSetOnly) {
  const RecordKey a = Add("a", "TX", "", "");
  Add("b", "CA", "", "");
  const RecordKey c = Add("c", "AZ", "", "");
  s().StoreDelete(1, K({7}));
  s().StorePutEmpty(1, G({7}));
  for (const RecordKey& r : {a, c}) s().StorePutEmpty(1, K({7}) + r);
  Order({{state_, Up}});
  QuietProgress quiet;
  ASSERT_EQ(Sort(quiet, cat::FoundSet), SortResult::Sorted);
  EXPECT_EQ(Walk(), "c a:1");
}

TEST_F(SortRunTest, EmptyOrderLeavesTheIndexAlone) {
  AddPeople();
  s().StoreDelete(1, K({8}));
  s().StorePutEmpty(1, G({8}));
  s().StorePutEmpty(1, K({8, 9}));
  EXPECT_EQ(Sort(), SortResult::EmptyOrder);
  EXPECT_EQ(Keys(K({8})), std::vector<std::string>{K({9})});
}

TEST_F(SortRunTest, NoRecordsGiveAnEmptyRoot) {
  Order({{state_, Up}});
  ASSERT_EQ(Sort(), SortResult::Sorted);
  EXPECT_EQ(Walk(), "(none)");
  EXPECT_TRUE(OpenSortedState(s(), 1));
}

TEST_F(SortRunTest, AnEmptySortedMarkOpensUnsorted) {
  AddPeople();
  s().StorePutEmpty(1, G({8}));
  EXPECT_FALSE(OpenSortedState(s(), 1));
  EXPECT_TRUE(StoreHasGroup(s(), 1, K({8})));
}

TEST_F(SortRunTest, CancelledRunLeavesAnIndexThatOpensUnsorted) {
  AddPeople();
  Order({{state_, Up}});
  // Six records are read, then placed: cancelled while reading and while writing.
  struct Case {
    int question;
    int64_t placed;
  };
  for (const Case& c : {Case{2, 0}, Case{8, 2}}) {
    CancelAt cancel(c.question);
    ASSERT_EQ(Sort(cancel), SortResult::Cancelled);
    EXPECT_EQ(cancel.done(), c.placed);
    EXPECT_FALSE(SortedIndexFinished(s(), 1));
    EXPECT_FALSE(OpenSortedState(s(), 1));
    EXPECT_EQ(Keys(K({8})), std::vector<std::string>{});
  }
  // A sort after it finishes.
  QuietProgress quiet;
  ASSERT_EQ(Sort(quiet), SortResult::Sorted);
  EXPECT_EQ(Walk(), "f b:1 d:2 a:1 c:2 e:2");
  EXPECT_TRUE(OpenSortedState(s(), 1));
}

TEST_F(SortRunTest, DamagedIndexIsAnErrorInTheFileNeverACrash) {
  // The root (1) holds "" -> (2), CA -> (3), TX -> (4); each child its cities and (FF).
  const std::string ca = KS({"Ca\x01"}), austin = KS({"Austin\x01"});
  struct Case {
    const char* what;
    std::function<void(Store&)> damage;
  };
  const Case cases[] = {
      {"a child node missing",
       [](Store& st) {
         st.StoreDelete(1, K({8, 2}));
       }},
      {"a child named by junk",
       [&](Store& st) {
         st.StorePut(1, K({8, 1}) + ca, "\x07junk");
       }},
      {"an empty child name",
       [&](Store& st) {
         st.StorePut(1, K({8, 1}) + ca, "");
       }},
      {"a back link missing",
       [](Store& st) {
         st.StoreDelete(1, K({8, 3, 255}));
       }},
      {"a back link of junk",
       [](Store& st) {
         st.StorePut(1, K({8, 3, 255}), "\x09x");
       }},
      {"a back link to no node",
       [&](Store& st) {
         st.StorePut(1, K({8, 3, 255}), K({9}) + ca);
       }},
      {"a child shared by two keys",
       [&](Store& st) {
         st.StorePut(1, K({8, 1}) + ca, K({4}));
       }},
      {"a child that is the root",
       [&](Store& st) {
         st.StorePut(1, K({8, 1}) + ca, K({1}));
       }},
      {"a root that is its own last child, its back link naming that key",
       [&](Store& st) {
         const std::string tx = KS({"Tx\x01"});
         ASSERT_TRUE(st.StoreHas(1, K({8, 1}) + tx));
         st.StorePut(1, K({8, 1}) + tx, K({1}));
         st.StorePut(1, K({8, 1, 255}), K({1}) + tx);
       }},
      {"a key group among the root's nodes, the root's back link naming one of them",
       [&](Store& st) {
         const int root = st.OpenSubtree(1, G({8, 1}));
         std::string first;
         ASSERT_TRUE(st.StoreNextKey(root, first));  // "" -> (2)
         st.CloseSlot(root);
         st.StoreDelete(1, K({8, 1}) + first);
         const std::string group = K({8, 1}) + KS({"Ab\x01"});
         st.StorePutEmpty(1, group + '\0');
         st.StorePutEmpty(1, group + K({1}));
         st.StorePut(1, K({8, 1, 255}), K({1}) + ca);
       }},
      {"an empty key group",
       [&](Store& st) {
         for (const std::string& r : {K({1}), K({5})})
           st.StoreDelete(1, K({8, 4}) + austin + r);
       }},
  };
  AddPeople();
  Order({{state_, Up}, {city_, Up}});
  w_.events.continueOnError = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Sort(), SortResult::Sorted);
    c.damage(s());
    const int before = w_.events.errorsInFile;
    Walk(true);
    Walk(false);
    EXPECT_GT(w_.events.errorsInFile, before);
    // Removing a record over the damage neither crashes.
    SortWalker w(s(), 0), scratch(s(), kRemovalWalker);
    RecordKey r, moved;
    if (w.WalkFirst(1, r)) RemoveFromSortedIndex(w, scratch, r, moved);
    w.Close();
  }
}

}  // namespace
}  // namespace cv::test
