// Names of pages that share a key's path. A page that starts with the opening of a group (k)
// is named (k)(00) on the level above, the path of the key (k)(0): puts and deletes of
// (k)(0), and of keys inside a group (k)(0), must leave every page below the root named
// exactly once. Each case is checked by the structure checker and by reading every key back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/page_format.h"
#include "store/store_check.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

std::string Path(const std::vector<std::string>& comps) {
  std::string k;
  for (const std::string& c : comps) k += OneComponentKey(c);
  return k;
}
std::string B(int n) { return std::string(1, static_cast<char>(n)); }

class PageNames {
 public:
  explicit PageNames(std::vector<std::string> group) : g_(std::move(group)) { w_.Create(); }

  // The key of the group g with more components after it.
  std::string In(std::initializer_list<std::string> more) const {
    std::vector<std::string> c = g_;
    c.insert(c.end(), more);
    return Path(c);
  }
  void Put(const std::string& key, const std::string& value) {
    w_.store->StorePut(1, key, value);
    model_[key] = value;
  }
  void Delete(const std::string& key) {
    w_.store->StoreDelete(1, key);
    // A group key ends with the empty component: its entries all begin with the rest.
    const std::string under = key.back() == '\0' ? key.substr(0, key.size() - 1) : key;
    for (auto it = model_.lower_bound(under);
         it != model_.end() && it->first.compare(0, under.size(), under) == 0;)
      it = model_.erase(it);
  }

  // Group g holds one entry of 250 bytes; two entries of 120 bytes put before it in its
  // parent then split page 2 right before the opening of g. The page split off, the larger
  // half, starts with that opening and is named g + (00).
  void PageStartingWithTheGroup() {
    Put(In({B(1)}), std::string(250, 'g'));
    FillBeforeTheGroup();
  }
  void FillBeforeTheGroup() {
    std::vector<std::string> parent(g_.begin(), g_.end() - 1);
    parent.push_back(B(1));
    Put(Path(parent), std::string(120, 'a'));
    parent.back() = std::string{B(1) + B(1)};
    Put(Path(parent), std::string(120, 'b'));
  }
  // Whether a leaf page starts with the opening of g.
  bool SomePageStartsWithTheGroup() {
    w_.store->FlushStore();
    const std::string disk = w_.Disk();
    std::string header;
    for (size_t i = 0; i + 1 < g_.size(); ++i) header += EncodeGroupOpen(g_[i]);
    const std::string open = EncodeGroupOpen(g_.back());
    for (size_t n = 2; n * kPageSize <= disk.size(); ++n) {
      const std::string page = disk.substr((n - 1) * kPageSize, kPageSize);
      const uint8_t* d = reinterpret_cast<const uint8_t*>(page.data());
      if (GetWord(d, hdr::Level) != 0 || GetWord(d, hdr::First) != header.size() + 1) continue;
      if (page.compare(kHeaderSize, header.size() + open.size(), header + open) == 0)
        return true;
    }
    return false;
  }

  void ExpectSound(const std::string& when) {
    w_.store->FlushStore();
    const std::vector<std::string> problems = CheckStoreImage(w_.DiskImage());
    EXPECT_TRUE(problems.empty()) << when << ": " << problems.front();
    for (const auto& [k, v] : model_) {
      std::string got;
      EXPECT_TRUE(w_.store->StoreGet(1, k, got)) << when << ": " << Hex(k) << " is missing";
      EXPECT_EQ(got, v) << when << ": " << Hex(k);
    }
  }

  std::vector<std::string> g_;
  StoreWorld w_{16};
  std::map<std::string, std::string> model_;
};

struct Case {
  const char* what;
  std::function<void(PageNames&)> run;
};

const Case kCases[] = {
    {"put (k)(0)", [](PageNames& t) { t.Put(t.In({B(0)}), "counter"); }},
    {"delete the absent (k)(0)", [](PageNames& t) { t.Delete(t.In({B(0)})); }},
    {"put (k)(0), then another length, then delete it",
     [](PageNames& t) {
       t.Put(t.In({B(0)}), "1");
       t.Put(t.In({B(0)}), "12");
       t.Delete(t.In({B(0)}));
     }},
    {"put the empty group (k)(0)()", [](PageNames& t) { t.Put(t.In({B(0)}) + '\0', ""); }},
    // Pages come to start inside the group (k)(0), whose names need (k)(0) as a group on
    // the level above, where the name (k)(00) stands as an entry.
    {"fill a group (k)(0) over pages, then delete it",
     [](PageNames& t) {
       for (int i = 1; i <= 8; ++i) t.Put(t.In({B(0), B(i)}), std::string(200, 'a' + i));
       t.Delete(t.In({B(0)}) + '\0');
     }},
};

TEST(StorePageNames, KeysOnThePathOfAGroupOpeningsName) {
  for (const std::vector<std::string>& group :
       {std::vector<std::string>{B(6)}, std::vector<std::string>{B(6), B(2)}}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + " in " + Hex(Path(group)));
      PageNames t(group);
      t.PageStartingWithTheGroup();
      ASSERT_TRUE(t.SomePageStartsWithTheGroup());
      t.ExpectSound("before");
      c.run(t);
      t.ExpectSound("after");
    }
  }
}

// The other order: pages start inside a group (k)(0) first, then a split right before the
// opening of (k) would leave it at the start of a page, named (k)(00): the path of that
// group on the level above.
TEST(StorePageNames, AGroupOpeningStartsAPageBesideTheGroupZero) {
  for (const std::vector<std::string>& group :
       {std::vector<std::string>{B(6)}, std::vector<std::string>{B(6), B(2)}}) {
    SCOPED_TRACE(Hex(Path(group)));
    PageNames t(group);
    for (int i = 1; i <= 4; ++i) t.Put(t.In({B(0), B(i)}), std::string(200, 'a' + i));
    t.ExpectSound("before");
    t.FillBeforeTheGroup();
    t.ExpectSound("after");
  }
}

}  // namespace
}  // namespace cv::test
