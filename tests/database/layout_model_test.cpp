// The layout model: stored items and partitions byte for byte, the model read back from
// stored bytes (items of every kind, multi-line items, partitions), choosing the current
// and output layouts, stepping through layouts and finding the partition of a line.
#include "database/layout_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "database/records_fixture.h"
#include "support/byte_pattern.h"

namespace cv::test {
namespace {

// A one-component key from its bytes.
std::string C_(std::string_view component) { return OneComponentKey(component); }

// The width is taken from the text, so it has to be read before the text is moved away. The other
// members keep their defaults, which the stored bytes below show as line index 1, height 1, format
// ff and flags 00.
LayoutItem TextItem(uint16_t line, uint8_t column, std::string text) {
  LayoutItem item;
  item.line = line;
  item.column = column;
  item.width = static_cast<uint8_t>(text.size());
  item.text = std::move(text);
  return item;
}

// Format, flags, link path and line index stay at their defaults; a test that needs others sets
// them afterwards. Height counts lines, and a height above 1 makes the item multi-line.
LayoutItem FieldItem(uint16_t line, uint8_t column, uint8_t width, FieldType type,
                     FieldKey field, uint16_t height = 1) {
  LayoutItem item;
  item.line = line;
  item.column = column;
  item.width = width;
  item.attribute = kFieldAttribute;
  item.type = type;
  item.height = height;
  item.field = std::move(field);
  return item;
}

class Layouts : public DatabaseTest {
 protected:
  // A missing key is reported with its hex form and gives an empty string, so the test goes on to
  // its comparison.
  std::string Stored(const std::string& key) {
    std::string v;
    EXPECT_TRUE(s().StoreGet(1, key, v)) << Hex(key);
    return v;
  }
};

TEST_F(Layouts, ItemsAreStoredByteForByte) {
  struct Case {
    const char* what;
    LayoutItem item;
    std::vector<std::pair<std::string, std::string>> entries;  // key, value (hex)
  };
  LayoutItem currency = FieldItem(3, 10, 12, FieldType::Number, K({2}));
  currency.format = 0x62;  // right justified, currency shown, two digits
  // The first argument fills the upper half-byte and the second the lower one, so this is stored
  // as 21.
  currency.flags = PackItemFlags(2, 1);
  LayoutItem lookup = FieldItem(4, 1, 8, FieldType::Text, K({7}));
  // With a link path the key string is padded to 10 bytes, so the path's length byte has a fixed
  // place at offset 20. Here 2 key bytes and 8 zeros stand before the 07 of "CUST.DB".
  lookup.linkPath = "CUST.DB";
  // A multi-line item takes one entry per line, at the same column and with the same height. Its
  // key string is the field key followed by a two-byte component with the line index: the second
  // line of field 01 03 holds 01 03 02 00 02, five bytes in all.
  const std::vector<Case> cases = {
      {"text item",
       TextItem(2, 3, "Name:"),
       {{"03 00 02 03", "05 03 00 01 00 01 00 ff 00 05 'Name:'"}}},
      {"field item",
       FieldItem(2, 9, 20, FieldType::Text, K({1})),
       {{"03 00 02 09", "14 0b 01 01 00 01 00 ff 00 02 01 01"}}},
      {"display options and size mode",
       currency,
       {{"03 00 03 0a", "0c 0b 02 01 00 01 00 62 21 02 01 02"}}},
      {"lookup item",
       lookup,
       {{"03 00 04 01",
         "08 0b 01 01 00 01 00 ff 00 02 01 07 00 00 00 00 00 00 00 00 07 'CUST.DB'"}}},
      {"multi-line item",
       FieldItem(10, 5, 30, FieldType::Text, K({3}), 3),
       {{"03 00 0a 05", "1e 0b 01 01 00 03 00 ff 00 05 01 03 02 00 01"},
        {"03 00 0b 05", "1e 0b 01 02 00 03 00 ff 00 05 01 03 02 00 02"},
        {"03 00 0c 05", "1e 0b 01 03 00 03 00 ff 00 05 01 03 02 00 03"}}},
      {"line 300, column 240",
       TextItem(300, 240, "x"),
       {{"03 01 2c f0", "01 03 00 01 00 01 00 ff 00 01 'x'"}}},
  };
  for (const Case& c : cases) {
    // The problem text must be empty before an item is put, so a table row that breaks the storage
    // limits shows up here and not as a difference in bytes.
    ASSERT_EQ(LayoutItemProblem(c.item), "") << c.what;
    PutLayoutItem(s(), 1, 1, c.item);
    // One put may write several entries, so each line of a multi-line item is looked up under its
    // own key.
    for (const auto& [key, value] : c.entries) {
      const std::string stored = Stored(LayoutItemsPath(1) + Bytes(key));
      EXPECT_EQ(Hex(stored), Hex(Bytes(value))) << c.what;
      // The store's length byte counts 10 + text or key string, 21 + link path.
      const size_t expectedLength =
          c.item.isLookup()
              ? 21 + c.item.linkPath.size()
              : 10 + (c.item.isText() ? c.item.text.size() : static_cast<uint8_t>(stored[9]));
      EXPECT_EQ(stored.size(), expectedLength) << c.what;
    }
  }
}

// The key holds the first line, high byte first. In the value the low bits of byte 0 give the kind
// and 0x80 the flag, so a flagged sub-summary is 82. The last line follows with its low byte first
// (256 is 00 01), then a key length, four bytes of room for the sort field and the length of the
// link path. The decoder is run on the same bytes, so both directions are held to one format.
TEST_F(Layouts, PartitionsAreStoredByteForByte) {
  struct Case {
    LayoutPartition partition;
    std::string key, value;
  };
  const Case cases[] = {
      {{1, 5, PartitionKind::Header, false, "", ""}, "02 00 01", "00 05 00 00 00 00 00 00 00"},
      {{6, 6, PartitionKind::Body, true, "", ""}, "02 00 06", "81 06 00 00 00 00 00 00 00"},
      {{7, 256, PartitionKind::SubSummary, true, K({7}), ""},
       "02 00 07",
       "82 00 01 02 01 07 00 00 00"},
      {{300, 301, PartitionKind::SubSummary, false, K({2}), "LINK"},
       "02 01 2c",
       "02 2d 01 02 01 02 00 00 04 'LINK'"},
      {{400, 410, PartitionKind::GrandSummary, false, "", ""},
       "02 01 90",
       "03 9a 01 00 00 00 00 00 00"},
      {{500, 500, PartitionKind::Footer, false, "", ""},
       "02 01 f4",
       "04 f4 01 00 00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(LayoutPartitionProblem(c.partition), "");
    PutLayoutPartition(s(), 1, 1, c.partition);
    EXPECT_EQ(Hex(Stored(LayoutPartitionsPath(1) + Bytes(c.key))), Hex(Bytes(c.value)));
    LayoutPartition back;
    ASSERT_TRUE(DecodeLayoutPartition(Bytes(c.key), Bytes(c.value), back));
    EXPECT_EQ(back, c.partition);
  }
}

// Mixes sound entries with ones that are incomplete or cut short. One bad entry must not stop the
// read: its key goes to badEntries and the entries around it still arrive in the model.
TEST_F(Layouts, TheModelReadsBackFromStoredBytes) {
  // Written as raw bytes, as a file from elsewhere would hold them.
  const std::string items = LayoutItemsPath(1);
  const std::pair<const char*, const char*> raw[] = {
      {"03 00 02 03", "05 03 00 01 00 01 00 ff 00 05 'Name:'"},
      {"03 00 02 09", "14 0b 01 01 00 01 00 ff 05 02 01 01"},
      {"03 00 04 01", "08 0b 01 01 00 01 00 ff 00 02 01 07 00 00 00 00 00 00 00 00 02 'L1'"},
      {"03 00 0a 05", "1e 0b 01 01 00 03 00 ff 00 05 01 03 02 00 01"},
      {"03 00 0a 40", "03 03 00 01 00 01 00 ff 00 03 'abc'"},  // between the lines of 10,5
      {"03 00 0b 05", "1e 0b 01 02 00 03 00 ff 00 05 01 03 02 00 02"},
      {"03 00 0c 05", "1e 0b 01 03 00 03 00 ff 00 05 01 03 02 00 03"},
      {"03 00 14 01", "0a 0b 01 02 00 02 00 ff 00 05 01 04 02 00 02"},  // first line missing
      {"03 00 15 01", "0a 0b 01 01"},                                   // cut short
  };
  for (const auto& [key, value] : raw) s().StorePut(1, items + Bytes(key), Bytes(value));
  // An empty entry under a zero byte is neither a partition nor a bad entry, as the counts below
  // show. Adding '\0' as a character matters, because an empty literal would append nothing.
  s().StorePutEmpty(1, LayoutPartitionsPath(1) + '\0');
  s().StorePut(1, LayoutPartitionsPath(1) + Bytes("02 00 01"),
               Bytes("00 03 00 00 00 00 00 00 00"));
  s().StorePut(1, LayoutPartitionsPath(1) + Bytes("02 00 0a"),
               Bytes("82 0c 00 02 01 03 00 00 00"));
  s().StorePut(1, LayoutPartitionsPath(1) + Bytes("02 00 14"), Bytes("07 20 00"));  // kind 7

  LayoutModel m;
  ASSERT_TRUE(ReadLayout(s(), 1, 1, m));
  // Nine entries give six items: three of them join into one, and the one cut short is left out.
  ASSERT_EQ(m.items.size(), 6u);
  EXPECT_EQ(m.items[0], TextItem(2, 3, "Name:"));
  LayoutItem name = FieldItem(2, 9, 20, FieldType::Text, K({1}));
  // Stored flags of 05 have an empty upper half, so the size mode is the whole value.
  name.flags = 5;
  EXPECT_EQ(m.items[1], name);
  EXPECT_EQ(m.items[1].sizeModeBits(), 5);
  LayoutItem lookup = FieldItem(4, 1, 8, FieldType::Text, K({7}));
  lookup.linkPath = "L1";
  EXPECT_EQ(m.items[2], lookup);
  EXPECT_TRUE(m.items[2].isLookup());
  // The three entries of (10,5) are one item three lines high.
  EXPECT_EQ(m.items[3], FieldItem(10, 5, 30, FieldType::Text, K({3}), 3));
  EXPECT_TRUE(m.items[3].isMultiLine());
  EXPECT_EQ(m.items[4], TextItem(10, 64, "abc"));
  // An entry whose first line is missing stays as it is.
  EXPECT_EQ(m.items[5].line, 20);
  EXPECT_EQ(m.items[5].lineIndex, 2);
  // The line component is taken off the field key here too, although the entry could not be
  // joined: 01 04 02 00 02 gives the field 01 04.
  EXPECT_EQ(m.items[5].field, K({4}));

  ASSERT_EQ(m.partitions.size(), 2u);
  EXPECT_EQ(m.partitions[0], (LayoutPartition{1, 3, PartitionKind::Header, false, "", ""}));
  EXPECT_EQ(m.partitions[1],
            (LayoutPartition{10, 12, PartitionKind::SubSummary, true, K({3}), ""}));
  // Keys of refused items come before those of refused partitions, and they are kept without their
  // path.
  EXPECT_EQ(m.badEntries, (std::vector<std::string>{Bytes("03 00 15 01"), Bytes("02 00 14")}));

  // A layout that does not exist gives false instead of an empty model.
  EXPECT_FALSE(ReadLayout(s(), 1, 2, m));
}

TEST_F(Layouts, WrittenItemsReadBackAsWritten) {
  // The items are listed by line and column, since the model returns them in key order and the
  // comparison below is made position by position. The last one has a two-byte field key, so the
  // line component must also come off a key longer than two bytes.
  const LayoutItem written[] = {
      TextItem(1, 1, "Customer"),
      FieldItem(1, 20, 10, FieldType::Date, K({2})),
      FieldItem(3, 1, 60, FieldType::CalcText, C_("\x80\x81"), 4),
  };
  for (const LayoutItem& item : written) PutLayoutItem(s(), 1, 1, item);
  LayoutModel m;
  ASSERT_TRUE(ReadLayout(s(), 1, 1, m));
  EXPECT_TRUE(m.badEntries.empty());
  EXPECT_EQ(m.items, std::vector<LayoutItem>(std::begin(written), std::end(written)));
}

// Puts one field on the layout twice and another over three lines; both must be listed once, and
// the text item adds nothing.
TEST_F(Layouts, FieldsOfALayout) {
  PutLayoutItem(s(), 1, 1, TextItem(1, 1, "Notes"));
  PutLayoutItem(s(), 1, 1, FieldItem(1, 10, 30, FieldType::Text, C_("\x80\x80"), 3));
  PutLayoutItem(s(), 1, 1, FieldItem(2, 50, 5, FieldType::Number, K({9})));
  PutLayoutItem(s(), 1, 1, FieldItem(5, 1, 5, FieldType::Number, K({9})));
  EXPECT_EQ(FieldsOfLayout(s(), 1, 1), (std::vector<FieldKey>{K({9}), C_("\x80\x80")}));
  EXPECT_TRUE(FieldsOfLayout(s(), 1, 8).empty());
}

// A decoder has to check its lengths before it reads on, because the stored length bytes may
// promise more than the value holds. The line index must lie between 1 and the height, and a field
// item needs a key.
TEST(LayoutDecoding, ValuesThatHoldNoItemAreRefused) {
  const std::string key = Bytes("03 00 01 01");
  LayoutItem item;
  const char* bad[] = {
      "",
      "05 03 00 01 00 01 00 ff 00",                 // no string
      "05 03 00 01 00 01 00 ff 00 06 'Name:'",      // text runs past the end
      "05 03 00 00 00 01 00 ff 00 01 'N'",          // line index 0
      "05 03 00 02 00 01 00 ff 00 01 'N'",          // line index above the height
      "05 03 00 01 00 00 00 ff 00 01 'N'",          // height 0
      "14 0b 01 01 00 01 00 ff 00 00",              // no field key
      "14 0b 01 01 00 01 00 ff 00 04 02 01 07",     // key string runs past the end
      "14 0b 01 01 00 01 00 ff 00 04 01 01 01 02",  // a second one-byte component
      "14 0b 01 01 00 01 00 ff 00 02 01 07 00 00 00 00 00 00 00 00 09 'ab'",  // link path
  };
  for (const char* b : bad) EXPECT_FALSE(DecodeLayoutItem(key, Bytes(b), item)) << b;
  // The value is a good one, but a key component of two bytes belongs to a partition, so the item
  // decoder refuses it.
  EXPECT_FALSE(
      DecodeLayoutItem(Bytes("02 00 01"), Bytes("05 03 00 01 00 01 00 ff 00 01 'N'"), item));
  LayoutPartition p;
  // Two bytes are too few, since the last line already needs bytes 1 and 2. The next values fail
  // for kind 5, which is past the footer's 4, for a key length of 5 in four bytes of room, and for
  // a link path of 3 with one byte left.
  EXPECT_FALSE(DecodeLayoutPartition(Bytes("02 00 01"), Bytes("01 05"), p));
  EXPECT_FALSE(DecodeLayoutPartition(Bytes("02 00 01"), Bytes("05 05 00"), p));
  EXPECT_FALSE(
      DecodeLayoutPartition(Bytes("02 00 01"), Bytes("02 05 00 05 01 07 00 00 00"), p));
  EXPECT_FALSE(
      DecodeLayoutPartition(Bytes("02 00 01"), Bytes("02 05 00 02 01 07 00 00 03 'a'"), p));
  EXPECT_FALSE(DecodeLayoutPartition(Bytes("01 01"), Bytes("00 05 00"), p));
  // A short value (three bytes) is a partition without sort field.
  ASSERT_TRUE(DecodeLayoutPartition(Bytes("02 00 01"), Bytes("01 05 00"), p));
  EXPECT_EQ(p, (LayoutPartition{1, 5, PartitionKind::Body, false, "", ""}));

  // Any bytes at all: an answer, never a crash.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string v(rng() % 40, '\0');
    // About one byte in six is drawn from 0 to 3. Small numbers are plausible line indexes,
    // heights and lengths, so more values get past the first checks than with evenly spread bytes.
    for (char& c : v) c = static_cast<char>(rng() % 6 == 0 ? rng() % 4 : rng());
    DecodeLayoutItem(key, v, item);
    DecodeLayoutPartition(Bytes("02 00 01"), v, p);
  }
}

// LayoutItemProblem() gives an empty text for an item that can be stored, and the table notes that
// as ok. Most limits are tested from both sides: columns 238 to 240 hold "abc", while a start at
// 239 would reach 241.
TEST(LayoutItemProblems, ItemsThatCannotBeStored) {
  // With its length byte this makes a key string of 8 bytes, which fits the 10 bytes of room. The
  // line component of a multi-line item adds 3, and 11 no longer fit.
  const std::string kSeven = "\xFC\x01\x02\x03\x04\x05\x06";  // a 7-byte identifier
  struct Case {
    const char* what;
    LayoutItem item;
    bool ok;
  };
  LayoutItem longLink = FieldItem(1, 1, 5, FieldType::Text, K({1}));
  // A lookup value is 21 bytes plus its path, so this one would come to 252.
  longLink.linkPath = std::string(231, 'x');
  LayoutItem textWithField = TextItem(1, 1, "a");
  textWithField.field = K({1});
  // Height counts towards the line limit: an item of 3 lines from 64999 would end on 65001. More
  // than one line is accepted for text and calculated text but not for a number.
  const Case cases[] = {
      {"text", TextItem(1, 1, "abc"), true},
      {"line 0", TextItem(0, 1, "abc"), false},
      {"line 65000", TextItem(65000, 1, "abc"), true},
      {"line 65001", TextItem(65001, 1, "abc"), false},
      {"column 0", TextItem(1, 0, "abc"), false},
      {"past column 240", TextItem(1, 239, "abc"), false},
      {"up to column 240", TextItem(1, 238, "abc"), true},
      {"empty text", TextItem(1, 1, ""), false},
      {"text longer than 240", TextItem(1, 1, std::string(241, 'x')), false},
      {"text with a field key", textWithField, false},
      {"field", FieldItem(1, 1, 10, FieldType::Number, K({1})), true},
      {"unknown type", FieldItem(1, 1, 10, static_cast<FieldType>(12), K({1})), false},
      {"no field key", FieldItem(1, 1, 10, FieldType::Text, ""), false},
      {"width 0", FieldItem(1, 1, 0, FieldType::Text, K({1})), false},
      {"multi-line text", FieldItem(1, 1, 10, FieldType::Text, K({1}), 5), true},
      {"multi-line calc text", FieldItem(1, 1, 10, FieldType::CalcText, K({1}), 5), true},
      {"multi-line number", FieldItem(1, 1, 10, FieldType::Number, K({1}), 2), false},
      {"multi-line past line 65000", FieldItem(64999, 1, 10, FieldType::Text, K({1}), 3),
       false},
      {"key string of 8 bytes", FieldItem(1, 1, 9, FieldType::Text, C_(kSeven)), true},
      {"key string of 11 bytes with the line",
       FieldItem(1, 1, 9, FieldType::Text, C_(kSeven), 2), false},
      {"link path of 231", longLink, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LayoutItemProblem(c.item).empty(), c.ok) << c.what;

  EXPECT_TRUE(LayoutPartitionProblem({1, 1, PartitionKind::Body, false, "", ""}).empty());
  // The last line may equal the first, as in the check above, but not come before it.
  EXPECT_FALSE(LayoutPartitionProblem({5, 4, PartitionKind::Body, false, "", ""}).empty());
  // A sub-summary needs a sort field, and the next check shows that a body must not have one.
  EXPECT_FALSE(
      LayoutPartitionProblem({1, 2, PartitionKind::SubSummary, false, "", ""}).empty());
  EXPECT_FALSE(LayoutPartitionProblem({1, 2, PartitionKind::Body, false, K({1}), ""}).empty());
  // The four bytes of the component and its length byte make 5, one more than the room for a sort
  // field.
  EXPECT_FALSE(LayoutPartitionProblem(
                   {1, 2, PartitionKind::SubSummary, false, C_("\x80\x80\x01\x02"), ""})
                   .empty());  // a key string of 5 bytes
  EXPECT_TRUE(PartitionsOverlap({1, 5, PartitionKind::Body, false, "", ""},
                                {5, 9, PartitionKind::Footer, false, "", ""}));
  EXPECT_FALSE(PartitionsOverlap({1, 4, PartitionKind::Body, false, "", ""},
                                 {5, 9, PartitionKind::Footer, false, "", ""}));
}

// Layout 1 is there from the fixture, so the ids have gaps at 2 and from 4 to 6, which a step must
// cross.
TEST_F(Layouts, StepsThroughTheLayoutsInIdOrder) {
  CreateLayoutWithId(s(), 1, 3);
  CreateLayoutWithId(s(), 1, 7);
  EXPECT_EQ(ListLayouts(s(), 1), (std::vector<LayoutId>{1, 3, 7}));
  // Stepping works on an open slot of the catalogue, which the test has to close again itself.
  const int catalogue = s().OpenSubtree(1, LayoutCataloguePath());
  struct Case {
    LayoutId from;
    LayoutStep step;
    bool ok;
    LayoutId to;
  };
  // First and Last do not depend on the starting id. Next and Previous do not need it to exist:
  // from 5, which is not in the list, they reach the neighbours 7 and 3. At either end there is no
  // wrapping round, and the step fails.
  const Case cases[] = {
      {0, LayoutStep::First, true, 1},    {0, LayoutStep::Last, true, 7},
      {1, LayoutStep::Next, true, 3},     {3, LayoutStep::Next, true, 7},
      {7, LayoutStep::Next, false, 0},    {7, LayoutStep::Previous, true, 3},
      {3, LayoutStep::Previous, true, 1}, {1, LayoutStep::Previous, false, 0},
      {5, LayoutStep::Next, true, 7},     {5, LayoutStep::Previous, true, 3},  // a gone id
  };
  for (const Case& c : cases) {
    LayoutId got = 0;
    EXPECT_EQ(StepLayout(s(), catalogue, c.from, c.step, got), c.ok)
        << int(c.from) << " step " << int(c.step);
    // The id is compared after a successful step alone; what a failed one leaves in got is left
    // open.
    if (c.ok) {
      EXPECT_EQ(got, c.to) << int(c.from) << " step " << int(c.step);
    }
  }
  s().CloseSlot(catalogue);
}

// Selecting reads the stored choice, falls back to the first layout if that choice cannot be used,
// writes the result back and positions the slots. The test goes through these cases in turn, so
// each step builds on the state left by the one before.
TEST_F(Layouts, CurrentLayoutIsOpenedOnItsSlots) {
  CreateLayoutWithId(s(), 1, 2);
  PutLayoutItem(s(), 1, 2, TextItem(1, 1, "Second"));
  PutLayoutChoice(s(), 1, 1, 2);
  // Creating a layout leaves its partitions entry out; the selection below has to add it, or there
  // would be nothing for slot 14 to open.
  EXPECT_FALSE(s().StoreHas(1, LayoutPartitionsPath(2)));

  EXPECT_EQ(SelectCurrentLayout(s(), 1), 2);
  EXPECT_EQ(StoredLayoutChoice(s(), 1, 1), 2);
  // Slot 12 walks the items, slot 13 is a second cursor on them, slot 14 the partitions,
  // created empty.
  std::string key, value;
  ASSERT_TRUE(s().StoreNext(slots::CurrentItems, key, value));
  EXPECT_EQ(key, ItemKey(1, 1));
  // Getting the same first item again shows that this slot has a position of its own and was not
  // moved by the read before.
  ASSERT_TRUE(s().StoreNext(slots::CurrentItemsCursor, key, value));
  EXPECT_EQ(key, ItemKey(1, 1));
  EXPECT_FALSE(s().StoreNext(slots::CurrentPartitions, key, value));
  EXPECT_TRUE(s().StoreHas(1, LayoutPartitionsPath(2)));

  // A current layout that is gone gives the first one, written back.
  s().StoreDelete(1, LayoutPath(2));
  EXPECT_EQ(SelectCurrentLayout(s(), 1), 1);
  std::string stored;
  // Reads the raw entry to show that the replacement was stored, not just returned.
  ASSERT_TRUE(s().StoreGet(1, K({2, 1}), stored));
  EXPECT_EQ(stored, K({1}));
  EXPECT_FALSE(s().StoreNext(slots::CurrentItems, key, value));  // layout 1 has no items

  // A damaged choice (not one byte) is replaced as well.
  s().StorePut(1, K({2, 1}), "\x02\x80\x80");
  EXPECT_EQ(SelectCurrentLayout(s(), 1), 1);
  EXPECT_EQ(StoredLayoutChoice(s(), 1, 1), 1);
}

// The output choice is kept apart from the current one: the last argument of StoredLayoutChoice()
// is 2 here and 1 for the current layout.
TEST_F(Layouts, OutputLayoutIsStoredAndOpened) {
  CreateLayoutWithId(s(), 1, 4);
  PutLayoutItem(s(), 1, 4, TextItem(2, 2, "Out"));
  EXPECT_EQ(SelectOutputLayout(s(), 1, 4), 4);
  EXPECT_EQ(StoredLayoutChoice(s(), 1, 2), 4);
  std::string key, value;
  ASSERT_TRUE(s().StoreNext(slots::OutputItems, key, value));
  EXPECT_EQ(key, ItemKey(2, 2));
  // The missing id 9 must not be stored; the choice is set to the layout that was really opened.
  EXPECT_EQ(SelectOutputLayout(s(), 1, 9), 1);  // gone: the first
  EXPECT_EQ(StoredLayoutChoice(s(), 1, 2), 1);
}

// Without a layout there is nothing to fall back to, so the selection throws, and the event
// counter shows that the error was also reported once.
TEST_F(Layouts, NoLayoutAtAllIsAnErrorInTheFile) {
  s().StoreDelete(1, LayoutPath(1));
  EXPECT_THROW(SelectCurrentLayout(s(), 1), StoreFault);
  EXPECT_EQ(w_.events.errorsInFile, 1);
}

TEST_F(Layouts, PartitionOfLine) {
  PutLayoutPartition(s(), 1, 1, {1, 3, PartitionKind::Header, false, "", ""});
  PutLayoutPartition(s(), 1, 1, {5, 9, PartitionKind::Body, false, "", ""});
  PutLayoutPartition(s(), 1, 1, {20, 20, PartitionKind::Footer, false, "", ""});
  const int slot = s().OpenSubtree(1, LayoutPartitionsPath(1));
  struct Case {
    uint16_t line;
    int first;  // 0: no partition
  };
  // Tests both ends, the lines just outside them, and lines far beyond the last partition.
  const Case cases[] = {{1, 1},  {3, 1},  {4, 0},   {5, 5},  {7, 5},    {9, 5},
                        {10, 0}, {19, 0}, {20, 20}, {21, 0}, {65000, 0}};
  for (const Case& c : cases) {
    LayoutPartition p;
    const bool found = PartitionOfLine(s(), slot, c.line, p);
    EXPECT_EQ(found, c.first != 0) << c.line;
    if (found) {
      EXPECT_EQ(p.firstLine, c.first) << c.line;
    }
  }
  s().CloseSlot(slot);
}

// A new id is one above the highest in use and does not fill gaps: after 1, 2 and 9 comes 10,
// although 3 to 8 are free.
TEST_F(Layouts, NewLayoutsTakeTheNextId) {
  EXPECT_EQ(CreateLayout(s(), 1), 2);
  // The items entry exists from the start, even though the new layout has no items yet.
  EXPECT_TRUE(s().StoreHas(1, LayoutItemsPath(2)));
  CreateLayoutWithId(s(), 1, 9);
  EXPECT_EQ(CreateLayout(s(), 1), 10);
  EXPECT_EQ(ListLayouts(s(), 1), (std::vector<LayoutId>{1, 2, 9, 10}));
  EXPECT_EQ(LayoutIdValue(9), K({9}));
}

}  // namespace
}  // namespace cv::test
