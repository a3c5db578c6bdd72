#include "store/store_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "store/page_format.h"
#include "support/byte_pattern.h"
#include "support/page_images.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

using test::Bytes;
using test::ImageOfPages;
using test::PageShape;

const std::string kStampEntry = Bytes("00 0D 'HBAM1205DEC84'");

// The two pages of a new file.
std::vector<PageShape> NewFile() {
  return {{1, 0, 2, 1, Bytes("00 02 02 00 C0")}, {0, 0, 0, 1, kStampEntry + Bytes("C0")}};
}

// Three pages: page 3 starts inside the group (5) with the entry (5)(1) = "x".
std::vector<PageShape> ThreePages() {
  return {{1, 0, 3, 1, Bytes("00 02 02 00 C1 05 41 02 03 00 C0 C0")},
          {0, 0, 3, 1, kStampEntry + Bytes("C1 05")},
          {0, 2, 0, 3, Bytes("C1 05 41 01 'x' C0 C0")}};
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string out;
  for (const auto& p : problems) out += p + "\n";
  return out;
}

TEST(StoreCheck, SoundFilesPass) {
  EXPECT_THAT(CheckStoreImage(ImageOfPages(NewFile())), IsEmpty());
  EXPECT_EQ(GetWord(ImageOfPages(NewFile()).page(2), hdr::Used), 16);
  EXPECT_THAT(CheckStoreImage(ImageOfPages(ThreePages())), IsEmpty());
  // An emptied group stays as an opening directly followed by its end.
  auto pages = NewFile();
  pages[1].tokens = kStampEntry + Bytes("C1 05 80 C0 C0");
  EXPECT_THAT(CheckStoreImage(ImageOfPages(pages)), IsEmpty());
}

struct Damage {
  const char* name;
  std::function<void(std::vector<PageShape>&)> apply;
  const char* expected;
};

class StoreCheckDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(StoreCheckDamage, IsReported) {
  auto pages = ThreePages();
  GetParam().apply(pages);
  const auto problems = CheckStoreImage(ImageOfPages(pages));
  EXPECT_THAT(Joined(problems), HasSubstr(GetParam().expected));
}

const Damage kDamages[] = {
    {"LeafWithIndexLevel", [](auto& p) { p[2].level = 1; },
     "page 3: level 1 in the chain of the leaf level"},
    {"RootLevelZero", [](auto& p) { p[0].level = 0; }, "page 1: the root has level 0"},
    {"UsedBeyondTokenArea", [](auto& p) { p[2].used = 600; },
     "page 3: used 600 is more than 502"},
    {"TokenPastUsed", [](auto& p) { p[1].used = 10; },
     "page 2 position 1: the token (tag 00) runs past used (10)"},
    {"KeysOutOfOrder", [](auto& p) { p[2].tokens = Bytes("C1 05 41 01 'x' 40 01 'y' C0 C0"); },
     "page 3 position 6: key (0) does not come after (1) in the group (5)"},
    {"DuplicateKey", [](auto& p) { p[2].tokens = Bytes("C1 05 41 01 'x' 81 01 C0 C0"); },
     "key (1) does not come after (1)"},
    {"WrongContextHeader", [](auto& p) { p[2].tokens = Bytes("C1 06 41 01 'x' C0 C0"); },
     "page 3: the context header opens (6), but the groups open at the end of page 2 are (5)"},
    {"MissingContextHeader",
     [](auto& p) {
       p[2].tokens = Bytes("41 01 'x' C0 C0");
       p[2].first = 1;
     },
     "page 3: the context header opens no group, but the groups open at the end of page 2 are "
     "(5)"},
    {"HeaderWithAnEntry",
     [](auto& p) {
       p[2].tokens = Bytes("41 01 'x' 41 01 'x' C0 C0");
       p[2].first = 4;
     },
     "page 3 position 1: the context header holds a token that is not a group opening"},
    {"MissingSeparator", [](auto& p) { p[0].tokens = Bytes("00 02 02 00 C0"); },
     "page 3 of the leaf level is not named by index level 1 (expected: its separator (5)(1))"},
    {"WrongSeparator",
     [](auto& p) { p[0].tokens = Bytes("00 02 02 00 C1 05 42 02 03 00 C0 C0"); },
     "page 3 is named by (5)(2) on page 1, but must be named by its separator (5)(1)"},
    {"SeparatorWithoutGroup",
     [](auto& p) { p[0].tokens = Bytes("00 02 02 00 41 02 03 00 C0"); },
     "page 3 is named by (1) on page 1, but must be named by its separator (5)(1)"},
    {"ChildBeyondFile",
     [](auto& p) { p[0].tokens = Bytes("00 02 02 00 C1 05 41 02 09 00 C0 C0"); },
     "page 1 position 7: (5)(1) names page 9, outside the file's pages 1..3"},
    {"IndexValueNotAPageNumber",
     [](auto& p) { p[0].tokens = Bytes("00 02 02 00 C1 05 41 01 03 C0 C0"); },
     "page 1 position 7: an index entry's value is 1 bytes, not a 2-byte page number"},
    {"NextBeyondFile", [](auto& p) { p[2].next = 9; },
     "page 3: the next page, page 9, is beyond the file (3 pages)"},
    {"ChainLoop", [](auto& p) { p[2].next = 2; },
     "page 3: the next page, page 2, is already in the chain of the leaf level (a loop)"},
    {"BrokenPrev", [](auto& p) { p[2].prev = 0; }, "page 3: prev is 0, expected 2"},
    {"NoFinalGroupEnd", [](auto& p) { p[2].tokens = Bytes("C1 05 41 01 'x' C0"); },
     "page 3: the leaf level ends without its final group end (0 group(s) open)"},
    {"TokensAfterFinalEnd",
     [](auto& p) { p[2].tokens = Bytes("C1 05 41 01 'x' C0 C0 41 01 'z'"); },
     "page 3 position 8: a token follows the final group end of the leaf level"},
    {"NoOwnTokens", [](auto& p) { p[2].used = 2; },
     "page 3: first 3 and used 2 leave the page without own tokens"},
    {"FirstLeafNotStamp", [](auto& p) { p[1].tokens = Bytes("00 0D 'XBAM1205DEC84' C1 05"); },
     "page 2 position 1: the version stamp \"XBAM1205DEC84\" does not begin with \"HBAM\""},
    {"StampOfAnotherVersion",
     [](auto& p) { p[1].tokens = Bytes("00 0D 'HBAM2205DEC84' C1 05"); },
     "is of another version"},
    {"FirstLeafNotEmptyKey",
     [](auto& p) { p[1].tokens = Bytes("01 00 0D 'HBAM1205DEC84' C1 05"); },
     "page 2 position 1: the leaf level does not start with the empty-key entry"},
    {"PageCountTooHigh", [](auto& p) { p[0].next = 5; },
     "page 1: the page count is 5, but the file holds only 3 pages"},
    {"PageCountTooLow", [](auto& p) { p[0].next = 2; },
     "the file holds 3 pages, more than its page count 2"},
    {"FreeListBeyondFile", [](auto& p) { p[0].prev = 7; },
     "page 1: the free list goes on to page 7, outside pages 2..3"},
    {"FreeListIntoChain", [](auto& p) { p[0].prev = 3; },
     "the free list goes on to page 3, which is in the chain of the leaf level"},
};

INSTANTIATE_TEST_SUITE_P(Pages, StoreCheckDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoreCheck, PageInTwoChains) {
  // A two-level index whose level-1 page links on to the first leaf page.
  const auto problems = CheckStoreImage(ImageOfPages({{2, 0, 3, 1, Bytes("00 02 03 00 C0")},
                                                      {0, 0, 0, 1, kStampEntry + Bytes("C0")},
                                                      {1, 0, 2, 1, Bytes("00 02 02 00 C0")}}));
  EXPECT_THAT(
      Joined(problems),
      HasSubstr("page 3: the first page of the leaf level, page 2, is already in the chain "
                "of index level 1; a page is in two chains"));
}

TEST(StoreCheck, FreeListCycleAndStrayPages) {
  auto pages = NewFile();
  pages[0].next = 6;
  pages[0].prev = 3;                  // free list 3 -> 4 -> 3
  pages.push_back({0, 4, 0, 1, ""});  // page 3
  pages.push_back({0, 3, 0, 1, ""});  // page 4
  pages.push_back({0, 0, 0, 1, ""});  // page 5: nowhere
  pages.push_back({0, 0, 0, 1, ""});  // page 6: nowhere
  const std::string report = Joined(CheckStoreImage(ImageOfPages(pages)));
  EXPECT_THAT(report, HasSubstr("page 4: the free list goes on to page 3 again (a loop)"));
  EXPECT_THAT(report, HasSubstr("pages 5..6 are in no level chain and not on the free list"));
}

TEST(StoreCheck, SeparatorRulesForOpeningsAndGroupEnds) {
  // Page 3 starts with the opening of (6): separator (6)(0). Page 4 starts with the end
  // of (6): separator (6)(FF FF).
  const std::vector<PageShape> pages = {
      {1, 0, 4, 1, Bytes("00 02 02 00 C1 06 40 02 03 00 02 FF FF 02 04 00 C0 C0")},
      {0, 0, 3, 1, kStampEntry},
      {0, 2, 4, 1, Bytes("C1 06 41 01 'a'")},
      {0, 3, 0, 3, Bytes("C1 06 C0 C0")}};
  EXPECT_THAT(CheckStoreImage(ImageOfPages(pages)), IsEmpty());

  auto wrong = pages;
  wrong[0].tokens = Bytes("00 02 02 00 41 02 03 00 C1 06 02 FF FF 02 04 00 C0 C0");
  EXPECT_THAT(
      Joined(CheckStoreImage(ImageOfPages(wrong))),
      HasSubstr("page 3 is named by (1) on page 1, but must be named by its separator (6)(0)"));

  // The store writes the group end's separator with the 63-byte component FF .. FF; the
  // (FF FF) of older files above is accepted as well, no other component.
  std::string ff63;
  for (int i = 0; i < 63; ++i) ff63 += " FF";
  auto longForm = pages;
  longForm[0].tokens = Bytes("00 02 02 00 C1 06 40 02 03 00 3F" + ff63 + " 02 04 00 C0 C0");
  EXPECT_THAT(CheckStoreImage(ImageOfPages(longForm)), IsEmpty());
  auto other = pages;
  other[0].tokens = Bytes("00 02 02 00 C1 06 40 02 03 00 03 FF FF 01 02 04 00 C0 C0");
  EXPECT_THAT(Joined(CheckStoreImage(ImageOfPages(other))),
              HasSubstr("page 4 is named by (6)(FF FF 01) on page 1"));
}

TEST(StoreCheck, NamesMustFollowTheChainOrder) {
  // Both leaf pages are named, but the index lists page 4 before page 3.
  const std::vector<PageShape> pages = {
      {1, 0, 4, 1, Bytes("00 02 02 00 41 02 04 00 42 02 03 00 C0")},
      {0, 0, 3, 1, kStampEntry},
      {0, 2, 4, 1, Bytes("41 01 'a'")},
      {0, 3, 0, 1, Bytes("42 01 'b' C0")}};
  const std::string report = Joined(CheckStoreImage(ImageOfPages(pages)));
  EXPECT_THAT(report, HasSubstr("out of the order of the chain of the leaf level"));
}

TEST(StoreCheck, ProblemListIsCapped) {
  auto pages = NewFile();
  std::string tokens = kStampEntry;
  for (int i = 0; i < 40; ++i) tokens += Bytes("41 01 'x'");  // the same key again and again
  pages[1].tokens = tokens + Bytes("C0");
  const auto problems = CheckStoreImage(ImageOfPages(pages), CheckLimits{5});
  ASSERT_EQ(problems.size(), 6u);
  EXPECT_EQ(problems.back(), "... and 34 more problem(s) not listed");
}

TEST(StoreCheck, ShortAndEmptyFiles) {
  EXPECT_THAT(Joined(CheckStoreImage(PageImage{})), HasSubstr("the file holds 0 page(s)"));
  auto one = NewFile();
  one.pop_back();
  EXPECT_THAT(Joined(CheckStoreImage(ImageOfPages(one))),
              HasSubstr("the file holds 1 page(s)"));
}

// Every page filled with the same byte, and random bytes: the checker reports and ends.
TEST(StoreCheck, GarbageNeverCrashesOrLoops) {
  for (int fill : {0x00, 0x01, 0x02, 0x41, 0xC0, 0xC1, 0xFF}) {
    PageImage image;
    image.bytes.assign(8 * kPageSize, static_cast<uint8_t>(fill));
    EXPECT_FALSE(CheckStoreImage(image).empty()) << fill;
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 200; ++round) {
    auto pages = ThreePages();
    PageImage image = ImageOfPages(pages);
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245 + 12345;
      image.bytes[(seed >> 8) % image.bytes.size()] = static_cast<uint8_t>(seed >> 24);
    }
    (void)CheckStoreImage(image);
  }
}

}  // namespace
}  // namespace cv

// ---- files written by the store ----

namespace cv::test {
namespace {

// The entries of a dumped tree by full StoreKey, leaving out the empty-key entries (the
// version stamp and the marks that group puts leave).
class EntryCollector : public TreeSink {
 public:
  bool OpenGroup(std::string_view key) override {
    path_ += static_cast<char>(key.size());
    path_ += key;
    lengths_.push_back(key.size() + 1);
    return true;
  }
  bool PutEntry(std::string_view key, std::string_view value) override {
    if (!key.empty()) entries[path_ + static_cast<char>(key.size()) + std::string(key)] = value;
    return true;
  }
  bool CloseGroup() override {
    path_.resize(path_.size() - lengths_.back());
    lengths_.pop_back();
    return true;
  }
  std::map<std::string, std::string> entries;

 private:
  std::string path_;
  std::vector<size_t> lengths_;
};

// Random puts and deletes through the store, checked after every batch: the file passes
// the checker and its dump holds exactly the entries of a std::map model. Components of
// the group (7) are runs of one byte up to `maxByte`.
void RunRandomBatches(int maxByte) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    StoreWorld w(16);
    w.Create();
    Store& s = *w.store;
    std::map<std::string, std::string> model;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int batch = 0; batch < 8; ++batch) {
      for (int op = 0; op < 1000; ++op) {
        const int what = pick(0, 99);
        const int rec = pick(1, 250);
        if (what < 70) {
          const std::string key = K({5, rec, pick(1, 9)});
          const std::string value(pick(0, 3) ? pick(1, 60) : 0,
                                  static_cast<char>('a' + pick(0, 25)));
          s.StorePut(1, key, value);
          model[key] = value;
        } else if (what < 80) {
          const std::string key = K({5, rec, pick(1, 9)});
          s.StoreDelete(1, key);
          model.erase(key);
        } else if (what < 85) {
          const std::string prefix = K({5, rec});
          s.StoreDelete(1, G({5, rec}));
          for (auto it = model.lower_bound(prefix);
               it != model.end() && it->first.starts_with(prefix);)
            it = model.erase(it);
        } else if (what < 95) {
          const std::string key =
              KS({"\x07", std::string(pick(1, 40), static_cast<char>(pick(1, maxByte)))});
          s.StorePut(1, key, "top");
          model[key] = "top";
        } else {
          s.StorePut(1, G({9, rec}), "");
        }
      }
      s.FlushStore();
      const PageImage image = w.DiskImage();
      const auto problems = CheckStoreImage(image);
      ASSERT_THAT(problems, IsEmpty()) << "seed " << seed << " batch " << batch << "\n"
                                       << Joined(problems);
      EntryCollector got;
      std::string error;
      ASSERT_TRUE(DumpStoreTree(image, got, error)) << error;
      ASSERT_EQ(got.entries, model) << "seed " << seed << " batch " << batch;
    }
    // The index has grown past one page, so separators of index pages were checked too.
    EXPECT_GE(GetWord(w.DiskImage().page(1), hdr::Level), 2) << "seed " << seed;
  }
}

TEST(StoreCheckOnStoreFiles, RandomBatchesPassTheChecker) { RunRandomBatches(254); }

// Keys beginning with FF FF: a page starting with the end of their group must be named
// by a separator that sorts after them, or the store puts such a key on the page before,
// after larger keys of the group.
TEST(StoreCheckOnStoreFiles, KeysFromFFFFPassTheChecker) { RunRandomBatches(255); }

}  // namespace
}  // namespace cv::test
