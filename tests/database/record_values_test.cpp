// Reading chosen fields of a record in one pass: entries, parts groups and their part
// starts, a field asked for twice, and records that hold nothing or do not exist.
#include "database/record_values.h"

#include <gtest/gtest.h>

#include "database/records_fixture.h"

namespace cv::test {
namespace {

// Checks a reader that fetches one record at a time and a scan that walks records in key order,
// both giving one text per requested field in the order asked. The tests write fields to the store
// first, then reuse one reader or scan across records, so text left over from an earlier record
// would show.
class RecordValuesTest : public DatabaseTest {};

const std::string kA = KS({"\x01"}), kB = KS({"\x02"}), kC = KS({"\x03"});

TEST_F(RecordValuesTest, ReadsEntriesAndPartsOfOneRecord) {
  const RecordKey first = CreateRecord(s(), 1);
  PutFieldValue(s(), 1, first, kA, "alpha");
  PutFieldParts(s(), 1, first, kB, {"one ", "two", "three"});
  const RecordKey second = CreateRecord(s(), 1);
  PutFieldValue(s(), 1, second, kB, "next");
  const RecordKey empty = CreateRecord(s(), 1);

  // kB is asked for at positions 0 and 3 and ahead of kA, so results must follow the request, not
  // key order.
  RecordValueReader reader(s(), 1, {kB, kA, kC, kB});
  ASSERT_TRUE(reader.Read(first));
  const auto& v = reader.values();
  EXPECT_EQ(v[0].text, "one twothree");
  // Starts are offsets into the joined text: "one " takes 4 bytes, "two" 3 more, giving 0, 4 and
  // 7.
  EXPECT_EQ(v[0].partStarts, (std::vector<size_t>{0, 4, 7}));
  EXPECT_EQ(v[0].part(1), "two");
  EXPECT_EQ(v[1].text, "alpha");
  // A plain entry counts as one part although its partStarts is empty.
  EXPECT_EQ(v[1].partCount(), 1u);
  EXPECT_EQ(v[1].part(0), "alpha");
  EXPECT_EQ(v[2].text, "");
  EXPECT_EQ(v[3], v[0]);

  ASSERT_TRUE(reader.Read(second));  // the parts of the record before are gone
  EXPECT_EQ(reader.values()[0].text, "next");
  EXPECT_TRUE(reader.values()[0].partStarts.empty());
  EXPECT_EQ(reader.values()[1].text, "");

  ASSERT_TRUE(reader.Read(empty));
  for (const FieldText& t : reader.values()) EXPECT_EQ(t.text, "");
  // A missing record returns false, while an existing one without fields returns true; both leave
  // every text empty.
  EXPECT_FALSE(reader.Read(KS({"\x50"})));
  for (const FieldText& t : reader.values()) EXPECT_EQ(t.text, "");
}

TEST_F(RecordValuesTest, ScansTheRecordsInKeyOrderFromAnyRecord) {
  for (const char* name : {"ann", "bob", "cy"}) {
    const RecordKey r = CreateRecord(s(), 1);
    PutFieldValue(s(), 1, r, kA, name);
  }
  // New records get the keys 1, 2, 3 in creation order, so these parts belong to "bob".
  PutFieldParts(s(), 1, KS({"\x02"}), kB, {"x", "y"});
  struct Case {
    // The start is inclusive: key 2 yields "bob" and then "cy".
    std::string from;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {"ann", "bob", "cy"}},
      {KS({"\x02"}), {"bob", "cy"}},
      {KS({"\x03"}), {"cy"}},
      {KS({"\x09"}), {}},  // after the last record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.from));
    RecordScan scan(s(), 1, {kA, kB}, c.from);
    std::vector<std::string> names;
    RecordKey record;
    while (scan.Next(record)) {
      names.push_back(scan.values()[0].text);
      EXPECT_EQ(scan.values()[1].text, record == KS({"\x02"}) ? "xy" : "") << Hex(record);
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace cv::test
