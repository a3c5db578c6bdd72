// The index search: every operator on words, numbers, dates and times, ranges, several
// terms, fields and requests, the empty-field criterion and its negation, the empty pattern,
// cancelling, the link match mode, large sets, and that no record is read.
#include "database/search.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/field_definitions.h"
#include "database/identifiers.h"
#include "database/record_index.h"
#include "database/records_fixture.h"
#include "store/group_scan.h"
#include "store/store_tree.h"

namespace cv::test {
namespace {

using Criteria = std::vector<std::pair<std::string, std::string>>;  // field name, criterion

class SearchTest : public DatabaseTest {
 protected:
  SearchTest() {
    fields_["name"] = AddField(s(), 1, "Name", FieldType::Text);
    fields_["amount"] = AddField(s(), 1, "Amount", FieldType::Number);
    fields_["since"] = AddField(s(), 1, "Since", FieldType::Date);
    fields_["at"] = AddField(s(), 1, "At", FieldType::Time);
    fields_["note"] = AddField(s(), 1, "Note", FieldType::Text);
    // label, name, amount, since, at, note
    const std::vector<std::vector<std::string>> rows = {
        {"smith", "Smith", "1", "1/15/90", "9:00 am", "red car"},
        {"smithers", "Smithers", "2.5", "2/1/90", "10:30 am", "red bike"},
        {"jones", "Jones", "5", "12/25/88", "1:00 pm", "blue car"},
        {"smythe", "SMYTHE", "5.1", "3/3/91", "11:59 pm", "old car, red"},
        {"brown", "Brown", "-3", "", "", ""},
        {"nameless", "", "100", "8/1/90", "12:00 pm", "Red-Car"},
    };
    for (const auto& row : rows) AddRow(row);
  }

  // A record of label, name, amount, since, at, note.
  void AddRow(const std::vector<std::string>& row) {
    const RecordKey r = CreateRecord(s(), 1);
    labels_[r] = row[0];
    const char* names[] = {"name", "amount", "since", "at", "note"};
    for (int i = 0; i < 5; ++i) PutFieldValue(s(), 1, r, fields_[names[i]], row[i + 1]);
    AddRecordToIndexes(s(), 1, r);
  }

  // Puts the requests as (6)(5)(n)(field) = criterion; returns a slot on (6)(5).
  int PutRequests(const std::vector<Criteria>& requests) {
    s().StoreDelete(1, K({6, 5}));
    s().StorePutEmpty(1, G({6, 5}));
    for (size_t n = 0; n < requests.size(); ++n) {
      const std::string page = K({6, 5, static_cast<int>(n + 1)});
      s().StorePutEmpty(1, page + '\0');
      for (const auto& [field, criterion] : requests[n]) {
        const std::string key = fields_.count(field) ? fields_[field] : field;
        s().StorePut(1, page + key, criterion);
      }
    }
    return s().OpenSubtree(1, K({6, 5}));
  }

  // Runs the search into (7) and gives the labels of the found records in record order.
  std::vector<std::string> Find(const std::vector<Criteria>& requests, int* status = nullptr,
                                MatchMode mode = MatchMode::Find,
                                const FindCancelCheck& cancel = {}) {
    const int req = PutRequests(requests);
    s().StorePutEmpty(1, G({7}));
    const int result = s().OpenSubtree(1, K({7}));
    uint32_t found = 99;
    const int st = RunFind(s(), req, mode, 1, result, cancel, &found);
    if (status) *status = st;
    std::vector<std::string> out;
    for (const std::string& key : Keys(K({7})))
      out.push_back(labels_.count(key) ? labels_[key] : "?" + Hex(key));
    EXPECT_EQ(found, out.size());
    EXPECT_EQ(CountGroupMembers(s(), result), out.size());
    s().CloseSlot(result);
    s().CloseSlot(req);
    return out;
  }

  std::map<std::string, FieldKey> fields_;
  std::map<RecordKey, std::string> labels_;
};

using Labels = std::vector<std::string>;

struct Case {
  const char* field;
  const char* criterion;
  Labels found;
};

TEST_F(SearchTest, OneCriterionSelectsByItsOperator) {
  const Case cases[] = {
      // Words: a plain word is a prefix, "=" the whole word, without regard to case.
      {"name", "smi", {"smith", "smithers"}},
      {"name", "SMITH", {"smith", "smithers"}},
      {"name", "=smith", {"smith"}},
      {"name", "= Smithers", {"smithers"}},
      {"name", "sm", {"smith", "smithers", "smythe"}},
      {"name", "smx", {}},
      {"name", "<j", {"brown"}},
      {"name", ">=smithers", {"smithers", "smythe"}},
      {"name", ">smithers", {"smythe"}},
      {"name", "b..j", {"brown"}},  // 'Jones' sorts after 'J'
      {"name", "b..jones", {"jones", "brown"}},
      // Numbers compare by value, also negative ones.
      {"amount", "1..5", {"smith", "smithers", "jones"}},
      {"amount", ">5", {"smythe", "nameless"}},
      {"amount", "5..", {"jones", "smythe", "nameless"}},
      {"amount", "5...", {"jones", "smythe", "nameless"}},
      {"amount", "<2.5", {"smith", "brown"}},
      {"amount", "<=2.5", {"smith", "smithers", "brown"}},
      {"amount", ">=5", {"jones", "smythe", "nameless"}},
      {"amount", "5", {"jones"}},
      {"amount", "5.00", {"jones"}},
      {"amount", "=5", {"jones"}},
      {"amount", "<0", {"brown"}},
      {"amount", "-5..0", {"brown"}},
      {"amount", "4", {}},
      // Dates and times by value.
      {"since", "1/1/90..12/31/90", {"smith", "smithers", "nameless"}},
      {"since", "<1/1/89", {"jones"}},
      {"since", ">=3/3/91", {"smythe"}},
      {"since", "2/1/90", {"smithers"}},
      {"since", "02-01-1990", {"smithers"}},
      {"at", "9:00 am..11:00 am", {"smith", "smithers"}},
      {"at", ">12:00 pm", {"jones", "smythe"}},
      {"at", "13:00", {"jones"}},
      {"at", "<10 am", {"smith"}},
      // Several terms in one field: all of them.
      {"note", "red car", {"smith", "smythe"}},
      {"note", "car red", {"smith", "smythe"}},
      {"note", "red <>car", {"smithers", "nameless"}},  // 'Red-car' is one word
      {"note", "<>red", {"jones", "brown"}},
      {"note", "bl ca", {"jones"}},
      // The empty field and its negation.
      {"name", "=", {"nameless"}},
      {"since", "=", {"brown"}},
      {"note", " = ", {"brown"}},
      {"name", "<>=", {"smith", "smithers", "jones", "smythe", "brown"}},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(Find({{{c.field, c.criterion}}}, &status), c.found)
        << c.field << " '" << c.criterion << "'";
    EXPECT_EQ(status, kFindDone) << c.criterion;
  }
}

TEST_F(SearchTest, ZeroAndMinusZeroAreOneValue) {
  AddRow({"zero", "", "0", "", "", ""});
  AddRow({"minus zero", "", "-0.00", "", "", ""});
  const Labels zeros = {"zero", "minus zero"};
  const Case cases[] = {
      {"amount", "0", zeros},
      {"amount", "=0", zeros},
      {"amount", "-0", zeros},
      {"amount", "<0", {"brown"}},
      {"amount", "<=-0", {"brown", "zero", "minus zero"}},
      {"amount", ">0", {"smith", "smithers", "jones", "smythe", "nameless"}},
      {"amount",
       ">=0",
       {"smith", "smithers", "jones", "smythe", "nameless", "zero", "minus zero"}},
      {"amount", "-5..0", {"brown", "zero", "minus zero"}},
      {"amount", "0..1", {"smith", "zero", "minus zero"}},
      {"amount",
       "-0..",
       {"smith", "smithers", "jones", "smythe", "nameless", "zero", "minus zero"}},
      {"amount", "<>0", {"smith", "smithers", "jones", "smythe", "brown", "nameless"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find({{{c.field, c.criterion}}}), c.found) << "'" << c.criterion << "'";
  EXPECT_EQ(Find({{{"amount", "0"}}}, nullptr, MatchMode::Link), zeros);
}

TEST_F(SearchTest, FieldsOfARequestAllHoldRequestsAnyMay) {
  struct Requests {
    std::vector<Criteria> requests;
    Labels found;
  };
  const Requests cases[] = {
      {{{{"name", "smi"}, {"amount", ">2"}}}, {"smithers"}},
      {{{{"name", "smi"}, {"amount", ">200"}}}, {}},
      {{{{"note", "red"}, {"since", "="}}}, {}},
      {{{{"amount", ">2"}, {"name", "="}}}, {"nameless"}},
      {{{{"name", "=smith"}}, {{"name", "jones"}}}, {"smith", "jones"}},
      {{{{"name", "jones"}}, {{"name", "=smith"}}}, {"smith", "jones"}},
      {{{{"name", "smi"}}, {{"name", "smithers"}}}, {"smith", "smithers"}},
      // An empty request finds nothing but does not stop the others.
      {{{}, {{"name", "brown"}}}, {"brown"}},
      {{{{"name", ">"}}, {{"amount", "100"}}}, {"nameless"}},
      // Criteria on the same field in two requests.
      {{{{"amount", "<0"}}, {{"amount", ">50"}}}, {"brown", "nameless"}},
  };
  for (const Requests& c : cases) {
    int status = -1;
    EXPECT_EQ(Find(c.requests, &status), c.found);
    EXPECT_EQ(status, kFindDone);
  }
}

TEST_F(SearchTest, APatternWithoutTermsIsEmpty) {
  const std::vector<std::vector<Criteria>> patterns = {
      {},
      {{}},
      {{}, {}},
      {{{"name", ">"}}},
      {{{"amount", "<=  "}, {"name", "<>"}}, {{"note", "..."}}},
      {{{"since", "   "}}},
  };
  for (const auto& p : patterns) {
    int status = -1;
    EXPECT_EQ(Find(p, &status), Labels{});
    EXPECT_EQ(status, kFindEmptyPattern);
  }
}

TEST_F(SearchTest, ResultGroupIsClearedFirst) {
  s().StorePutEmpty(1, G({7}));
  s().StorePutEmpty(1, K({7}) + KS({"stale"}));
  s().StorePutEmpty(1, K({7}) + KS({"group"}) + '\0');
  EXPECT_EQ(Find({{{"name", "jones"}}}), Labels{"jones"});
  int status = -1;
  EXPECT_EQ(Find({{{"name", ">"}}}, &status), Labels{});
  EXPECT_EQ(status, kFindEmptyPattern);
}

TEST_F(SearchTest, ASetThatHoldsWhatIsFoundIsLeftAsItIs) {
  const int req = PutRequests({{{"name", "smi"}}});
  s().StorePutEmpty(1, G({7}));
  const int result = s().OpenSubtree(1, K({7}));
  ASSERT_EQ(RunFind(s(), req, MatchMode::Find, 1, result), kFindDone);
  s().FlushStore();
  const uint64_t written = s().cache().writes();
  ASSERT_EQ(RunFind(s(), req, MatchMode::Find, 1, result), kFindDone);
  s().FlushStore();
  EXPECT_EQ(s().cache().writes(), written) << "the same search again changes no page";
  s().CloseSlot(result);
  s().CloseSlot(req);
  // A set that holds the found records and more, or one of them with a value, is made anew.
  const RecordKey first = Keys(K({7}))[0];
  s().StorePut(1, K({7}) + first, "x");
  EXPECT_EQ(Find({{{"name", "smi"}}}), (Labels{"smith", "smithers"}));
  std::string value = "?";
  EXPECT_TRUE(s().StoreGet(1, K({7}) + first, value));
  EXPECT_EQ(value, "");
  s().StorePutEmpty(1, K({7}) + KS({"zzz"}));
  EXPECT_EQ(Find({{{"name", "smi"}}}), (Labels{"smith", "smithers"}));
}

TEST_F(SearchTest, CriterionHeldInPartsIsReadWhole) {
  const int req = PutRequests({{}});
  s().StorePutEmpty(1, K({6, 5, 1}) + fields_["note"] + '\0');
  s().StorePut(1, K({6, 5, 1}) + fields_["note"] + PartKey(1), "bl");
  s().StorePut(1, K({6, 5, 1}) + fields_["note"] + PartKey(2), "ue c");
  s().StorePutEmpty(1, G({7}));
  const int result = s().OpenSubtree(1, K({7}));
  EXPECT_EQ(RunFind(s(), req, MatchMode::Find, 1, result), kFindDone);
  EXPECT_EQ(Keys(K({7})).size(), 1u);  // "blue c": Jones' blue car
}

TEST_F(SearchTest, FieldsWithoutIndexOrDefinitionMatchNothing) {
  // The index group of Note is gone; a criterion on it finds nothing, a lone "=" finds all.
  s().StoreDelete(1, K({1}) + fields_["note"]);
  EXPECT_EQ(Find({{{"note", "red"}}}), Labels{});
  EXPECT_EQ(Find({{{"note", "<>red"}, {"name", "jones"}}}), Labels{});
  EXPECT_EQ(Find({{{"note", "="}, {"name", "=smith"}}}), Labels{"smith"});
  // A field that has no definition and no index.
  int status = -1;
  EXPECT_EQ(Find({{{KS({"\x63"}), "anything"}}}, &status), Labels{});
  EXPECT_EQ(status, kFindDone);
  // Other requests still find.
  EXPECT_EQ(Find({{{"note", "red"}}, {{"name", "brown"}}}), Labels{"brown"});
}

TEST_F(SearchTest, LinkModeMatchesEveryTermWhole) {
  const Case cases[] = {
      {"name", "smith", {"smith"}},
      {"name", "smi", {}},
      {"amount", ">5", {"jones"}},
      {"amount", "<>5", {"jones"}},
      {"amount", "5..", {"jones"}},
      {"note", "red car", {"smith", "smythe"}},
      {"name", "=", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find({{{c.field, c.criterion}}}, nullptr, MatchMode::Link), c.found)
        << c.criterion;
  // Link matching is never cancelled.
  int status = -1;
  EXPECT_EQ(Find({{{"name", "jones"}}}, &status, MatchMode::Link, [] { return true; }),
            Labels{"jones"});
  EXPECT_EQ(status, kFindDone);
}

TEST_F(SearchTest, CancelLeavesTheResultEmpty) {
  for (int allowed : {0, 1, 2, 3}) {
    int calls = 0;
    int status = -1;
    const Labels found = Find({{{"name", "smi"}}, {{"amount", ">0"}}}, &status, MatchMode::Find,
                              [&] { return ++calls > allowed; });
    EXPECT_EQ(status, kFindCancelled) << allowed;
    EXPECT_EQ(found, Labels{}) << allowed;
  }
  // A check that never stops the search changes nothing.
  int status = -1;
  EXPECT_EQ(Find({{{"name", "jones"}}}, &status, MatchMode::Find, [] { return false; }),
            Labels{"jones"});
  EXPECT_EQ(status, kFindDone);
}

TEST_F(SearchTest, NoRecordIsRead) {
  // With the records gone (their indexes left as they were), every criterion that does not
  // ask for empty fields still finds what it found: the answers come from the indexes.
  s().StoreDelete(1, K({5}));
  s().StorePutEmpty(1, G({5}));
  EXPECT_EQ(Find({{{"name", "smi"}, {"amount", ">2"}}}), Labels{"smithers"});
  EXPECT_EQ(Find({{{"note", "red car"}}, {{"since", "<1/1/89"}}}),
            (Labels{"smith", "jones", "smythe"}));
  EXPECT_EQ(Find({{{"name", "<>="}}}),
            (Labels{"smith", "smithers", "jones", "smythe", "brown"}));
  // Negations start from all records: there are none now.
  EXPECT_EQ(Find({{{"note", "<>red"}}}), Labels{});
}

// Large sets: the index is written directly (no records are needed to search), so that
// sets pass the size where filtering changes from a hash table to a sorted merge, and
// identifiers of one, two and three bytes mix. The cache holds the whole file, so that
// clean pages walked again are walked through their columns.
class LargeSearchTest : public DatabaseTest {
 protected:
  LargeSearchTest() : DatabaseTest(4096) {
    fields_["every"] = AddField(s(), 1, "Every", FieldType::Text);
    fields_["mod"] = AddField(s(), 1, "Mod", FieldType::Number);
    fields_["few"] = AddField(s(), 1, "Few", FieldType::Text);
    fields_["num"] = AddField(s(), 1, "Num", FieldType::Number);
    fields_["cents"] = AddField(s(), 1, "Cents", FieldType::Number);
    fields_["day"] = AddField(s(), 1, "Day", FieldType::Date);
    std::string id;
    for (int i = 1; i <= kRecords; ++i) {
      IncrementId(id);  // the identifiers records get, in creation order
      ids_.push_back(id.substr(1));
      Index("every", "All", id);
      Index("mod", ValueTerms(FieldType::Number, std::to_string(i % 7))[0], id);
      if (i % 1000 == 0) Index("few", "Few", id);
      // One term each: a number, a decimal from -99.99 to 100.00, a date.
      Index("num", ValueTerms(FieldType::Number, std::to_string(i))[0], id);
      Index("cents", ValueTerms(FieldType::Number, CentsOf(i))[0], id);
      Index("day", ValueTerms(FieldType::Date, DayOf(i))[0], id);
    }
  }
  // (i - 10000) / 100 with two decimals.
  static std::string CentsOf(int i) {
    const int c = i - 10000, a = c < 0 ? -c : c;
    std::string frac = std::to_string(a % 100);
    if (frac.size() < 2) frac = "0" + frac;
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "." + frac;
  }
  // Day i % 28 + 1 of month i / 28 % 12 + 1 of 1900 + i / 336: later dates for larger i.
  static std::string DayOf(int i) {
    return std::to_string(i / 28 % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/" +
           std::to_string(1900 + i / 336);
  }
  void Index(const std::string& field, const std::string& term, const std::string& record) {
    s().StorePutEmpty(1, K({1}) + fields_[field] + OneComponentKey(term) + record);
  }
  std::vector<std::string> Run(const std::vector<Criteria>& requests) {
    s().StoreDelete(1, K({6, 5}));
    s().StorePutEmpty(1, G({6, 5}));
    for (size_t n = 0; n < requests.size(); ++n) {
      const std::string page = K({6, 5, static_cast<int>(n + 1)});
      s().StorePutEmpty(1, page + '\0');
      for (const auto& [field, criterion] : requests[n])
        s().StorePut(1, page + fields_[field], criterion);
    }
    const int req = s().OpenSubtree(1, K({6, 5}));
    s().StoreDelete(1, K({7}));
    s().StorePutEmpty(1, G({7}));
    const int result = s().OpenSubtree(1, K({7}));
    EXPECT_EQ(RunFind(s(), req, MatchMode::Find, 1, result), kFindDone);
    s().CloseSlot(req);
    s().CloseSlot(result);
    std::vector<std::string> out;
    for (const std::string& key : Keys(K({7}))) out.push_back(key.substr(1));
    return out;
  }
  std::vector<std::string> Where(const std::function<bool(int i)>& keep) {
    std::vector<std::string> out;
    for (int i = 1; i <= kRecords; ++i)
      if (keep(i)) out.push_back(ids_[static_cast<size_t>(i - 1)]);
    return out;
  }
  static constexpr int kRecords = 20000;
  std::map<std::string, FieldKey> fields_;
  std::vector<std::string> ids_;
};

TEST_F(LargeSearchTest, LargeSetsMergeInRecordOrder) {
  EXPECT_EQ(Run({{{"every", "all"}}}), Where([](int) { return true; }));
  // The union of many term groups, sorted into record order.
  EXPECT_EQ(Run({{{"mod", ">=1"}}}), Where([](int i) { return i % 7 >= 1; }));
  EXPECT_EQ(Run({{{"mod", "1"}}, {{"mod", "5..6"}}}),
            Where([](int i) { return i % 7 == 1 || i % 7 >= 5; }));
  // A large set filtered by a range of several terms (the sorted merge) ...
  EXPECT_EQ(Run({{{"every", "all"}, {"mod", "2..3"}}}),
            Where([](int i) { return i % 7 == 2 || i % 7 == 3; }));
  // ... and by a negated term.
  EXPECT_EQ(Run({{{"every", "all"}, {"mod", "<>0"}}}), Where([](int i) { return i % 7 != 0; }));
  // A small set filtered through the hash table, whatever the field order.
  EXPECT_EQ(Run({{{"mod", "2..3"}, {"few", "few"}}}),
            Where([](int i) { return i % 1000 == 0 && (i % 7 == 2 || i % 7 == 3); }));
  EXPECT_EQ(Run({{{"few", "few"}, {"every", "<>all"}}}), std::vector<std::string>{});
}

TEST_F(LargeSearchTest, RangesOfManyTermsTakeExactlyTheirTerms) {
  // A term for every record: the ranges run over thousands of term groups on many pages,
  // filtering a small set (the hash table) and a large one (the merge).
  const struct {
    const char* criterion;
    bool (*keep)(int i);
  } cases[] = {
      {">5000", [](int i) { return i > 5000; }},
      {">=5000", [](int i) { return i >= 5000; }},
      {"5000..", [](int i) { return i >= 5000; }},
      {"5000..12000", [](int i) { return i >= 5000 && i <= 12000; }},
      {"<7000", [](int i) { return i < 7000; }},
      {"<=7000", [](int i) { return i <= 7000; }},
      {">19999", [](int i) { return i > 19999; }},
      {">20000", [](int) { return false; }},
      {"<>3000..", [](int i) { return i < 3000; }},
      {"<>1..19000", [](int i) { return i > 19000; }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({{{"few", "few"}, {"num", c.criterion}}}),
              Where([&c](int i) { return i % 1000 == 0 && c.keep(i); }))
        << "few and " << c.criterion;
    EXPECT_EQ(Run({{{"every", "all"}, {"num", c.criterion}}}), Where(c.keep))
        << "all and " << c.criterion;
  }
}

TEST_F(LargeSearchTest, RangesFindTheSameOnChangedPagesAndThroughColumns) {
  // Fields of one term a record, ranges starting and stopping anywhere on the pages; each
  // search on the pages as written (changed), on clean pages walked the first time and
  // walked again (through their columns).
  const struct {
    const char* field;
    const char* criterion;
    bool (*keep)(int i);
  } cases[] = {
      {"num", "=12345", [](int i) { return i == 12345; }},
      {"num", "12000..5000", [](int) { return false; }},
      {"num", "<1", [](int) { return false; }},
      {"num", ">=19990", [](int i) { return i >= 19990; }},
      {"cents", ">-12.5", [](int i) { return i > 8750; }},
      {"cents", "<=-99.9", [](int i) { return i <= 10; }},
      {"cents", "-3.25..7.75", [](int i) { return i >= 9675 && i <= 10775; }},
      {"cents", "=0", [](int i) { return i == 10000; }},
      {"cents", "<0", [](int i) { return i < 10000; }},
      {"cents", "15.5", [](int i) { return i == 11550; }},
      {"day", ">12/28/1958", [](int i) { return i > 58 * 336 + 11 * 28 + 27; }},
      {"day", "1/1/1901..2/1/1901", [](int i) { return i >= 336 && i <= 364; }},
      {"day", "<3/5/1900", [](int i) { return i < 2 * 28 + 4; }},
  };
  const auto search = [this](const std::string& field, const std::string& criterion) {
    return Run({{{field, criterion}}});
  };
  const auto every = [&](const char* pages) {
    for (const auto& c : cases)
      EXPECT_EQ(search(c.field, c.criterion), Where(c.keep)) << c.criterion << ", " << pages;
    EXPECT_EQ(Run({{{"every", "all"}, {"cents", "<>-50..50"}}}),
              Where([](int i) { return i < 5000 || i > 15000; }))
        << pages;
    // A range of 40 terms from every place of several pages.
    for (int from = 3000; from < 3400; from += 7)
      EXPECT_EQ(search("num", std::to_string(from) + ".." + std::to_string(from + 40)),
                Where([from](int i) { return i >= from && i <= from + 40; }))
          << from << ", " << pages;
  };
  every("changed");
  s().FlushStore();
  every("clean, walked the first time");
  every("clean, walked again");
  const int index = s().OpenSubtree(1, K({1}) + fields_["cents"]);
  const PageRef page = s().cache().GetPage(*s().FileOf(index), s().CursorOf(index).page);
  s().CloseSlot(index);
  EXPECT_NE(page.buffer()->column, nullptr) << "the index pages have their columns";
}

TEST_F(LargeSearchTest, GroupScanWalksAcrossPages) {
  const int index = s().OpenSubtree(1, K({1}) + fields_["every"] + KS({"All"}));
  GroupScan scan(s(), index);
  ScanToken t;
  std::vector<std::string> keys;
  while (scan.Next(t)) {
    EXPECT_EQ(t.kind, ScanKind::Entry);
    EXPECT_EQ(t.depth, 0);
    keys.emplace_back(t.key);
  }
  EXPECT_FALSE(scan.Next(t));  // ended stays ended
  EXPECT_EQ(keys, ids_);
  s().CloseSlot(index);
}

}  // namespace
}  // namespace cv::test
