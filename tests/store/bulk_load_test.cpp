/*
 * Dump text is parsed into a BulkLoader, which hands pages to a sink, either an image in memory or
 * a file. The resulting image goes through CheckStoreImage for its structure and through DumpText,
 * which has to give back the input text exactly. Input must keep the loader's order: the stamp
 * first, keys ascending within a group, each group closed, then Finish. The file sink has a test
 * of its own that counts its writes. The last tests put a loaded image into a StoreWorld and let
 * the store read and change it, with a TreeModel holding the expected contents.
 */
#include "store/bulk_load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "store/page_format.h"
#include "store/store_check.h"
#include "support/page_images.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::DumpText;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::string_literals;

// The empty key () at the top level. The loader refuses a tree that begins with anything else, so
// the dumps written by hand here start with this line.
const std::string kStampLine = "() = \"HBAM1205DEC84\"\n";

// Loads dump text into an image; "" on success, else the error.
std::string Load(const std::string& text, PageImage& image, BulkLoadOptions options = {}) {
  ImagePageSink sink(image);
  BulkLoader loader(sink, options);
  std::istringstream in(text);
  std::string error;
  // A failed parse leaves its message in error, a failed Finish leaves it in the loader. Finish
  // runs only once the whole text has been parsed.
  if (!ParseDump(in, loader, error)) return error;
  if (!loader.Finish()) return loader.error();
  return "";
}

// Random trees as dump text: nested groups, long and odd components (00, FF FF ...),
// empty-key entries after openings, empty groups, empty and long values.
class TreeGen {
 public:
  // width is the largest number of keys in a group, empty key aside, and depth the number of group
  // levels below the top. A seed repeats its tree only with the same standard library, because
  // uniform_int_distribution may map the same random numbers differently elsewhere.
  TreeGen(uint32_t seed, int width, int depth) : rng_(seed), width_(width), depth_(depth) {}

  // The stamp is written here because Group leaves out the empty key at depth 0.
  std::string Text() {
    std::ostringstream out;
    DumpWriter w(out);
    w.PutEntry("", "HBAM1205DEC84");
    Group(w, 0);
    return out.str();
  }

 private:
  // Both bounds are included. Each call moves rng_ on, so adding or reordering calls changes the
  // trees that existing seeds give.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // Of 20 kinds, three are fixed odd keys, ten give one byte, five give 2 to 4 bytes and two give
  // 5 to 63, the longest key the loader takes. The s suffix matters for 00: a plain literal would
  // end at the zero byte and give an empty key. The result is never empty.
  std::string Component() {
    const int kind = Pick(0, 19);
    if (kind == 0) return "\x00"s;
    if (kind == 1) return "\xFF\xFF"s;
    if (kind == 2) return "\xFF\xFF\xFF"s;
    const int len = kind < 13 ? 1 : kind < 18 ? Pick(2, 4) : Pick(5, 63);
    std::string c;
    for (int i = 0; i < len; ++i) c += static_cast<char>(Pick(0, 255));
    return c;
  }

  // Two values in ten are empty, six have 1 to 20 bytes and two have 21 to 255, the longest the
  // loader takes. About half use printable characters alone, the others any bytes.
  std::string Value() {
    const int kind = Pick(0, 9);
    const int len = kind < 2 ? 0 : kind < 8 ? Pick(1, 20) : Pick(21, 255);
    std::string v;
    const bool text = Pick(0, 1);
    for (int i = 0; i < len; ++i)
      v += static_cast<char>(text ? Pick(0x20, 0x7E) : Pick(0, 255));
    return v;
  }

  // Fills a group that the caller has opened and will close. The empty key must come first, since
  // it sorts before every other key. A third of the groups below the top get one, mostly with an
  // empty value.
  void Group(TreeSink& w, int depth) {
    if (depth > 0 && Pick(0, 2) == 0) w.PutEntry("", Pick(0, 3) ? "" : Value());
    // The set drops duplicates and gives the keys back in ascending order. std::string compares
    // its characters as unsigned bytes, so FF sorts after 7F, which is the order the loader
    // demands.
    std::set<std::string> keys;
    // Zero is possible and gives an empty group. The loop counts distinct keys, so a repeated
    // component is simply drawn again; even 300 can be reached, because longer components add to
    // the 256 single bytes.
    const int n = Pick(0, width_);
    while (static_cast<int>(keys.size()) < n) keys.insert(Component());
    for (const auto& k : keys) {
      // One key in four opens a group until depth_ is reached; there only entries are written,
      // which ends the recursion.
      if (depth < depth_ && Pick(0, 3) == 0) {
        w.OpenGroup(k);
        Group(w, depth + 1);
        w.CloseGroup();
      } else {
        w.PutEntry(k, Value());
      }
    }
  }

  std::mt19937 rng_;
  int width_;
  int depth_;
};

// Pages of the leaf chain whose last own token opens a group (its entries go on later).
int PagesEndingInAnOpening(const PageImage& image) {
  int count = 0;
  // The leaf chain starts at page 2 and ends at a page whose Next is 0.
  for (uint32_t n = 2; n != 0; n = GetWord(image.page(n), hdr::Next)) {
    const uint8_t* p = image.page(n);
    Token t, last;
    // Used is the offset of the last byte in use, not the one after it, hence the <= here.
    for (int pos = GetWord(p, hdr::First); pos <= GetWord(p, hdr::Used); pos = t.end) {
      // A token that cannot be decoded gives -1, which also fails a caller that expects a count
      // above 0.
      if (!DecodeToken(p, pos, GetWord(p, hdr::Used), t)) return -1;
      last = t;
    }
    count += last.kind == TokenKind::GroupOpen;
  }
  return count;
}

TEST(BulkLoad, StampAloneGivesTheNewFile) {
  PageImage image;
  ASSERT_EQ(Load(kStampLine, image), "");
  ASSERT_EQ(image.pageCount(), 2u);
  // Whole pages are compared, so stray bytes left behind the tokens would fail the test too.
  std::vector<uint8_t> expected(2 * kPageSize, 0);
  const std::string page1 = "\x01\x00\x00\x00\x02\x00\x01\x00\x05\x00\x00\x02\x02\x00\xC0"s;
  const std::string page2 =
      "\x00\x00\x00\x00\x00\x00\x01\x00\x10\x00\x00\x0D"s + "HBAM1205DEC84" + "\xC0";
  std::copy(page1.begin(), page1.end(), expected.begin());
  // Pages are numbered from 1, so page n starts at (n - 1) * kPageSize.
  std::copy(page2.begin(), page2.end(), expected.begin() + kPageSize);
  EXPECT_EQ(image.bytes, expected);
}

// seed, width and depth go to TreeGen, the two fills to BulkLoadOptions. Shapes() fills the
// members by position, so their order matters.
struct Shape {
  uint32_t seed;
  int width;
  int depth;
  int leafFill;
  int indexFill;
};

class BulkLoadShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(BulkLoadShapes, PassTheCheckerAndDumpBackTheSameText) {
  const Shape s = GetParam();
  const std::string text = TreeGen(s.seed, s.width, s.depth).Text();
  PageImage image;
  ASSERT_EQ(Load(text, image, {s.leafFill, s.indexFill}), "");
  // The checker looks at the structure and the dump at the contents; a sound image that had lost
  // an entry would pass the first and fail the second.
  EXPECT_THAT(CheckStoreImage(image), IsEmpty());
  EXPECT_EQ(DumpText(image), text);
}

// Tree sizes and nesting crossed with page fills from one token per page to full pages.
std::vector<Shape> Shapes() {
  // Pairs of width and depth. {0, 0} leaves the stamp alone, {300, 1} makes wide groups and {3, 9}
  // deep ones.
  const int trees[][2] = {{0, 0}, {5, 1}, {12, 3}, {40, 2}, {6, 6}, {300, 1}, {3, 9}};
  // Pairs of leaf fill and index fill.
  const int fills[][2] = {{502, 502}, {1, 502}, {1, 1}, {251, 100}, {60, 30}, {502, 1}};
  std::vector<Shape> shapes;
  // The seed goes up with each shape, so the 7 * 6 * 3 = 126 shapes use seeds 1 to 126. A row
  // added in the middle gives new trees to the shapes after it.
  uint32_t seed = 1;
  for (const auto& t : trees)
    for (const auto& f : fills)
      for (int again = 0; again < 3; ++again)
        shapes.push_back({seed++, t[0], t[1], f[0], f[1]});
  return shapes;
}

INSTANTIATE_TEST_SUITE_P(Trees, BulkLoadShapes, ::testing::ValuesIn(Shapes()));

TEST(BulkLoad, GroupOpeningsEndPagesWhenPagesHoldOneToken) {
  const std::string text =
      kStampLine + "(5)()\n(5)(1) = \"a\"\n(5)(2)()\n(5)(2)(7) = \"b\"\n(6) = \"c\"\n";
  PageImage image;
  ASSERT_EQ(Load(text, image, {1, 502}), "");
  // Makes sure the case really occurs; without this the checks below could pass on an image where
  // no page ends in an opening.
  EXPECT_GT(PagesEndingInAnOpening(image), 0);
  EXPECT_THAT(CheckStoreImage(image), IsEmpty());
  EXPECT_EQ(DumpText(image), text);
}

// Keys that would give a page a separator equal to or below the one before it stay on the
// page of their predecessor: the empty key, a leading (00), the end of a group whose last
// key begins with FF FF.
TEST(BulkLoad, TokensWithoutAnOrderedSeparatorNeverStartAPage) {
  const std::string text =
      kStampLine +
      "(5)()\n(5)() = \"\"\n(5)(0) = \"zero\"\n(5)(1) = \"one\"\n"
      "(6)()\n(6)(FF FF 01) = \"last\"\n"
      "(7)()\n(7)(0)()\n(7)(0)(0) = \"deep\"\n"
      "(8)()\n(8)() = \"\"\n(8)(0)()\n(8)(0)(0)()\n(8)(0)(0)(1) = \"deeper\"\n";
  PageImage image;
  ASSERT_EQ(Load(text, image, {1, 1}), "");
  EXPECT_THAT(CheckStoreImage(image), IsEmpty());
  EXPECT_EQ(DumpText(image), text);
  // Starts at page 3 because page 2 begins with the stamp, an empty-key entry that has no page
  // before it.
  for (uint32_t n = 3; n != 0; n = GetWord(image.page(n), hdr::Next)) {
    const uint8_t* p = image.page(n);
    Token t;
    ASSERT_TRUE(DecodeToken(p, GetWord(p, hdr::First), GetWord(p, hdr::Used), t));
    // A group end has no key of its own. The empty string put in its place cannot trip the checks
    // below, which look at entries only.
    const std::string key = t.kind == TokenKind::GroupEnd ? "" : t.Key(p);
    EXPECT_FALSE(t.isEntry() && key.empty()) << "page " << n;
    EXPECT_FALSE(t.isEntry() && key == "\x00"s) << "page " << n;
  }
}

// An opening with its empty-key entry and a leading (00), all with long values, fills more
// than a page: it is spread over pages where the separators still ascend.
TEST(BulkLoad, GluedTokensTooLargeForOnePageAreSpread) {
  // The values of the empty key and of (0) alone make 2 * 255 = 510 bytes. The 60-byte group keys
  // add to that and stay within the limit of 63.
  const std::string v(255, 'v');
  std::string text = kStampLine + "(\"" + std::string(60, 'g') + "\")()\n";
  const std::string g = "(\"" + std::string(60, 'g') + "\")";
  text += g + "(\"" + std::string(60, 'h') + "\")()\n";
  const std::string h = g + "(\"" + std::string(60, 'h') + "\")";
  text +=
      h + "() = \"" + v + "\"\n" + h + "(0) = \"" + v + "\"\n" + h + "(1) = \"" + v + "\"\n";
  for (int fill : {502, 1}) {
    PageImage image;
    ASSERT_EQ(Load(text, image, {fill, 502}), "");
    EXPECT_THAT(CheckStoreImage(image), IsEmpty());
    EXPECT_EQ(DumpText(image), text);
  }
}

TEST(BulkLoad, LargeTreesGetSeveralIndexLevels) {
  std::ostringstream text;
  text << kStampLine << "(5)()\n";
  for (int r = 0; r < 4000; ++r) {
    // The id is the record number with its high byte first, so ids ascend with r as the loader
    // requires: r = 0 gives 80 00 and r = 3999 gives 8F 9F.
    const std::string id = FormatComponent(std::string{char(0x80 | (r >> 8)), char(r & 0xFF)});
    text << "(5)" << id << "()\n";
    for (int f = 1; f <= 5; ++f)
      text << "(5)" << id << "(" << f << ") = \"value " << r * f << "\"\n";
  }
  for (int indexFill : {502, 40}) {
    PageImage image;
    ASSERT_EQ(Load(text.str(), image, {502, indexFill}), "");
    // A lower index fill puts fewer separators on a page, so the same tree needs more levels.
    EXPECT_GE(GetWord(image.page(1), hdr::Level), indexFill == 502 ? 2 : 4);
    // In page 1 the Next field holds the number of pages in the file, not a link to another page.
    EXPECT_EQ(GetWord(image.page(1), hdr::Next), image.pageCount());
    EXPECT_THAT(CheckStoreImage(image), IsEmpty());
    EXPECT_EQ(DumpText(image), text.str());
  }
}

TEST(BulkLoad, DeepestNesting) {
  std::string text = kStampLine;
  std::string path;
  // Each round opens a group inside the previous one. Its (0) entry comes before the next opening,
  // whose key is at least 2, so the keys stay in order. The text has no closing lines: the parser
  // has to close all 127 groups before Finish, which refuses open ones.
  for (int d = 1; d <= 127; ++d) {
    path += "(" + std::to_string(d) + ")";
    text += path + "()\n" + path + "(0) = \"" + std::string(100, 'x') + "\"\n";
  }
  PageImage image;
  ASSERT_EQ(Load(text, image), "");
  EXPECT_THAT(CheckStoreImage(image), IsEmpty());
  EXPECT_EQ(DumpText(image), text);
  // (1) comes after (0) in the deepest group, so the order is right and only the 128th level is at
  // fault.
  EXPECT_THAT(Load(text + path + "(1)()\n", image),
              HasSubstr("more than 127 groups would be open"));
}

TEST(BulkLoad, BadInputStopsTheLoad) {
  const std::string kLong(64, 'k');
  // Each feed chains its calls with &&, so it stops at the first one refused. The result does not
  // tell which call that was; the expected message does.
  const struct {
    std::function<bool(BulkLoader&)> feed;
    const char* expected;
  } cases[] = {
      {[](BulkLoader& l) { return l.PutEntry("\x05", "x"); },
       "the tree must begin with the version stamp"},
      {[](BulkLoader& l) { return l.OpenGroup("\x05"); },
       "the tree must begin with the version stamp"},
      {[](BulkLoader& l) { return l.PutEntry("", "XBAM"); },
       "the tree must begin with the version stamp"},
      {[](BulkLoader& l) { return l.PutEntry("", "HBAM2205DEC84"); },
       "the tree must begin with the version stamp"},
      {[](BulkLoader& l) { return l.Finish(); }, "the tree must begin with the version stamp"},
      {[](BulkLoader& l) {
         return l.PutEntry("", "HBAM1") && l.PutEntry("\x06", "") && l.PutEntry("\x05", "");
       },
       "key (5) does not come after (6) at the top level"},
      {[](BulkLoader& l) {
         // An entry and a group cannot share a key: the second (1) counts as out of order although
         // its kind differs.
         return l.PutEntry("", "HBAM1") && l.OpenGroup("\x05") && l.PutEntry("\x01", "") &&
                l.OpenGroup("\x01");
       },
       "key (1) does not come after (1) in the group (5)"},
      {[&](BulkLoader& l) { return l.PutEntry("", "HBAM1") && l.PutEntry(kLong, "v"); },
       "an entry key is at most 63 bytes"},
      {[&](BulkLoader& l) { return l.PutEntry("", "HBAM1") && l.OpenGroup(kLong); },
       "a group key is 1..63 bytes"},
      {[](BulkLoader& l) {
         return l.PutEntry("", "HBAM1") && l.PutEntry("\x05", std::string(256, 'v'));
       },
       "a value is at most 255 bytes"},
      {[](BulkLoader& l) { return l.PutEntry("", "HBAM1") && l.CloseGroup(); },
       "a group end with no open group"},
      {[](BulkLoader& l) {
         return l.PutEntry("", "HBAM1") && l.OpenGroup("\x05") && l.Finish();
       },
       "1 group(s) are still open"},
      {[](BulkLoader& l) {
         // Each key is within the limit of 63 bytes, but ten of them nested make 630 bytes. ok
         // stops the loop at the first refusal, so the case holds whether an opening, the entry or
         // Finish reports it.
         bool ok = l.PutEntry("", "HBAM1");
         for (int i = 0; ok && i < 10; ++i)
           ok = l.OpenGroup(std::string(63, static_cast<char>('a' + i)));
         return ok && l.PutEntry("\x01", "x") && l.Finish();
       },
       "do not fit in one page"},
  };
  for (const auto& c : cases) {
    // A new loader for each case, so that no error or open group carries over.
    PageImage image;
    ImagePageSink sink(image);
    BulkLoader loader(sink);
    EXPECT_FALSE(c.feed(loader)) << c.expected;
    EXPECT_THAT(loader.error(), HasSubstr(c.expected));
  }
}

TEST(BulkLoad, TooManyPagesIsAnError) {
  std::ostringstream text;
  text << kStampLine << "(5)()\n";
  // With a leaf fill of 1 the 66000 entries need about a page each, more than 65535 even before
  // index pages. The three-byte ids ascend from C0 00 00 to C1 01 CF.
  for (int r = 0; r < 66000; ++r)
    text << "(5)"
         << FormatComponent(
                std::string{char(0xC0 | (r >> 16)), char((r >> 8) & 0xFF), char(r & 0xFF)})
         << " = \"v\"\n";
  PageImage image;
  EXPECT_THAT(Load(text.str(), image, {1, 502}),
              HasSubstr("the tree needs more than 65535 pages"));
}

TEST(BulkLoad, WritesThroughTheFileSystem) {
  const std::string text = TreeGen(77, 30, 3).Text();
  PageImage inMemory;
  ASSERT_EQ(Load(text, inMemory), "");

  MemoryFileSystem fs;
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(fs.Open("/t.db", OpenMode::Create, file), IoStatus::Ok);
  FilePageSink sink(*file);
  BulkLoader loader(sink);
  std::istringstream in(text);
  std::string error;
  ASSERT_TRUE(ParseDump(in, loader, error)) << error;
  // Flush is not called here, so Finish has to bring the pages the sink still holds into the file
  // before it is read back.
  ASSERT_TRUE(loader.Finish()) << loader.error();
  PageImage read;
  ASSERT_TRUE(LoadPageImage(*file, read, error)) << error;
  EXPECT_EQ(read.bytes, inMemory.bytes);
}

// The file sink holds runs of consecutive pages and writes each run at once: whatever the
// order the pages come in, the file gets each page at its place, and a failed write names
// the pages it held.
TEST(FilePageSink, WritesEveryPageAtItsPlaceInRuns) {
  const uint32_t batch = FilePageSink::kBatchPages;
  struct Case {
    const char* name;
    std::vector<uint32_t> order;
    int writes;
  };
  std::vector<uint32_t> longRun;
  // Pages 2 to 2 * batch + 10 are 2 * batch + 9 pages: two full batches and a rest of 9. Page 1
  // does not follow on from them and takes a fourth write.
  for (uint32_t n = 2; n <= 2 * batch + 10; ++n) longRun.push_back(n);
  longRun.push_back(1);
  // The last number is the count of file writes. In 3, 4, 9, 5, 1 only 3 and 4 are consecutive, so
  // the runs are 3 to 4, 9, 5 and 1.
  const Case cases[] = {
      {"one page", {1}, 1},
      {"a run", {1, 2, 3, 4}, 1},
      {"page 1 last", {2, 3, 4, 1}, 2},
      {"gaps and a step back", {3, 4, 9, 5, 1}, 4},
      {"runs longer than a write", longRun, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem memory;
    FaultFileSystem faulty(memory);
    std::unique_ptr<FileHandle> file;
    ASSERT_EQ(faulty.Open("/t.db", OpenMode::Create, file), IoStatus::Ok);
    FilePageSink sink(*file);
    std::string error;
    std::array<uint8_t, kBlockSize> page{};
    for (uint32_t n : c.order) {
      // Each page is filled with the low byte of its number, so a page written at the wrong place
      // shows up when it is read back.
      page.fill(static_cast<uint8_t>(n));
      ASSERT_TRUE(sink.WritePage(n, page.data(), error)) << error;
    }
    ASSERT_TRUE(sink.Flush(error)) << error;
    EXPECT_EQ(faulty.writes(), static_cast<uint64_t>(c.writes));
    PageImage read;
    ASSERT_TRUE(LoadPageImage(*file, read, error)) << error;
    // Only the pages handed over are compared; the gaps, such as pages 6 to 8, have no expected
    // contents.
    for (uint32_t n : c.order) EXPECT_EQ(read.page(n)[0], static_cast<uint8_t>(n)) << n;
  }

  // The pages held, the write of the last one (or the flush) failing.
  const std::pair<std::vector<uint32_t>, std::string> failures[] = {
      {{1, 2, 3, 7}, "cannot write pages 1 to 3: the disk is full"},
      {{7}, "cannot write page 7: the disk is full"},
  };
  // In the first case page 7 does not continue the run, so handing it over makes the sink write
  // pages 1 to 3, and that fails. In the second, page 7 is merely held and the failure comes from
  // Flush.
  for (const auto& [pages, message] : failures) {
    SCOPED_TRACE(message);
    MemoryFileSystem memory;
    FaultFileSystem faulty(memory);
    std::unique_ptr<FileHandle> file;
    ASSERT_EQ(faulty.Open("/t.db", OpenMode::Create, file), IoStatus::Ok);
    FilePageSink sink(*file);
    faulty.FailWrite(1, FaultFileSystem::kForever, IoStatus::NoSpace);
    std::string error;
    const std::array<uint8_t, kBlockSize> page{};
    bool written = true;
    // Nothing more is called after a failure, so error keeps the message of the first one.
    for (uint32_t n : pages) written = written && sink.WritePage(n, page.data(), error);
    EXPECT_FALSE(written && sink.Flush(error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace cv

// ---- the store reads what the loader writes ----

namespace cv::test {
namespace {

// Entries of a tree by full StoreKey (components as length + bytes), and the children of
// every group in order, leaving out the empty-key entries that walks skip.
class TreeModel : public TreeSink {
 public:
  bool OpenGroup(std::string_view key) override {
    // Recorded before path_ grows, so that the group is listed as a child of its parent and not of
    // itself.
    Child(key, true);
    path_ += Component(key);
    lengths_.push_back(key.size() + 1);
    return true;
  }
  bool PutEntry(std::string_view key, std::string_view value) override {
    // This also leaves out the stamp. It returns true because a skipped entry is no error.
    if (key.empty()) return true;
    Child(key, false);
    entries[path_ + Component(key)] = std::string(value);
    return true;
  }
  bool CloseGroup() override {
    // Cuts off the component added by the matching OpenGroup, length byte included. A group must
    // be open, as lengths_.back() needs an element.
    path_.resize(path_.size() - lengths_.back());
    lengths_.pop_back();
    return true;
  }
  static std::string Component(std::string_view key) {
    return static_cast<char>(key.size()) + std::string(key);
  }

  // The length byte comes first, so this order is not that of the store: 01 02 sorts before 02 01
  // 01, although key (2) comes after (1 1). It does keep the entries of a group together under the
  // group's path.
  std::map<std::string, std::string> entries;
  // The bool is true for a group. A group with no children, or with an empty-key entry alone, has
  // no list here and so is not walked.
  std::map<std::string, std::vector<std::pair<std::string, bool>>> children;  // by group path

 private:
  void Child(std::string_view key, bool group) {
    children[path_].emplace_back(Component(key), group);
  }
  std::string path_;
  std::vector<size_t> lengths_;
};

std::string CatalogueLikeText(int records) {
  std::ostringstream text;
  text << kStampLine << "(0) = 80 " << std::hex << std::uppercase << 0x80 << std::dec << "\n"
       << "(1)()\n(2)()\n(2)(1) = 01 01\n(2)(5) = \"2.00 \"\n(3)()\n(3)(5)()\n(5)()\n";
  for (int r = 0; r < records; ++r) {
    // The ids ascend as long as r >> 8 fits in seven bits, that is for up to 32768 records.
    const std::string id = FormatComponent(std::string{char(0x80 | (r >> 8)), char(r & 0xFF)});
    text << "(5)" << id << "()\n(5)" << id << "() = \"\"\n";
    for (int f = 1; f <= 6; ++f)
      text << "(5)" << id << "(" << f << ") = \"v" << r << "." << f << "\"\n";
  }
  text << "(6)()\n(6)(5)()\n";
  return text.str();
}

class StoreReadsBulkLoads : public ::testing::TestWithParam<int> {};

void GetAndWalk(const std::string& text, int fill);

TEST_P(StoreReadsBulkLoads, GetAndWalk) {
  int n = 0;
  for (const std::string& text : {CatalogueLikeText(1500), TreeGen(31, 40, 3).Text()}) {
    SCOPED_TRACE(n++);
    // A fault is reported with the trace of its text, and the loop still goes on to the next text.
    try {
      GetAndWalk(text, GetParam());
    } catch (const StoreFault& f) {
      ADD_FAILURE() << "store fault: " << f.what;
    }
  }
}

void GetAndWalk(const std::string& text, int fill) {
  {
    PageImage image;
    ASSERT_EQ(Load(text, image, {fill, fill}), "");
    TreeModel model;
    std::string error;
    // The model is read from the image and not from the text, so the store is compared with
    // another reader of the same pages.
    ASSERT_TRUE(DumpStoreTree(image, model, error)) << error;

    StoreWorld w(32);
    w.fs.PutFile("/b.db", std::string(image.bytes.begin(), image.bytes.end()));
    Store& s = *w.store;
    ASSERT_TRUE(s.OpenStoreFile(1, "/b.db")) << int(s.fileError());
    // Each group walked with StoreNext gives its children in order (the top level from the
    // main slot as opened, since the record counter (0) forbids a rewind there).
    for (const auto& [group, children] : model.children) {
      // The top level has the empty path, which sorts first in the map, so the main slot is walked
      // before any subtree is opened.
      int slot = 1;
      if (!group.empty()) {
        slot = s.OpenSubtree(1, group);
        ASSERT_GE(slot, 0) << Hex(group);
      }
      std::vector<std::pair<std::string, bool>> walked;
      std::string key, value;
      ValueKind kind = ValueKind::None;
      while (s.StoreNext(slot, key, value, &kind))
        walked.emplace_back(key, kind == ValueKind::Group);
      EXPECT_EQ(walked, children) << Hex(group);
      // Slots are closed as soon as they are walked, since the tree can have well over a thousand
      // groups. Slot 1 stays open for the gets and puts below.
      if (slot != 1) s.CloseSlot(slot);
    }
    for (const auto& [key, value] : model.entries) {
      std::string got;
      ValueKind kind = ValueKind::None;
      ASSERT_TRUE(s.StoreGet(1, key, got, &kind)) << Hex(key);
      EXPECT_EQ(got, value) << Hex(key);
      EXPECT_EQ(kind, ValueKind::Entry) << Hex(key);
    }
    // The store goes on writing into the loaded shape; the result still passes the checker.
    for (int i = 0; i < 300; ++i)
      s.StorePut(1, K({5, 0x81, i % 50, i / 50}), std::string(i % 40, 'n'));
    s.CloseStoreFile(1);
    EXPECT_THAT(CheckStoreImage(w.DiskImage("/b.db")), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Fills, StoreReadsBulkLoads, ::testing::Values(502, 200, 1));

// Files from earlier builds name a page that starts with a group end by the short (FF FF)
// separator. The store reads such a file, and puts, deletes and compressions around those
// pages (which remove and post their separators) leave it sound and holding what a model
// holds.
TEST(StoreChangesOldSeparators, PutsAndDeletesAroundGroupEnds) {
  std::string text = kStampLine;
  // Group and entry keys are single bytes from 1 to 40, and values are 10 to 39 letters long, so
  // neither holds an FF byte. The search for separators below relies on this.
  for (int g = 1; g <= 40; ++g) {
    text += FormatComponent(std::string(1, char(g))) + "()\n";
    for (int i = 1; i <= 6; ++i)
      text += FormatComponent(std::string(1, char(g))) +
              FormatComponent(std::string(1, char(i))) + " = \"" +
              std::string(10 + (g * 7 + i) % 30, 'v') + "\"\n";
  }
  for (int indexFill : {502, 1}) {
    SCOPED_TRACE(indexFill);
    // A leaf fill of 1 spreads the tokens thinly enough that group ends come to start pages.
    BulkLoadOptions old{1, indexFill};
    old.oldGroupEndSeparators = true;
    PageImage image;
    ASSERT_EQ(Load(text, image, old), "");
    const std::string bytes(image.bytes.begin(), image.bytes.end());
    // With no FF in keys or values, a pair of them shows that short separators were written, and
    // the absence of three in a row that no longer ones were.
    ASSERT_NE(bytes.find("\xFF\xFF"), std::string::npos) << "no page starts with a group end";
    ASSERT_EQ(bytes.find(std::string(3, '\xFF')), std::string::npos);
    EXPECT_THAT(CheckStoreImage(image), IsEmpty());
    TreeModel start;
    std::string error;
    ASSERT_TRUE(DumpStoreTree(image, start, error)) << error;
    // From here on the model takes each change the store takes. Its keys have the form that K
    // builds, length byte and component for each level.
    std::map<std::string, std::string> model = start.entries;

    StoreWorld w(11);
    w.fs.PutFile("/b.db", bytes);
    Store& s = *w.store;
    ASSERT_TRUE(s.OpenStoreFile(1, "/b.db")) << int(s.fileError());
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    try {
      for (int op = 0; op < 1500; ++op) {
        const int what = pick(0, 99);
        // The ranges go past the 40 groups and 6 entries loaded, so puts also create new groups
        // and keys, and deletes also meet keys that do not exist.
        const int g = pick(1, 42);
        const int i = pick(1, 9);
        // Half of the steps put an entry, 42 in 100 delete one, and 8 in 100 delete a whole group.
        if (what < 50) {
          const std::string value(pick(1, 50), static_cast<char>('a' + pick(0, 25)));
          s.StorePut(1, K({g, i}), value);
          model[K({g, i})] = value;
        } else if (what < 92) {
          s.StoreDelete(1, K({g, i}));
          model.erase(K({g, i}));
        } else {
          s.StoreDelete(1, G({g}));
          // The length bytes make the prefix exact: 01 01 matches the entries of group (1) and no
          // others, and they lie side by side in the map.
          const std::string prefix = K({g});
          for (auto it = model.lower_bound(prefix);
               it != model.end() && it->first.starts_with(prefix);)
            it = model.erase(it);
        }
        // Compression merges neighbour leaves, removing the separator of the later one.
        if (op % 250 == 0) s.CompressFile(1);
        // Checks that the entries of the model can be read from the store. An entry that should be
        // gone but is still there does not show here.
        if (op % 100 == 99) {
          std::string got;
          for (const auto& [key, value] : model) {
            ASSERT_TRUE(s.StoreGet(1, key, got)) << Hex(key) << " op " << op;
            ASSERT_EQ(got, value) << Hex(key);
          }
        }
      }
    } catch (const StoreFault& f) {
      FAIL() << "store fault: " << f.what;
    }
    s.CloseStoreFile(1);
    const PageImage after = w.DiskImage("/b.db");
    EXPECT_THAT(CheckStoreImage(after), IsEmpty());
    TreeModel end;
    ASSERT_TRUE(DumpStoreTree(after, end, error)) << error;
    // Comparing the whole maps also finds entries that outlived their deletion.
    EXPECT_EQ(end.entries, model);
  }
}

}  // namespace
}  // namespace cv::test
