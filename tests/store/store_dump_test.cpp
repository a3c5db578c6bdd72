/*
 * Tests the text form of a store's key tree, both as library calls and through the built programs.
 * Text goes through ParseDump and page images through DumpStoreTree, and both drive a DumpWriter,
 * so one printed form is the yardstick for either path. The error tests expect a message that
 * names the line, or the page and position, at fault. The last part runs corvanta-dump and
 * corvanta-make as processes in a temporary directory, so those programs must be built first. The
 * tests share constants but no changing state.
 */
#include "store/store_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "store/page_format.h"
#include "support/e2e_process.h"
#include "support/page_images.h"

namespace cv {
namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;

// Parses the text and prints it again through the writer. When parsing fails, whatever was already
// written is dropped and the fixed text "<error>" comes back, so a test cannot mistake partial
// output for a result; the message is handed over only if the caller passed a place for it.
std::string Reprinted(const std::string& text, std::string* error = nullptr) {
  std::istringstream in(text);
  std::ostringstream out;
  DumpWriter writer(out);
  std::string err;
  if (!ParseDump(in, writer, err)) {
    if (error) *error = err;
    return "<error>";
  }
  return out.str();
}

TEST(DumpFormat, ComponentsAndValues) {
  struct Case {
    std::string bytes;
    const char* component;
    const char* value;
  };
  // Components and values follow different rules: the single byte A is the number (65) in a key
  // but the text "A" as a value, and a control byte inside text turns a component into hex while a
  // value keeps its quotes and uses \x11. Strings with zero bytes need their explicit length,
  // since construction from a plain literal stops at the first zero.
  const Case cases[] = {
      {"", "()", "\"\""},
      {"\x05", "(5)", "05"},
      {"\xFE", "(254)", "FE"},
      {"A", "(65)", "\"A\""},
      {"ab", "(\"ab\")", "\"ab\""},
      {"a\"b\\", "(\"a\\\"b\\\\\")", "\"a\\\"b\\\\\""},
      {"\x80\x80", "(80 80)", "80 80"},
      {std::string("\xC0\x40\x00", 3), "(C0 40 00)", "C0 40 00"},
      {std::string("\x00\x05\x00\x00\x00", 5), "(00 05 00 00 00)", "00 05 00 00 00"},
      {"Line\x11two", "(4C 69 6E 65 11 74 77 6F)", "\"Line\\x11two\""},
      {"M\x81ller", "(4D 81 6C 6C 65 72)", "\"M\\x81ller\""},
      {"2.00 ", "(\"2.00 \")", "\"2.00 \""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatComponent(c.bytes), c.component);
    EXPECT_EQ(FormatValue(c.bytes), c.value);
  }
  // Components are joined with nothing between them, and an empty one still prints its brackets.
  EXPECT_EQ(FormatPath({"\x05", "\x80\x81", ""}), "(5)(80 81)()");
}

// Every form the writer produces parses back to the same text.
TEST(DumpFormat, TextRoundTrips) {
  // A key ending in () without a value opens a group, while the same key with a value is an entry
  // whose last component is empty. So (5)() followed by (5)() = "" is not a duplicate.
  const std::string text =
      "() = \"HBAM1205DEC84\"\n"
      "(0) = 80 81\n"
      "(1)()\n"
      "(2)()\n"
      "(2)(1) = 01 01\n"
      "(2)(5) = \"2.00 \"\n"
      "(2)(10)()\n"
      "(2)(10)(\"2.00 \") = \"\"\n"
      "(5)()\n"
      "(5)() = \"\"\n"
      "(5)(80 80)()\n"
      "(5)(80 80)(1) = \"Smith \\\"Jr\\\"\"\n"
      "(5)(80 80)(2) = \"Line\\x11two\"\n"
      "(5)(80 81)()\n"
      "(5)(C0 40 00)()\n"
      "(5)(C0 40 00)(0) = FF\n"
      "(\"ab\")()\n"
      "(\"ab\")(255) = \"\"\n"
      "(254)()\n";
  EXPECT_EQ(Reprinted(text), text);
}

TEST(DumpFormat, ParserAcceptsOtherSpellingsAndWriterNormalises) {
  const std::string text =
      "# a comment\r\n"
      "() = \"HBAM1205DEC84\"\r\n"
      "\n"
      "(\"a\")()\n"
      "(97)(005) = \"\\x41\\x42\"\n"
      "(97)(7) = 4c 6f\n";
  // Keys are compared by their bytes, not their spelling: ("a") opens the group that (97) then
  // uses, and 005 is 5. The hex value 4c 6f comes back as "Lo" because the writer prefers text,
  // and the comment, the blank line and the carriage returns are gone.
  EXPECT_EQ(Reprinted(text),
            "() = \"HBAM1205DEC84\"\n"
            "(97)()\n"
            "(97)(5) = \"AB\"\n"
            "(97)(7) = \"Lo\"\n");
}

TEST(DumpFormat, BadLinesAreReportedWithTheirPlace) {
  const struct {
    std::string line;
    const char* expected;
  } cases[] = {
      {"(5", "line 2: column 2: the component has no closing \")\""},
      {"(5) = ", "line 2: column 7: expected two hex digits"},
      {"(5) =x", "line 2: expected \" = \" or the end of the line after the key"},
      {"(256) = 01", "line 2: column 2: a one-byte component is at most 255"},
      {"(7F) = 01", "expected a number 0..255, text or hex"},
      {"(5 ) = 01", "expected two hex digits"},
      {"(41) = 0102", "hex bytes must be separated by one blank"},
      {"(\"\") = 01", "an empty component is written ()"},
      {"(5)(6) = 01", "line 2: the group (5)() is not open here"},
      {"(5)", "line 2: a line without \" = \" names a group and ends in \"()\""},
      {"()(5) = 01", "line 2: only the last component of a key may be empty"},
      {"(5) = \"abc", "the text has no closing quote"},
      {"(5) = \"a\\q\"", "unknown escape \\q"},
      {"(5) = \"a\\x4\"", "\\x needs two hex digits"},
      {"(5) = \"\xC3\xA9\"", "outside printable ASCII"},
      {"(5) = \"a\" x", "unexpected text after the value"},
      {"(\"" + std::string(64, 'k') + "\") = 01", "a component is at most 63 bytes"},
      {"(5) = \"" + std::string(256, 'v') + "\"", "a value is at most 255 bytes"},
      {"x = 1", "line 2: a line starts with a key component \"(\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Reprinted("() = \"HBAM1205DEC84\"\n" + c.line + "\n", &error), "<error>")
        << c.line;
    EXPECT_THAT(error, HasSubstr(c.expected)) << c.line;
  }
}

// Hand-made pages: page shapes the store would not make still dump the same tree.
using test::ImageOfPages;
using test::PageShape;

// The length 2 keeps the leading zero byte. The whole entry takes 2 + 13 = 15 bytes, which the
// positions expected below depend on.
const std::string kStamp = std::string("\x00\x0D", 2) + "HBAM1205DEC84";
const std::string kRoot = std::string("\x00\x02\x02\x00\xC0", 5);

// The counterpart of Reprinted for page images: partial output is dropped on failure in the same
// way.
std::string Dumped(const PageImage& image, std::string* error = nullptr) {
  std::ostringstream out;
  DumpWriter writer(out);
  std::string err;
  if (!DumpStoreTree(image, writer, err)) {
    if (error) *error = err;
    return "<error>";
  }
  return out.str();
}

TEST(DumpStore, WalksTheLeafChainAndSkipsContextHeaders) {
  // The group (5)'s opening is on page 2, its entries on pages 3 and 4; page 4 starts
  // inside (5)(6). Only the leaf chain is read, so the root needs no separators here.
  const auto image =
      ImageOfPages({{1, 0, 4, 1, kRoot},
                    {0, 0, 3, 1, kStamp + "\xC1\x05"},
                    {0, 2, 4, 3, "\xC1\x05\x80\xC1\x06\x41\x01x"},
                    {0, 3, 0, 5, "\xC1\x05\xC1\x06\x02\x80\x80\x00\xC0\xC0\xC0"s}});
  // Positions count from 1. Page 3 has first 3, so its two leading bytes only repeat the open
  // group (5); page 4 has first 5 and repeats (5) and (6) in four bytes. Each group must therefore
  // be printed once. The three closing bytes end (6), (5) and the top level.
  EXPECT_EQ(Dumped(image),
            "() = \"HBAM1205DEC84\"\n"
            "(5)()\n"
            "(5)() = \"\"\n"
            "(5)(6)()\n"
            "(5)(6)(1) = \"x\"\n"
            "(5)(6)(80 80) = \"\"\n");
}

TEST(DumpStore, DamageIsReportedWithItsPlace) {
  // A shape gives level, previous page, next page, first position and token bytes; a sixth number
  // sets the used count. On page 1 the third number is the page count instead. With the 15-byte
  // stamp and a one-byte group end, 16 bytes are used: the next token is at position 17, and first
  // may be 1 to 17.
  const struct {
    std::vector<PageShape> pages;
    const char* expected;
  } cases[] = {
      {{{1, 0, 2, 1, kRoot}, {0, 0, 7, 1, kStamp}},
       "page 2: next leaf page 7 is beyond the end of the file (2 pages)"},
      {{{1, 0, 3, 1, kRoot}, {0, 0, 3, 1, kStamp}, {0, 2, 2, 1, "\x41\x01x"}},
       "page 3: the leaf chain comes back to page 2"},
      {{{1, 0, 2, 1, kRoot}, {0, 0, 0, 1, kStamp + "\xC1\x05"}},
       "page 2: the leaf chain ends without its final group end (1 group(s) open)"},
      {{{1, 0, 2, 1, kRoot}, {0, 0, 0, 1, kStamp + "\xC0\x41\x01x"}},
       "page 2 position 17: a token follows the final group end"},
      {{{1, 0, 2, 1, kRoot}, {0, 0, 0, 1, kStamp, 9}},
       "page 2 position 1: the token runs past the used bytes (9)"},
      {{{1, 0, 2, 1, kRoot}, {1, 0, 0, 1, kStamp + "\xC0"}},
       "page 2: a page of the leaf chain has level 1"},
      {{{1, 0, 2, 1, kRoot}, {0, 0, 0, 1, kStamp + "\xC0", 503}},
       "page 2: used 503 is more than 502"},
      {{{1, 0, 2, 1, kRoot}, {0, 0, 0, 0, kStamp + "\xC0"}},
       "page 2: first 0 lies outside 1..17"},
      {{{1, 0, 2, 1, kRoot}}, "the file holds 1 page(s); a store file has at least 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Dumped(ImageOfPages(c.pages), &error), "<error>") << c.expected;
    // Compared whole, unlike the parser's messages, so a change of wording in the reader must be
    // made here too.
    EXPECT_EQ(error, c.expected);
  }
}

}  // namespace
}  // namespace cv

// ---- the programs ----

namespace cv::test {
namespace {

// --check reads a database's data too once its structure is sound: an index entry taken
// out of a dump and built back is found.
TEST(DumpTools, CheckFindsDamageInTheData) {
  TempDir dir;
  ASSERT_EQ(MakeDatabase(dir, "[fields]\nName text\n[records]\nName\nAnn\nBob\n").status, 0);
  const std::string dump = BuiltProgram("corvanta-dump");
  ProcessResult r = RunProcess(dump, {"app.db"}, dir.path());
  ASSERT_EQ(r.status, 0);
  // The line names field (1), the term "Bob" and record (2), the same three that the report must
  // name.
  const std::string posting = "(1)(1)(\"Bob\")(2) = \"\"\n";
  const size_t at = r.out.find(posting);
  // Without this stop, a missing line would leave the cut below working on a meaningless offset.
  ASSERT_NE(at, std::string::npos) << r.out;
  dir.WriteFile("cut.dump", r.out.substr(0, at) + r.out.substr(at + posting.size()));
  // Building from the shortened dump gives a file with sound pages, so only the check of the data
  // can notice the loss.
  r = RunProcess(BuiltProgram("corvanta-make"), {"--from-dump", "cut.dump", "cut.db"},
                 dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProcess(dump, {"--check", "cut.db"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "cut.db: data: record (2): the term (\"Bob\") of field (1) is not in its index\n");
}

// Exit status 0 means success, 1 means the content is damaged or refused, and 2 means a file could
// not be read as a store or the arguments were wrong. Problems found by --check go to standard
// output, while a dump that fails reports on standard error.
TEST(DumpTools, RoundTripCheckAndExitStatuses) {
  TempDir dir;
  const std::string text =
      "() = \"HBAM1205DEC84\"\n(2)()\n(2)(5) = \"2.00 \"\n(5)()\n(5)() = \"\"\n"
      "(5)(1)()\n(5)(1)(1) = \"Smith\"\n";
  dir.WriteFile("a.dump", text);
  const std::string make = BuiltProgram("corvanta-make");
  const std::string dump = BuiltProgram("corvanta-dump");

  ProcessResult r = RunProcess(make, {"--from-dump", "a.dump", "a.db"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunProcess(dump, {"a.db"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Equality holds because the text is already in key order and in the writer's own spelling.
  EXPECT_EQ(r.out, text);
  r = RunProcess(dump, {"--check", "a.db"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");

  // Damage: the leaf page's used word beyond the token area.
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("a.db", bytes));
  // Page 2 starts at byte 512 and its used word lies 8 bytes in, low byte first: F8 01 is 504, two
  // more than the 502 allowed.
  bytes[512 + 8] = '\xF8';
  bytes[512 + 9] = '\x01';
  dir.WriteFile("bad.db", bytes);
  r = RunProcess(dump, {"--check", "bad.db"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("bad.db: page 2: used 504 is more than 502\n"));
  r = RunProcess(dump, {"bad.db"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "corvanta-dump: bad.db: page 2: used 504 is more than 502\n");
  // A page past the page count: the key tree reads, but the file is damaged all the same.
  ASSERT_TRUE(dir.ReadFile("a.db", bytes));
  // A whole page is added so that the length stays a multiple of 512; otherwise the file would be
  // refused for its size, with status 2.
  dir.WriteFile("long.db", bytes + std::string(512, '\0'));
  r = RunProcess(dump, {"--definition", "long.db"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("long.db: the file is damaged (--check finds 1 problem)\n"));

  // Unreadable files and bad input.
  r = RunProcess(dump, {"--check", "none.db"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "corvanta-dump: none.db: no such file\n");
  dir.WriteFile("short.db", std::string(100, 'x'));
  r = RunProcess(dump, {"short.db"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("is not a whole number of 512-byte pages"));
  r = RunProcess(dump, {}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("usage: corvanta-dump"));

  dir.WriteFile("b.dump", "() = \"HBAM1205DEC84\"\n(6) = \"x\"\n(5) = \"y\"\n");
  r = RunProcess(make, {"--from-dump", "b.dump", "b.db"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "corvanta-make: b.dump: line 3: key (5) does not come after (6) at the top level\n");
  EXPECT_FALSE(dir.ReadFile("b.db", bytes));  // no half-built file is left
  // The input is the same bad dump, yet the status is 2 and not 1: the missing output name is
  // noticed before the dump's content counts.
  r = RunProcess(make, {"--from-dump", "b.dump"}, dir.path());
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace cv::test
