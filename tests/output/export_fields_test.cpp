// The field list taken from an output layout, the number text of number fields, and the
// values a record gives for the list.
#include "output/export_fields.h"

#include <gtest/gtest.h>

#include "database/field_definitions.h"
#include "output/export_database.h"
#include "output/export_fixture.h"

namespace cv::test {
namespace {

class ExportFieldsTest : public ExportDatabaseTest {};

FieldKey FieldNamed(Store& store, std::string_view name) {
  FieldKey key;
  EXPECT_TRUE(FindFieldByName(store, 1, name, key)) << name;
  return key;
}

TEST_F(ExportFieldsTest, TakesTheFieldItemsOfTheLayoutInItemOrder) {
  auto f = [&](FieldType type, std::string_view name, uint8_t length, uint8_t decimals = 0) {
    ExportField e;
    e.type = type;
    e.field = FieldNamed(s(), name);
    e.length = length;
    e.decimals = decimals;
    e.name = std::string(name.substr(0, 11));
    return e;
  };
  const std::vector<ExportField> expected = {
      f(FieldType::Text, "Last name", 12),
      f(FieldType::Number, "Amount", 8, 2),
      f(FieldType::Text, "Code", 3),  // no decimal setting: exported as text
      f(FieldType::Date, "Since", 10),
      f(FieldType::Text, "Notes", 90),  // 30 x 3, one field
      f(FieldType::Time, "At", 8),
      f(FieldType::Text, "Customer since when", 5),
  };
  EXPECT_EQ(BuildExportFields(s(), 1, Layout(2), nullptr), expected);
}

TEST_F(ExportFieldsTest, LeavesOutSummariesAndNamesWhatCannotBeFound) {
  LayoutModel layout;
  auto item = [&](FieldType type, std::string field, std::string linkPath = "") {
    LayoutItem i;
    i.type = type;
    i.width = 4;
    i.field = std::move(field);
    i.linkPath = std::move(linkPath);
    layout.items.push_back(i);
  };
  item(FieldType::Summary, FieldNamed(s(), "Amount"));
  item(FieldType::CalcSummary, FieldNamed(s(), "Amount"));
  item(FieldType::Text, std::string{'\x01', '\x60'});                           // no definition
  item(FieldType::Text, FieldNamed(s(), "Notes"), std::string("\x01\x01", 2));  // lookup
  LayoutItem second = layout.items.back();
  second.lineIndex = 2;  // a later line of an item is not a field of its own
  layout.items.push_back(second);

  const std::vector<ExportField> fields = BuildExportFields(s(), 1, layout, nullptr);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "???");
  EXPECT_EQ(fields[1].name, "???");
  EXPECT_TRUE(fields[1].isLookup());
}

TEST(ExportNumberText, IsPlainDecimalText) {
  struct Case {
    std::string value;
    uint8_t length;
    uint8_t decimals;
    std::string text;
  };
  const Case cases[] = {
      {"1234.5", 10, 2, "1234.50"},
      {"-20", 10, 2, "-20.00"},  // a minus sign, not parentheses
      {"$1,250.00", 10, 0, "1250"},
      {"2.345", 10, 2, "2.35"},
      {"", 10, 2, ""},
      {"123456.78", 6, 2, "123456"},  // cut after the point
      {"1234567", 4, 0, "????"},      // digits before the point do not fit
      {"7 ", 3, 14, "7"},             // no rounding: as stored, trailing blanks dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ExportField f = Field(FieldType::Number, 1, c.length, "N", c.decimals);
    EXPECT_EQ(ExportNumberText(f, c.value), c.text);
  }
}

// Lookups that answer for one link path: "Town" from the lookup file, a value for each
// record.
class OneLookup : public ExportLookups {
 public:
  bool FieldName(std::string_view linkPath, std::string_view, std::string& name) override {
    name = "Town";
    return linkPath == "L";
  }
  void StartRecord(std::string_view record) override { record_ = record; }
  bool Value(std::string_view linkPath, std::string_view, FieldText& value) override {
    if (linkPath != "L" || record_ == RecordKeyOf(2)) return false;
    value.text = "Oslo";
    return true;
  }
  static std::string RecordKeyOf(int n) { return std::string{'\x01', static_cast<char>(n)}; }

 private:
  std::string record_;
};

TEST_F(ExportFieldsTest, ReadsValuesOfTheRecordAndOfLookups) {
  std::vector<ExportField> fields = {Field(FieldType::Text, 0, 10, "Last name"),
                                     Field(FieldType::Text, 0, 10, "Town"),
                                     Field(FieldType::Number, 0, 8, "Amount", 2)};
  fields[0].field = FieldNamed(s(), "Last name");
  fields[1].linkPath = "L";
  fields[2].field = FieldNamed(s(), "Amount");
  OneLookup lookups;
  ExportValueReader reader(s(), 1, fields, &lookups);
  struct Case {
    int record;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {1, {"Ann", "Oslo", "1234.5"}},
      {2, {"Bob", "", "-20"}},
      {9, {"", "Oslo", ""}},  // no such record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    reader.Read(OneLookup::RecordKeyOf(c.record));
    std::vector<std::string> got;
    for (const FieldText& v : reader.values()) got.push_back(v.text);
    EXPECT_EQ(got, c.values);
  }
}

}  // namespace
}  // namespace cv::test
