// The sort order (14): entries byte for byte, values that do not decode, and the edits
// of the Sort screen (add with its refusals, remove, move, change direction, clear).
#include "database/sort_fields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/field_definitions.h"
#include "database/records_fixture.h"

namespace cv::test {
namespace {

constexpr auto Up = SortDirection::Ascending;
constexpr auto Down = SortDirection::Descending;

// An entry is the direction, the type, the length of the field key, the key padded with zeros to
// four bytes, one byte for the length of the link path, then the path. K({5}) is the two bytes 01
// 05, so two zeros pad it and the last 00 is the empty path; the three-byte key of `linked` takes
// one zero before the path length 02.
TEST(SortEntries, ByteForByte) {
  const SortEntry plain{Down, FieldType::Number, K({5}), ""};
  EXPECT_EQ(Hex(EncodeSortEntry(plain)), "02 02 02 01 05 00 00 00");
  const SortEntry linked{Up, FieldType::Text, std::string("\x02\x80\x81", 3), "ab"};
  EXPECT_EQ(Hex(EncodeSortEntry(linked)), "01 01 03 02 80 81 00 02 61 62");
  for (const SortEntry& e : {plain, linked}) {
    SortEntry back;
    ASSERT_TRUE(DecodeSortEntry(EncodeSortEntry(e), back));
    EXPECT_EQ(back, e);
  }
}

TEST(SortEntries, BytesThatAreNoEntry) {
  // The lengths are given because a literal holding zero bytes would otherwise end at the first of
  // them and fail for another reason than the one named. The last literal is split so that its
  // \x03 does not take "ab" as further hex digits.
  const std::string cases[] = {
      "",
      std::string("\x01\x01\x02\x01\x05\x00\x00", 7),          // no link path length
      std::string("\x03\x01\x02\x01\x05\x00\x00\x00", 8),      // direction 3
      std::string("\x01\x01\x05\x01\x05\x00\x00\x00\x00", 9),  // key string of 5
      std::string("\x01\x01\x00\x00\x00\x00\x00\x00", 8),      // no field at all
      std::string("\x01\x01\x02\x01\x05\x00\x00\x03"
                  "ab",
                  10),  // link path past the end
  };
  for (const std::string& bytes : cases) {
    SortEntry e;
    EXPECT_FALSE(DecodeSortEntry(bytes, e)) << Hex(bytes);
  }
}

class SortOrderEdits : public DatabaseTest {
 protected:
  SortOrderEdits() {
    for (const char* name : {"A", "B", "C", "D"})
      fields_.push_back(AddField(s(), 1, name, FieldType::Text));
  }
  SortEntry Entry(int i, SortDirection d = Up, std::string link = "") {
    return {d, FieldType::Text, fields_[static_cast<size_t>(i)], std::move(link)};
  }
  // Needs an empty order, since a field already in it is refused. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void AddAll() {
    for (int i = 0; i < 4; ++i) ASSERT_EQ(AddSortEntry(s(), 1, Entry(i)), SortAddResult::Added);
  }
  // The fields of the order as their indexes, "0123".
  std::string Order() {
    std::string out;
    // Direction and link are not compared, so a linked entry shows the same digit as the plain
    // one. Entries that do not decode are not shown.
    for (const SortEntry& e : ReadSortOrder(s(), 1))
      for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == e.field) out += static_cast<char>('0' + i);
    return out;
  }
  std::vector<FieldKey> fields_;
};

TEST_F(SortOrderEdits, AddStoresAtTheEndAndRefusesWhatCannotSort) {
  AddAll();
  EXPECT_EQ(Order(), "0123");
  EXPECT_EQ(Keys(SortOrderPath()), (std::vector<std::string>{K({1}), K({2}), K({3}), K({4})}));
  // The direction does not make an entry different: field and link alone decide.
  EXPECT_EQ(AddSortEntry(s(), 1, Entry(2, Down)), SortAddResult::AlreadyThere);
  // The same field through a link is another field.
  EXPECT_EQ(AddSortEntry(s(), 1, Entry(2, Up, "link")), SortAddResult::Added);
  EXPECT_EQ(SortPositionOf(s(), 1, fields_[2], "link"), 5);
  EXPECT_EQ(SortPositionOf(s(), 1, fields_[2], ""), 3);
  // Positions count from 1, which leaves 0 to mean that the field is not in the order.
  EXPECT_EQ(SortPositionOf(s(), 1, K({99}), ""), 0);
  // The link "x" makes this entry new, so the refusal can only come from its type.
  SortEntry summary = Entry(3, Up, "x");
  summary.type = FieldType::Summary;
  EXPECT_EQ(AddSortEntry(s(), 1, summary), SortAddResult::SummaryField);
  EXPECT_EQ(ReadSortOrder(s(), 1).size(), 5u);
}

TEST_F(SortOrderEdits, RemoveMoveAndDirection) {
  struct Case {
    const char* what;
    // True when the edit answered as expected; the cases that must be refused negate the result.
    std::function<bool(Store&)> edit;
    std::string order;
  };
  // A move takes the entry out first, and the target is its position in the finished order: 1 to 3
  // turns "0123" into "123", then "1203".
  const Case cases[] = {
      {"remove 2 of 4", [](Store& s) { return RemoveSortEntry(s, 1, 2); }, "023"},
      {"move 4 to 1", [](Store& s) { return MoveSortEntry(s, 1, 4, 1); }, "3012"},
      {"move 1 to 3", [](Store& s) { return MoveSortEntry(s, 1, 1, 3); }, "1203"},
      {"move 2 to 2", [](Store& s) { return MoveSortEntry(s, 1, 2, 2); }, "0123"},
      {"remove 5", [](Store& s) { return !RemoveSortEntry(s, 1, 5); }, "0123"},
      {"move 0 to 1", [](Store& s) { return !MoveSortEntry(s, 1, 0, 1); }, "0123"},
      {"clear",
       [](Store& s) {
         ClearSortOrder(s, 1);
         return true;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearSortOrder(s(), 1);
    AddAll();
    EXPECT_TRUE(c.edit(s()));
    EXPECT_EQ(Order(), c.order);
    // Positions stay 1..n without gaps.
    std::vector<std::string> positions;
    // After removing 2 of 4 the keys are 1, 2, 3, not 1, 3, 4.
    for (size_t i = 1; i <= c.order.size(); ++i) positions.push_back(K({static_cast<int>(i)}));
    EXPECT_EQ(Keys(SortOrderPath()), positions);
  }
  ClearSortOrder(s(), 1);
  AddAll();
  ASSERT_TRUE(ToggleSortDirection(s(), 1, 3));
  // Position 3 is index 2 of the vector.
  EXPECT_EQ(ReadSortOrder(s(), 1)[2].direction, Down);
  ASSERT_TRUE(ToggleSortDirection(s(), 1, 3));
  EXPECT_EQ(ReadSortOrder(s(), 1)[2].direction, Up);
  EXPECT_FALSE(ToggleSortDirection(s(), 1, 9));
}

TEST_F(SortOrderEdits, EditsKeepAnEntryThatDoesNotDecode) {
  AddAll();
  s().StorePut(1, SortOrderPath() + K({2}), "junk");
  EXPECT_EQ(Order(), "023");  // left out of what the sort reads
  // The junk still holds position 2, so stored positions and indexes into ReadSortOrder differ
  // here. The move carries the stored bytes as they are, giving A, C, D, junk.
  ASSERT_TRUE(MoveSortEntry(s(), 1, 2, 4));
  EXPECT_EQ(SortOrderValues(s(), 1)[3], "junk");
  // There is an entry at 4, but no direction can be read from it to turn round.
  EXPECT_FALSE(ToggleSortDirection(s(), 1, 4));
}

}  // namespace
}  // namespace cv::test
