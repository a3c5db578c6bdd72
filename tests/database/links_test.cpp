// Links to lookup files: the stored link record and names, and the records a link path leads
// to from a record of the base file, with lookup files that are there, missing, of another
// version, or reached through several links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/link_definitions.h"
#include "database/lookup_files.h"
#include "database/record_index.h"
#include "database/records_fixture.h"
#include "store/page_format.h"

namespace cv::test {
namespace {

TEST(LinkRecords, StoredBytes) {
  const LinkRecord link{"Customer", {{K({1}), K({3})}, {K({2}), KS({"\x80\x81"})}}};
  const std::string bytes = EncodeLinkRecord(link);
  EXPECT_EQ(bytes.size(), 22u + 2 * 14);
  EXPECT_EQ(Hex(bytes.substr(0, 10)), "08 43 75 73 74 6F 6D 65 72 00");
  EXPECT_EQ(Hex(bytes.substr(21)),
            "02 "
            "00 02 01 01 00 00 00 02 01 03 00 00 00 00 "
            "00 02 01 02 00 00 00 03 02 80 81 00 00 00");
  LinkRecord back;
  ASSERT_TRUE(DecodeLinkRecord(bytes, back));
  EXPECT_EQ(back, link);
  // Damaged records read as no link.
  for (const std::string& bad : {bytes.substr(0, 30), std::string(22, '\0'),
                                 bytes.substr(0, 21) + '\x0D' + bytes.substr(22)}) {
    EXPECT_FALSE(DecodeLinkRecord(bad, back)) << Hex(bad);
  }
}

TEST(LinkRecords, NamesAndFiles) {
  EXPECT_EQ(LinkNameOfFile("/data/CUSTOMER.DB"), "Customer");
  EXPECT_EQ(LinkNameOfFile("orders.db"), "Orders");
  EXPECT_EQ(LookupFileOfLink("Customer #2"), "customer.db");
  EXPECT_EQ(LookupFileOfLink("Region"), "region.db");
  std::vector<LinkKey> path;
  EXPECT_TRUE(SplitLinkPath(K({1}) + KS({"\x80\x80"}), path));
  EXPECT_EQ(path, (std::vector<LinkKey>{K({1}), KS({"\x80\x80"})}));
  EXPECT_FALSE(SplitLinkPath(std::string("\x03\x01", 2), path));
  EXPECT_FALSE(SplitLinkPath("", path));
}

// Tells which lookup files failed, and answers from a list of corrected names.
class ScriptedTrouble final : public LookupFileTrouble {
 public:
  bool Retry(std::string& name, FileError error) override {
    asked.push_back(name);
    errors.push_back(error);
    if (answers.empty()) return false;
    name = answers.front();
    answers.erase(answers.begin());
    return true;
  }
  std::vector<std::string> asked;
  std::vector<FileError> errors;
  std::vector<std::string> answers;
};

// The base file /db.db (CustNo, Branch) and a lookup file /customer.db (CustNo, Branch, Name).
class Linking : public DatabaseTest {
 protected:
  Linking() {
    custNo_ = AddField(s(), 1, "CustNo", FieldType::Number);
    branch_ = AddField(s(), 1, "Branch", FieldType::Text);
    MakeLookupFile("/customer.db", {{"7", "North", "Ann"},
                                    {"7", "south", "Bob"},
                                    {"7", "SOUTH", "Cid"},
                                    {"8", "North", "Dan"}});
  }

  void MakeLookupFile(const std::string& path, std::vector<std::vector<std::string>> rows) {
    const int slot = s().AllocSlot();
    ASSERT_TRUE(CreateDatabase(s(), slot, path));
    const FieldKey fields[] = {AddField(s(), slot, "CustNo", FieldType::Number),
                               AddField(s(), slot, "Branch", FieldType::Text),
                               AddField(s(), slot, "Name", FieldType::Text)};
    for (const auto& row : rows) {
      const RecordKey r = CreateRecord(s(), slot);
      for (size_t i = 0; i < row.size(); ++i) PutFieldValue(s(), slot, r, fields[i], row[i]);
      AddRecordToIndexes(s(), slot, r);
    }
    s().CloseSlot(slot);
  }

  RecordKey Base(const std::string& custNo, const std::string& branch) {
    const RecordKey r = CreateRecord(s(), 1);
    PutFieldValue(s(), 1, r, custNo_, custNo);
    PutFieldValue(s(), 1, r, branch_, branch);
    return r;
  }

  // The Name of the lookup record `path` leads to from `r`; "-" when none.
  std::string NameThrough(LookupFiles& links, const RecordKey& r, const std::string& path,
                          bool* several = nullptr) {
    LinkedRecord to;
    if (!links.FollowPath(s(), 1, r, path, to)) return "-";
    if (several) *several = to.several;
    std::string name;
    GetFieldValue(s(), to.db, to.record, K({3}), name);
    return name;
  }

  FieldKey custNo_, branch_;
  ScriptedTrouble trouble_;
};

TEST_F(Linking, AddedLinksAreFoundByNameAndTrigger) {
  const LinkKey a = AddLink(s(), 1, {NewLinkName(s(), 1, "customer.db"), {{custNo_, K({1})}}});
  const LinkKey b = AddLink(s(), 1, {NewLinkName(s(), 1, "CUSTOMER.DB"), {{branch_, K({2})}}});
  LinkRecord second;
  ASSERT_TRUE(ReadLinkRecord(s(), 1, b, second));
  EXPECT_EQ(second.name, "Customer #2");
  EXPECT_EQ(ListLinks(s(), 1), (std::vector<LinkKey>{a, b}));
  EXPECT_EQ(LinksNamed(s(), 1, "CUSTOMER"), std::vector<LinkKey>{a});
  EXPECT_EQ(LinksNamed(s(), 1, "customer #2"), std::vector<LinkKey>{b});
  EXPECT_EQ(Keys(K({10, 1}) + custNo_), std::vector<std::string>{a});
  EXPECT_EQ(Keys(K({10, 1}) + branch_), std::vector<std::string>{b});
}

TEST_F(Linking, APairLinkMatchesRecordsEqualInBothFields) {
  const LinkKey link = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}, {branch_, K({2})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  struct Case {
    const char* custNo;
    const char* branch;
    const char* name;
    bool several;
  } cases[] = {
      {"7", "north", "Ann", false},
      {"7.00", "South", "Bob", true},  // Bob and Cid; the first in record order
      {"8", "South", "-", false},
      {"9", "North", "-", false},
      {"", "North", "-", false},  // an empty trigger matches nothing
  };
  for (const Case& c : cases) {
    bool several = false;
    EXPECT_EQ(NameThrough(links, Base(c.custNo, c.branch), link, &several), c.name)
        << c.custNo << " " << c.branch;
    EXPECT_EQ(several, c.several) << c.custNo << " " << c.branch;
  }
  EXPECT_TRUE(trouble_.asked.empty());
}

TEST_F(Linking, ALookupFileIsOpenedAgainForWritingAndKeptWhileBrowsed) {
  const LinkKey a = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  LinkRecord link;
  ASSERT_TRUE(ReadLinkRecord(s(), 1, a, link));
  const int lookup = links.LookupSlot(1, link);
  ASSERT_GE(lookup, 0);
  // Another reader of the file keeps it from being written: it stays open read only.
  const int reader = s().AllocSlot();
  ASSERT_TRUE(OpenDatabase(s(), reader, "/customer.db", false));
  EXPECT_FALSE(links.OpenForWriting(lookup));
  EXPECT_EQ(s().fileError(), FileError::InUse);
  ASSERT_NE(s().FileOf(lookup), nullptr);
  EXPECT_TRUE(s().FileOf(lookup)->readOnly);
  s().CloseSlot(reader);
  EXPECT_TRUE(links.OpenForWriting(lookup));
  ASSERT_NE(s().FileOf(lookup), nullptr);
  EXPECT_FALSE(s().FileOf(lookup)->readOnly);
  EXPECT_EQ(links.LookupSlot(1, link), lookup);
  EXPECT_EQ(NameThrough(links, Base("8", "North"), a), "Dan");  // the links follow it there
  EXPECT_TRUE(links.OpenForWriting(1));                         // the base file is writable
  // While it is browsed it is not given up; afterwards it is, as any lookup file.
  links.GiveUp(lookup);
  EXPECT_TRUE(s().IsOpen(lookup));
  links.EndBrowsing(lookup);
  links.GiveUp(lookup);
  EXPECT_FALSE(s().IsOpen(lookup));
}

TEST_F(Linking, LookupFilesAreOpenedOnceReadOnlyAndClosedWithTheBase) {
  const LinkKey a = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}}});
  const LinkKey b = AddLink(s(), 1, {"Customer #2", {{branch_, K({2})}}});
  const RecordKey r = Base("8", "south");
  int lookup = -1;
  {
    LookupFiles links(s(), 1, "/", trouble_);
    EXPECT_EQ(NameThrough(links, r, a), "Dan");
    EXPECT_EQ(NameThrough(links, r, b), "Bob");
    LinkRecord link;
    ASSERT_TRUE(ReadLinkRecord(s(), 1, a, link));
    lookup = links.LookupSlot(1, link);
    ASSERT_TRUE(ReadLinkRecord(s(), 1, b, link));
    EXPECT_EQ(links.LookupSlot(1, link), lookup);
    ASSERT_NE(s().FileOf(lookup), nullptr);
    EXPECT_TRUE(s().FileOf(lookup)->readOnly);
    // The registry names the open lookup file and the base file with their slots.
    std::string value;
    ASSERT_TRUE(s().StoreGet(1, K({10, 12}) + KS({"CUSTOMER.DB"}), value));
    EXPECT_EQ(static_cast<int>(value[0]), lookup);
    ASSERT_TRUE(s().StoreGet(1, K({10, 12}) + KS({"DB.DB"}), value));
    EXPECT_EQ(Hex(value), "01 00");
  }
  EXPECT_FALSE(s().IsOpen(lookup));
  EXPECT_TRUE(s().IsOpen(1));
}

TEST_F(Linking, AMissingLookupFileIsAskedAboutOnceAndCanBeCorrected) {
  const LinkKey link = AddLink(s(), 1, {"Region", {{branch_, K({2})}}});
  const RecordKey r = Base("7", "North");
  {
    LookupFiles links(s(), 1, "/", trouble_);
    EXPECT_EQ(NameThrough(links, r, link), "-");
    links.DropResults();
    EXPECT_EQ(NameThrough(links, r, link), "-");
    EXPECT_EQ(trouble_.asked, std::vector<std::string>{"/region.db"});
    EXPECT_EQ(trouble_.errors, std::vector<FileError>{FileError::NotFound});
  }
  // Opened again, the base file asks again; a corrected name is kept for later opens.
  ASSERT_EQ(w_.fs.MakeDir("/lookups"), IoStatus::Ok);
  MakeLookupFile("/lookups/region.db", {{"1", "North", "Far"}});
  trouble_.answers = {"/nowhere/region.db", "/lookups/region.db"};
  {
    LookupFiles links(s(), 1, "/", trouble_);
    EXPECT_EQ(NameThrough(links, r, link), "Far");
  }
  EXPECT_EQ(trouble_.asked.size(), 3u);
  LookupFiles links(s(), 1, "/", trouble_);
  EXPECT_EQ(NameThrough(links, r, link), "Far");
  EXPECT_EQ(trouble_.asked.size(), 3u);
}

TEST_F(Linking, ALookupFileOfAnotherVersionLeavesItsPathsEmpty) {
  MakeLookupFile("/old.db", {{"7", "North", "Old"}});
  {
    const int slot = s().AllocSlot();
    ASSERT_TRUE(s().OpenStoreFile(slot, "/old.db"));
    s().StorePut(slot, K({2, 5}), "3.00");
    s().CloseSlot(slot);
  }
  const LinkKey link = AddLink(s(), 1, {"Old", {{custNo_, K({1})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  const RecordKey r = Base("7", "North");
  EXPECT_EQ(NameThrough(links, r, link), "-");
  EXPECT_EQ(trouble_.errors, std::vector<FileError>{FileError::OldDatabase});
  // The base file goes on working.
  PutFieldValue(s(), 1, r, branch_, "East");
  std::string value;
  EXPECT_TRUE(GetFieldValue(s(), 1, r, branch_, value));
}

TEST_F(Linking, APathFollowsSeveralLinks) {
  // customer.db links on to region.db by its Branch.
  MakeLookupFile("/region.db", {{"0", "North", "Cold"}, {"0", "South", "Warm"}});
  {
    const int slot = s().AllocSlot();
    ASSERT_TRUE(s().OpenStoreFile(slot, "/customer.db"));
    AddLink(s(), slot, {"Region", {{K({2}), K({2})}}});
    s().CloseSlot(slot);
  }
  const LinkKey toCustomer = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  EXPECT_EQ(NameThrough(links, Base("8", ""), toCustomer + K({1})), "Cold");
  EXPECT_EQ(NameThrough(links, Base("9", ""), toCustomer + K({1})), "-");
  EXPECT_EQ(NameThrough(links, Base("8", ""), toCustomer + K({5})), "-");  // no such link
}

TEST_F(Linking, ALinkedFieldIsNamedThroughItsPathAndWhatIsMissingIsTold) {
  // customer.db links on to region.db; a link to a file that is not there.
  MakeLookupFile("/region.db", {{"0", "North", "Cold"}});
  {
    const int slot = s().AllocSlot();
    ASSERT_TRUE(s().OpenStoreFile(slot, "/customer.db"));
    AddLink(s(), slot, {"Region", {{K({2}), K({2})}}});
    s().CloseSlot(slot);
  }
  const LinkKey toCustomer = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}}});
  const LinkKey nowhere = AddLink(s(), 1, {"Nowhere", {{custNo_, K({1})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  struct Case {
    std::string path;
    FieldKey field;
    std::string shown;
  } cases[] = {
      {toCustomer, K({3}), "Customer\xAFName"},
      {toCustomer + K({1}), K({3}), "Customer\xAFRegion\xAFName"},
      {toCustomer, K({9}), "Customer\xAF<a missing field>"},
      {toCustomer + K({1}), K({9}), "Customer\xAFRegion\xAF<a missing field>"},
      {toCustomer + K({5}), K({3}), "Customer\xAF???\xAF???"},  // no such link there
      {K({7}), K({3}), "???\xAF???"},
      {nowhere, K({3}), "Nowhere\xAF???"},  // the file cannot tell what it holds
      {std::string("\x03\x01", 2), K({3}), "???"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinkedFieldName(s(), links, 1, c.path, c.field), c.shown) << Hex(c.path);
}

TEST_F(Linking, MatchingRecordsAreEveryCandidateOfThePathsLastLink) {
  // customer.db links on to region.db by its Branch; a link to a file that is not there.
  MakeLookupFile("/region.db",
                 {{"0", "North", "Cold"}, {"0", "South", "Warm"}, {"1", "north", "Icy"}});
  {
    const int slot = s().AllocSlot();
    ASSERT_TRUE(s().OpenStoreFile(slot, "/customer.db"));
    AddLink(s(), slot, {"Region", {{K({2}), K({2})}}});
    s().CloseSlot(slot);
  }
  const LinkKey pair = AddLink(s(), 1, {"Customer", {{custNo_, K({1})}, {branch_, K({2})}}});
  const LinkKey byNumber = AddLink(s(), 1, {"Customer #2", {{custNo_, K({1})}}});
  const LinkKey missing = AddLink(s(), 1, {"Nowhere", {{custNo_, K({1})}}});
  LookupFiles links(s(), 1, "/", trouble_);
  struct Case {
    const char* custNo;
    const char* branch;
    std::string path;
    bool usable;
    std::vector<std::string> names;  // of the matching records, in record order
  } cases[] = {
      {"7", "South", pair, true, {"Bob", "Cid"}},
      {"7", "north", pair, true, {"Ann"}},
      {"9", "North", pair, true, {}},
      {"", "North", pair, true, {}},  // an empty trigger matches nothing
      {"7", "", byNumber, true, {"Ann", "Bob", "Cid"}},
      // Through the first customer of number 7 (Ann, North) to the regions of her branch.
      {"7", "", byNumber + K({1}), true, {"Cold", "Icy"}},
      {"9", "", byNumber + K({1}), true, {}},
      {"7", "", missing, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.custNo) + " " + c.branch + " " + Hex(c.path));
    int lookupDb = -1;
    std::vector<RecordKey> records;
    EXPECT_EQ(
        links.MatchingRecords(s(), 1, Base(c.custNo, c.branch), c.path, lookupDb, records),
        c.usable);
    std::vector<std::string> names;
    for (const RecordKey& r : records) {
      std::string name;
      GetFieldValue(s(), lookupDb, r, K({3}), name);
      names.push_back(name);
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace cv::test
