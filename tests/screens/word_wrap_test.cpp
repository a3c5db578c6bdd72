#include "screens/word_wrap.h"

#include <gtest/gtest.h>

#include <map>

#include "database/layout_model.h"
#include "database/record_index.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::G;
using test::K;

// "◄" in test texts is written as '|' and turned into character 17.
std::string M(std::string s) {
  for (char& c : s)
    if (c == '|') c = kParagraphMark;
  return s;
}
std::vector<std::string> ML(std::vector<std::string> v) {
  for (auto& s : v) s = M(s);
  return v;
}

TEST(CutLineTest, Cases) {
  struct Case {
    const char* line;
    size_t width;
    const char* kept;
    const char* rest;
  } cases[] = {
      {"hello world", 20, "hello world", ""},   // shorter than W
      {"hello world", 10, "hello ", "world"},   // after the last blank within W
      {"abcdefghijkl", 5, "abcde", "fghijkl"},  // no blank: after position W
      {"abcd ", 5, "abcd ", ""},                // W characters ending with a blank stay
      {"abcde", 5, "abcde", ""},                // W characters without a blank stay
      {"ab cd", 5, "ab ", "cd"},                // W characters with an inner blank are cut
      {"ab| cd", 20, "ab|", " cd"},             // after the first mark within W
      {"ab|", 20, "ab|", ""},                   // a final mark cuts nothing
      {"abcdef|", 5, "abcde", "f|"},            // a mark beyond W does not count
  };
  for (const Case& c : cases) {
    std::string line = M(c.line), rest;
    const bool cut = CutLine(line, c.width, rest);
    EXPECT_EQ(line, M(c.kept)) << c.line << " / " << c.width;
    EXPECT_EQ(rest, M(c.rest)) << c.line << " / " << c.width;
    EXPECT_EQ(cut, !rest.empty()) << c.line;
  }
}

TEST(PullUpCountTest, Cases) {
  struct Case {
    const char* upper;
    const char* lower;
    size_t width;
    size_t moved;
  } cases[] = {
      {"hello ", "world", 20, 5},      // the whole lower line when shorter than the room
      {"hello ", "big world", 10, 4},  // up to the last blank within the room
      {"hello ", "worlds", 10, 0},     // a word longer than the room stays
      {"hello|", "world", 20, 0},      // a paragraph end takes nothing
      {"abcdefghij", "x", 10, 0},      // a full upper line takes nothing
      {"abc ", "", 10, 0},             // nothing below
      {"abcdef ", "ab|x", 10, 3},      // the mark at the room's last place
  };
  for (const Case& c : cases)
    EXPECT_EQ(PullUpCount(M(c.upper), M(c.lower), c.width), c.moved)
        << c.upper << " / " << c.lower;
}

TEST(PushCarryTest, Cases) {
  struct Case {
    const char* carry;
    const char* line;
    size_t width;
    const char* out;
    const char* carryOut;
  } cases[] = {
      {"ab|", "cd", 10, "ab|", "cd"},                // a carry ending a paragraph takes a line
      {"ab ", "cd", 10, "ab cd", ""},                // the whole line fits
      {"ab ", "cdef ghij", 10, "ab cdef ", "ghij"},  // words up to the last blank in the room
      {"abcde ", "fghijkl", 10, "abcde ", "fghijkl"},  // a long word goes on down
      {"abcdef ", "gh|ij", 10, "abcdef gh|", "ij"},    // the mark at the room's last place
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(PushCarry(M(c.carry), M(c.line), c.width, out), M(c.carryOut)) << c.carry;
    EXPECT_EQ(out, M(c.out)) << c.carry;
  }
}

TEST(RewrapLinesTest, Cases) {
  struct Case {
    std::vector<std::string> stored;
    size_t width;
    std::vector<std::string> produced;
  } cases[] = {
      {{"alpha beta gamma"}, 8, {"alpha ", "beta ", "gamma"}},
      {{"one ", "two|"}, 20, {"one two|"}},
      {{"one|", "two"}, 20, {"one|", "two"}},
      {{"hello ", "world"}, 10, {"hello ", "world"}},  // already in shape
      {{"hello ", "big ", "world|", "x"}, 10, {"hello big ", "world|", "x"}},
      {{"|", "|", "text"}, 10, {"|", "|", "text"}},           // empty paragraphs stay
      {{"a ", "b|c d"}, 10, {"a b|", "c d"}},                 // through B's first mark
      {{"abcdefghijklmno"}, 5, {"abcde", "fghij", "klmno"}},  // no blank at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(RewrapLines(ML(c.stored), c.width), ML(c.produced)) << c.stored.front();
}

TEST(JoinLinesTest, Cases) {
  std::string joined;
  EXPECT_TRUE(JoinLines(ML({"one ", "two|"}), 20, joined));
  EXPECT_EQ(joined, M("one two|"));
  EXPECT_FALSE(JoinLines(ML({"one|", "two"}), 20, joined));     // a paragraph end inside
  EXPECT_FALSE(JoinLines(ML({"hello ", "world"}), 8, joined));  // too long together
  EXPECT_TRUE(JoinLines({}, 8, joined));
  EXPECT_EQ(joined, "");
}

// A record group (5)(1) with one text field (7).
class WrapFieldValueTest : public test::StoreTest {
 protected:
  WrapFieldValueTest() {
    s().StorePutEmpty(1, G({5, 1}));
    rec_ = s().OpenSubtree(1, K({5, 1}));
  }
  ~WrapFieldValueTest() override { s().CloseSlot(rec_); }

  void PutPlain(const std::string& v) { s().StorePut(rec_, field_, M(v)); }
  void PutLines(const std::vector<std::string>& lines) {
    s().StorePutEmpty(rec_, field_ + '\0');
    for (size_t i = 0; i < lines.size(); ++i)
      s().StorePut(rec_, LineKey(field_, static_cast<uint16_t>(i + 1)), M(lines[i]));
  }
  // The stored value: "plain:..." or the lines by number, "" when none.
  std::string Stored() {
    std::string v;
    ValueKind kind;
    if (!s().StoreGet(rec_, field_, v, &kind)) return "";
    if (kind == ValueKind::Entry) return "plain:" + v;
    std::string out;
    for (auto& [n, text] : FieldLines(s(), rec_, field_).ReadAll())
      out += std::to_string(n) + ":" + text + ";";
    return out;
  }

  std::string field_ = K({7});
  int rec_ = -1;
};

TEST_F(WrapFieldValueTest, SingleLineJoinsLinesThatFit) {
  PutLines({"one ", "two|"});
  EXPECT_TRUE(WrapFieldValue(s(), rec_, field_, false, 20));
  EXPECT_EQ(Stored(), M("plain:one two|"));
}

TEST_F(WrapFieldValueTest, SingleLineKeepsLinesWithAnInnerParagraph) {
  PutLines({"one|", "two"});
  EXPECT_FALSE(WrapFieldValue(s(), rec_, field_, false, 20));
  EXPECT_EQ(Stored(), M("1:one|;2:two;"));
}

TEST_F(WrapFieldValueTest, MultiLineSplitsAPlainValue) {
  PutPlain("alpha beta gamma");
  EXPECT_TRUE(WrapFieldValue(s(), rec_, field_, true, 8));
  EXPECT_EQ(Stored(), "1:alpha ;2:beta ;3:gamma;");
}

TEST_F(WrapFieldValueTest, MultiLineDropsAnEmptyPlainEntry) {
  s().StorePutEmpty(rec_, field_);
  WrapFieldValue(s(), rec_, field_, true, 8);
  EXPECT_EQ(Stored(), "");
}

TEST_F(WrapFieldValueTest, ValueInShapeIsNotWritten) {
  PutLines({"hello ", "world"});
  s().FlushStore();
  const std::string before = w_.Disk();
  EXPECT_FALSE(WrapFieldValue(s(), rec_, field_, true, 10));
  s().FlushStore();
  EXPECT_EQ(w_.Disk(), before);
  EXPECT_EQ(Stored(), "1:hello ;2:world;");
}

TEST_F(WrapFieldValueTest, NarrowerItemWritesLinesAndDeletesNone) {
  PutLines({"hello big world"});
  EXPECT_TRUE(WrapFieldValue(s(), rec_, field_, true, 10));
  EXPECT_EQ(Stored(), "1:hello big ;2:world;");
}

TEST_F(WrapFieldValueTest, WiderItemPullsUpAndDeletesSurplusLines) {
  PutLines({"aa ", "bb ", "cc"});
  EXPECT_TRUE(WrapFieldValue(s(), rec_, field_, true, 20));
  EXPECT_EQ(Stored(), "1:aa bb cc;");
}

TEST_F(WrapFieldValueTest, LinesOutOfNumberOrderAreRenumbered) {
  s().StorePutEmpty(rec_, field_ + '\0');
  s().StorePut(rec_, LineKey(field_, 2), M("one|"));
  s().StorePut(rec_, LineKey(field_, 5), "two");
  EXPECT_TRUE(WrapFieldValue(s(), rec_, field_, true, 20));
  EXPECT_EQ(Stored(), M("1:one|;2:two;"));
}

TEST_F(WrapFieldValueTest, FieldLinesDeleteTheGroupWithItsLastLine) {
  FieldLines lines(s(), rec_, field_);
  lines.Write(2, "x");
  EXPECT_TRUE(lines.IsGroup());
  EXPECT_EQ(lines.LastLine(), 2);
  lines.Write(2, "");
  EXPECT_EQ(Stored(), "");
}

TEST_F(WrapFieldValueTest, RewrapRecordWrapsOnlyTextItemsWithoutLinks) {
  // Layout items in their own group: a 3-line text item of width 8 on field 7, a
  // single-line Number item on field 8.
  s().StorePutEmpty(1, G({9, 9}));
  const int items = s().OpenSubtree(1, K({9, 9}));
  LayoutItem text;
  text.type = FieldType::Text;
  text.field = K({7});
  text.width = 8;
  text.height = 3;
  text.attribute = kFieldAttribute;
  for (uint16_t i = 1; i <= 3; ++i) {
    LayoutItem entry = text;
    entry.line = i;
    entry.lineIndex = i;
    s().StorePut(items, ItemKey(i, 1), EncodeLayoutItem(entry));
  }
  LayoutItem number;
  number.type = FieldType::Number;
  number.field = K({8});
  number.line = 5;
  number.width = 3;
  s().StorePut(items, ItemKey(5, 1), EncodeLayoutItem(number));
  PutPlain("alpha beta gamma");
  s().StorePut(rec_, K({8}), "12345");
  RewrapRecord(s(), items, rec_);
  EXPECT_EQ(Stored(), "1:alpha ;2:beta ;3:gamma;");
  std::string n;
  ASSERT_TRUE(s().StoreGet(rec_, K({8}), n));
  EXPECT_EQ(n, "12345");
  s().CloseSlot(items);
}

}  // namespace
}  // namespace cv
