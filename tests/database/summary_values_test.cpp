// Summary fields: the three kinds over all and over found records, the cache and a
// cancelled walk, and the group an item's partition gives.
#include "database/summary_values.h"

#include <gtest/gtest.h>

#include "database/calculation_fixture.h"
#include "database/layout_model.h"
#include "database/summary_cache.h"

namespace cv {
namespace {

// Stops after `allowed` records when given; counts the walks begun.
class CountingWatch final : public SummaryWalkWatch {
 public:
  // A negative limit means the walk is not stopped, so a test has to set a limit to cancel one.
  int allowed = -1;
  int begun = 0;
  int polls = 0;
  void WalkStarts() override { ++begun; }
  // The limit is tested first, so polls made without one leave the count at 0. With allowed = 1
  // the first poll compares 0 >= 1 and goes on, the second compares 1 >= 1 and stops. Nothing
  // resets the count between walks.
  bool StopRequested() override { return allowed >= 0 && polls++ >= allowed; }
};

// The expected numbers rest on four records: Amount is 1, 2, missing and "abc", while Name is Ann,
// Bob, Cy and missing. Another record here would shift them.
class Summaries : public test::CalculationTest {
 protected:
  Summaries() {
    r1 = Record({{amount, "1"}, {name, "Ann"}});
    r2 = Record({{amount, "2"}, {name, "Bob"}});
    r3 = Record({{name, "Cy"}});
    r4 = Record({{amount, "abc"}});
  }
  SummaryResult Value(const FieldKey& summary, SummaryRecords& records,
                      SummaryCaller caller = SummaryCaller::RecordScreens) {
    // The group is the grand one whichever records are passed, so walks over all and over found
    // records share one cache entry per summary.
    return SummaryValue(s(), 1, summary, SummaryGroup{GrandSummaryGroup(), records}, caller,
                        watch);
  }
  void Find(std::initializer_list<RecordKey> records) {
    for (const RecordKey& r : records) s().StorePutEmpty(1, KeyByte(7) + r);
  }

  // These initialisers run in declaration order and before the constructor body, so each summary
  // must stay below the field it sums up, and the records can use amount and name.
  FieldKey amount = Field("Amount", FieldType::Number);
  FieldKey name = Field("Name", FieldType::Text);
  FieldKey empty = Field("Empty", FieldType::Number);
  FieldKey total = Summary("Total", SummaryKind::Total, amount);
  FieldKey average = Summary("Average", SummaryKind::Average, amount);
  FieldKey count = Summary("Count", SummaryKind::Count, amount);
  FieldKey names = Summary("Names", SummaryKind::Count, name);
  FieldKey nothing = Summary("Nothing", SummaryKind::Total, empty);
  FieldKey none = Summary("None", SummaryKind::Count, empty);
  RecordKey r1, r2, r3, r4;
  CountingWatch watch;
};

TEST_F(Summaries, KindsOverAllAndOverFoundRecords) {
  struct Case {
    FieldKey summary;
    const char* all;
    const char* found;  // over r2 and r3
  };
  // Over all records "abc" counts as a value but adds nothing: Count is 3, Total is 3 and Average
  // is 3 / 2 = 1.5. Over r2 and r3 just one Amount is left, so Average is 2. With no values at all
  // a Total is empty but a Count is 0.
  const std::vector<Case> cases = {
      {total, "3", "2"}, {average, "1.5", "2"}, {count, "3", "1"},
      {names, "3", "2"}, {nothing, "", ""},     {none, "0", "0"},
  };
  Find({r2, r3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.all);
    AllRecords all;
    FoundRecords found;
    EXPECT_EQ(Value(c.summary, all).text, c.all);
    // Without this the next call would get the cached result for all records, since the cache key
    // holds the group and the summary but not the record source.
    DropSummaryCache(s(), 1);
    EXPECT_EQ(Value(c.summary, found).text, c.found);
    DropSummaryCache(s(), 1);
  }
}

TEST_F(Summaries, ValuesKeptInPartsAreJoined) {
  const RecordKey r = CreateRecord(s(), 1);
  // The parts read as one value, 10, so the total is 3 + 10 = 13; summed one by one they would
  // give 4. The two-part name likewise counts once.
  PutFieldParts(s(), 1, r, amount, {"1", "0"});
  PutFieldParts(s(), 1, r, name, {"Long", " name"});
  AllRecords all;
  EXPECT_EQ(Value(total, all).text, "13");
  EXPECT_EQ(Value(names, all).text, "4");
}

TEST_F(Summaries, TheCacheKeepsAResultAndACancelledWalk) {
  AllRecords all;
  EXPECT_TRUE(Value(total, all).computed);
  const SummaryResult again = Value(total, all);
  EXPECT_FALSE(again.computed);
  EXPECT_EQ(again.text, "3");
  EXPECT_EQ(watch.begun, 1);

  watch.allowed = 1;  // Esc after the first record
  // Earlier polls ran without a limit and were not counted, so this walk starts from 0 and is
  // stopped at its second poll.
  const SummaryResult cancelled = Value(average, all);
  EXPECT_EQ(cancelled.text, "?");
  std::string cached;
  ASSERT_TRUE(CachedSummary(s(), 1, GrandSummaryGroup(), average, cached));
  EXPECT_EQ(cached, "?");
  watch.allowed = -1;
  EXPECT_EQ(Value(average, all).text, "?");  // the record screens keep it
  EXPECT_FALSE(Value(average, all).computed);
  // Printing does not accept a cached "?" and walks again. Its result replaces the mark, which is
  // why the record screens then show 1.5 too.
  EXPECT_EQ(Value(average, all, SummaryCaller::Printing).text, "1.5");  // printing computes it
  EXPECT_EQ(Value(average, all).text, "1.5");
}

TEST_F(Summaries, AFieldThatIsNoSummaryIsEmptyAndNotWalked) {
  AllRecords all;
  const SummaryResult r = Value(amount, all);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.computed);
  EXPECT_EQ(watch.begun, 0);
}

// A sort engine's groups: the records of Name "Bob" form the group (7)(9).
class OneSortedGroup final : public SortedGroups {
 public:
  FieldKey sortField;
  RecordKey member;
  bool GroupOf(const FieldKey& field, const RecordKey& record, std::string& key,
               std::unique_ptr<SummaryRecords>& records) override {
    // A false return says the records are not sorted by this field, and the item then stays empty.
    if (field != sortField) return false;
    key = KeyByte(7) + KeyByte(9);
    auto list =
        std::make_shared<std::vector<RecordKey>>(std::vector<RecordKey>{record, member});
    // The reader is used after GroupOf has returned, so it shares ownership of the list and
    // carries its own position.
    records = std::make_unique<ListedRecords>([list, at = size_t{0}](RecordKey& out) mutable {
      if (at == list->size()) return false;
      out = (*list)[at++];
      return true;
    });
    return true;
  }
};

TEST_F(Summaries, TheItemsPartitionDecidesTheGroup) {
  LayoutPartition body{1, 2, PartitionKind::Body, false, {}, {}};
  LayoutPartition sub{3, 4, PartitionKind::SubSummary, false, name, {}};
  LayoutPartition other{5, 5, PartitionKind::SubSummary, false, amount, {}};
  for (const LayoutPartition& p : {body, sub, other}) PutLayoutPartition(s(), 1, 1, p);
  const LentSlot partitions(s(), s().OpenSubtree(1, LayoutPartitionsPath(1)));
  AllRecords all;
  OneSortedGroup sorted;
  sorted.sortField = name;
  sorted.member = r3;
  // The current record is r2, so the sorted group holds r2 and r3, and its total is 2 because r3
  // has no Amount.
  auto item = [&](uint16_t line, SortedGroups* groups) {
    return SummaryItemValue(s(), 1, total, line, partitions.get(),
                            SummaryItemGroups{all, groups, r2}, SummaryCaller::RecordScreens,
                            watch);
  };
  EXPECT_EQ(item(3, nullptr).text, "");  // unsorted: nothing
  EXPECT_FALSE(item(3, nullptr).computed);
  EXPECT_EQ(item(5, &sorted).text, "");   // Amount is no sort field
  EXPECT_EQ(item(3, &sorted).text, "2");  // Bob's group: r2 and r3
  std::string cached;
  // The group's result is stored under the key that GroupOf returned, so it does not collide with
  // the grand total of 3 read next.
  EXPECT_TRUE(CachedSummary(s(), 1, KeyByte(7) + KeyByte(9), total, cached));
  EXPECT_EQ(item(1, &sorted).text, "3");  // the body: all records
  EXPECT_EQ(item(9, &sorted).text, "3");  // outside every partition
}

}  // namespace
}  // namespace cv
