// The sort keys, byte for byte: the terms joined by the byte 1, the folding of text, the
// cut to 60, the empty key, the complement of a descending field and the FE prefix; and
// the orders the keys give.
#include "database/sort_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

TEST(SortKeys, ByteForByte) {
  constexpr auto Up = SortDirection::Ascending;
  constexpr auto Down = SortDirection::Descending;
  struct Case {
    FieldType type;
    std::string value;
    SortDirection direction;
    std::string key;
  };
  const Case cases[] = {
      {FieldType::Text, "smith", Up, "Smith\x01"},
      {FieldType::Text, "new  york, NY", Up, "New\x01York\x01Ny\x01"},
      {FieldType::Text, "M\x81ller", Up, "Muller\x01"},  // the word term drops the umlaut
      {FieldType::Text, "\x91sop", Up, "Aesop\x01"},     // the term's first letter Æ folds
      {FieldType::CalcText, "\xE1x", Up,
       "Ss"
       "x\x01"},  // so does a text result's
      {FieldType::Text, "", Up, "\x01"},
      {FieldType::Text, "--", Up, "\x01"},          // no term at all
      {FieldType::Text, "", Down, "\xFE\xFE\xFF"},  // complement, FF, the FE prefix
      {FieldType::Text, "ab", Down, "\xBE\x9D\xFE\xFF"},
      {FieldType::Number, "10", Up, "\x82\x21\x01"},
      {FieldType::Number, "-1", Up, "\x7E\xDF\x01"},
      {FieldType::Number, "10", Down, "\x7D\xDE\xFE\xFF"},
      {FieldType::Date, "12/25/88", Up, "\x13\xB1\x99\x01"},
      {FieldType::Date, "x", Up, std::string("\x00\x00\x00\x01", 4)},
      {FieldType::Date, "x", Down, "\xFE\xFF\xFF\xFF\xFE\xFF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(SortKeyOf(c.type, c.value, c.direction)), Hex(c.key)) << c.value;
}

TEST(SortKeys, AreCutTo60Bytes) {
  // Terms are joined while the key is shorter than 60; the last one may reach past it.
  const std::string words = "alpha bravo charlie delta echo foxtrot golf hotel india juliet";
  const std::string key = SortKeyOf(FieldType::Text, words, SortDirection::Ascending);
  EXPECT_EQ(key, std::string("Alpha\x01"
                             "Bravo\x01"
                             "Charlie\x01"
                             "Delta\x01"
                             "Echo\x01"
                             "Foxtrot\x01"
                             "Golf\x01"
                             "Hotel\x01"
                             "India\x01"
                             "Juli"));
  EXPECT_EQ(SortKeyOf(FieldType::Text, words, SortDirection::Descending).size(), 61u);
}

TEST(SortKeys, OrderTheValues) {
  // Each list is in the order its keys must give (unsigned bytes, the shorter first).
  struct Case {
    FieldType type;
    SortDirection direction;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {FieldType::Number, SortDirection::Descending, {"10", "9", "0.5", "-1", ""}},
      {FieldType::Number,
       SortDirection::Ascending,
       {"", "-10", "-1", "0", "9", "10", "$1,250"}},
      {FieldType::Text,
       SortDirection::Ascending,
       {"", "Jones", "jones smith", "Muller", "Smith"}},
      {FieldType::Text,
       SortDirection::Descending,
       {"Smith", "Muller", "jones smith", "Jones", ""}},
      {FieldType::Date, SortDirection::Ascending, {"", "1/1/88", "12/31/88", "1/1/89"}},
      {FieldType::Time, SortDirection::Descending, {"11:00 pm", "1:00 pm", "9:00 am", ""}},
  };
  for (const Case& c : cases)
    for (size_t i = 1; i < c.values.size(); ++i)
      EXPECT_LT(SortKeyOf(c.type, c.values[i - 1], c.direction),
                SortKeyOf(c.type, c.values[i], c.direction))
          << c.values[i - 1] << " / " << c.values[i];
  // Letters differing only in case or accents sort together.
  EXPECT_EQ(SortKeyOf(FieldType::Text, "SMITH", SortDirection::Ascending),
            SortKeyOf(FieldType::Text, "smith", SortDirection::Ascending));
  EXPECT_EQ(SortKeyOf(FieldType::Text, "\x99sterberg", SortDirection::Ascending),
            SortKeyOf(FieldType::Text, "Osterberg", SortDirection::Ascending));
}

}  // namespace
}  // namespace cv::test
