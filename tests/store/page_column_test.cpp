// The column of a leaf page: which groups of the page's bytes are in it and where their
// parts are; that a page gets one only when clean, a leaf and walked again; and that a
// change drops it.
#include "store/page_column.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Tokens of a page and, when the column lists them as a group, the group's entry key.
struct Piece {
  std::string bytes;
  std::string listed;  // empty: not in the column
};

// A leaf page holding the pieces from position `first` on, after the context header
// "C1 09" (the group (9) open); `opens` receives the positions of the listed groups.
std::vector<uint8_t> LeafOf(const std::vector<Piece>& pieces, std::vector<int>& opens) {
  std::string tokens = "\xC1\x09";
  for (const Piece& p : pieces) {
    if (!p.listed.empty()) opens.push_back(static_cast<int>(tokens.size()) + 1);
    tokens += p.bytes;
  }
  std::vector<uint8_t> page(kPageSize, 0);
  SetWord(page.data(), hdr::First, 3);
  SetWord(page.data(), hdr::Used, static_cast<uint16_t>(tokens.size()));
  for (size_t i = 0; i < tokens.size(); ++i)
    page[kHeaderSize + i] = static_cast<uint8_t>(tokens[i]);
  return page;
}

std::string PageBytes(const std::vector<uint8_t>& page, int pos, int len) {
  return std::string(reinterpret_cast<const char*>(page.data()) + kHeaderSize - 1 + pos,
                     static_cast<size_t>(len));
}

TEST(PageColumns, HoldTheGroupsOfOneEntryWhollyOnThePage) {
  using namespace std::string_literals;
  const std::vector<Piece> pieces = {
      {"\xC2"s + "aa" + "\x81x" + "\xC0", "x"},
      // The empty-key entry of a group made as (k)(), then one member with a value.
      {"\xC1"s + "b" + "\x80" + "\x02yz\x01v" + "\xC0", "yz"},
      {"\xC1"s + "c" + "\x81p\x81q" + "\xC0", ""},  // two members
      {"\xC1"s + "d" + "\x45\x01v" + "\xC0", ""},   // a short entry: its key is in the tag
      {"\xC1"s + "e", ""},  // a group holding a group: only the inner one is listed
      {"\xC1"s + "f" + "\x89" + "12345678\x01" + "\xC0", "12345678\x01"},  // a longer key
      {"\xC0"s, ""},
      {"\xC1"s + "g" + "\xC0", ""},   // no member
      {"\x81z"s, ""},                 // an entry among the groups
      {"\xC1"s + "h" + "\x81s", ""},  // goes on on the next page
  };
  std::vector<int> opens;
  const std::vector<uint8_t> page = LeafOf(pieces, opens);
  PageColumn column;
  ASSERT_TRUE(BuildPageColumn(page.data(), column));
  ASSERT_EQ(column.groups.size(), opens.size());
  std::vector<std::string> entries;
  for (const Piece& p : pieces)
    if (!p.listed.empty()) entries.push_back(p.listed);
  for (size_t i = 0; i < opens.size(); ++i) {
    const ColumnGroup& g = column.groups[i];
    EXPECT_EQ(g.open, opens[i]) << i;
    EXPECT_EQ(g.termLen, page[static_cast<size_t>(kHeaderSize - 1 + g.open)] & 0x3F) << i;
    EXPECT_EQ(PageBytes(page, g.entry, g.entryLen), entries[i]) << i;
    EXPECT_EQ(g.packed, PackKey(entries[i])) << i;
    EXPECT_EQ(PageBytes(page, g.next - 1, 1), "\xC0") << "the group's end, " << i;
  }
  EXPECT_EQ(column.groups[2].packed, 0u) << "a key of more than 8 bytes";
  EXPECT_EQ(column.FirstFrom(opens[1]), 1u);
  EXPECT_EQ(column.FirstFrom(opens[1] + 1), 2u);
  EXPECT_EQ(column.FirstFrom(1000), 3u);
}

TEST(PageColumns, PackedKeysOrderAsTheirBytes) {
  using namespace std::string_literals;
  const std::string keys[] = {"\x01"s,
                              "\x01\x00"s,
                              "\x01\x01"s,
                              "\x02"s,
                              "\x7F\xFF"s,
                              "\x80"s,
                              "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE"s};
  for (size_t i = 1; i < std::size(keys); ++i)
    EXPECT_LE(PackKey(keys[i - 1]), PackKey(keys[i])) << i;
  EXPECT_EQ(PackKey("\x12\x34"), 0x1234000000000000u);
}

TEST(PageColumns, ADamagedPageHasNone) {
  std::vector<int> opens;
  const std::vector<uint8_t> page =
      LeafOf({{std::string("\xC1") + "a" + "\x85xy", ""}}, opens);  // a key runs past `used`
  PageColumn column;
  EXPECT_FALSE(BuildPageColumn(page.data(), column));
}

TEST(PageColumns, OnlyACleanLeafWalkedAgainHasOne) {
  StoreWorld w(64);
  w.Create();
  for (int i = 0; i < 300; ++i)
    w.store->StorePutEmpty(1, KS({"term" + std::to_string(1000 + i), "r"}));
  PageRef leaf = w.store->cache().GetPage(*w.store->FileOf(1), 2);
  EXPECT_EQ(ColumnOf(leaf), nullptr) << "a dirty page";
  w.store->FlushStore();
  EXPECT_EQ(ColumnOf(leaf), nullptr) << "walked once";
  const PageColumn* column = ColumnOf(leaf);
  ASSERT_NE(column, nullptr) << "walked again";
  EXPECT_FALSE(column->groups.empty());
  leaf.setWord(hdr::Prev, leaf.word(hdr::Prev));  // written back as it was: still a change
  EXPECT_EQ(leaf.buffer()->column, nullptr);
  EXPECT_EQ(ColumnOf(leaf), nullptr) << "a changed page";
  leaf = PageRef();
  PageRef root = w.store->cache().GetPage(*w.store->FileOf(1), 1);
  EXPECT_EQ(ColumnOf(root), nullptr);
  EXPECT_EQ(ColumnOf(root), nullptr) << "index pages have none";
}

}  // namespace
}  // namespace cv::test
