// The store against a model: thousands of random puts, deletes, group creations and
// deletions, nested up to depth 5, through several slots at once, compared after each step
// with a std::map (gets, and StoreNext/StorePrev from every slot's remembered position),
// with the structure checker run on the file after every step and the whole tree walked
// after every batch. Repeated with a cache of 11 buffers, so that pages are evicted and read
// back all the time. Database-shaped keys, with (k)(0) and (k)(m)(0) beside group openings,
// run through a small cache with the checker after every operation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "store/store_check.h"
#include "support/database_shaped_ops.h"
#include "support/page_images.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

using Path = std::vector<std::string>;
constexpr int kScratch = 15;  // a fixed slot number, never lent by the pool

struct Node {
  bool group = false;
  std::string value;
  bool has80 = false;  // made by a group put: holds the empty-key entry after its opening
};

std::string KeyOf(const Path& p, size_t from = 0, bool groupMarker = false) {
  std::string k;
  for (size_t i = from; i < p.size(); ++i) k += OneComponentKey(p[i]);
  if (groupMarker) k += '\0';
  return k;
}

bool HasPrefix(const Path& p, const Path& prefix) {
  if (p.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (p[i] != prefix[i]) return false;
  return true;
}

// Where a slot stands, in model terms.
struct SlotModel {
  int slot = 0;
  Path group;
  enum { Start, Token, Gap } at = Start;
  std::string key;  // Token: its key; Gap: the token it stands before ("" with gapEnd)
  bool gapEnd = false;
  bool uncertain = false;  // an overwrite may or may not have moved it
};

class Model {
 public:
  std::map<Path, Node> nodes;

  bool IsGroup(const Path& p) const {
    if (p.empty()) return true;
    auto it = nodes.find(p);
    return it != nodes.end() && it->second.group;
  }
  // First child of g with key > k (or >= k when inclusive); nullopt at the end.
  std::optional<std::string> ChildAfter(const Path& g, const std::string& k,
                                        bool inclusive) const {
    Path probe = g;
    probe.push_back(inclusive ? k : k + '\0');
    auto it = nodes.lower_bound(probe);
    if (it == nodes.end() || !HasPrefix(it->first, g) || it->first.size() <= g.size())
      return std::nullopt;
    return it->first[g.size()];
  }
  std::optional<std::string> FirstChild(const Path& g) const {
    Path probe = g;
    probe.push_back(std::string());
    auto it = nodes.lower_bound(probe);
    if (it == nodes.end() || !HasPrefix(it->first, g) || it->first.size() <= g.size())
      return std::nullopt;
    return it->first[g.size()];
  }
  std::optional<std::string> ChildBefore(const Path& g,
                                         const std::optional<std::string>& k) const {
    std::map<Path, Node>::const_iterator it;
    if (k) {
      Path probe = g;
      probe.push_back(*k);
      it = nodes.lower_bound(probe);
    } else {
      Path probe = g;
      // Past every descendant of g.
      if (g.empty()) {
        it = nodes.end();
      } else {
        probe.back() += '\0';
        it = nodes.lower_bound(probe);
      }
    }
    if (it == nodes.begin()) return std::nullopt;
    --it;
    if (!HasPrefix(it->first, g) || it->first.size() <= g.size()) return std::nullopt;
    return it->first[g.size()];
  }
  std::optional<std::string> LastChild(const Path& g) const { return ChildBefore(g, {}); }

  // Removes p and everything under it.
  void Erase(const Path& p) {
    auto it = nodes.find(p);
    if (it == nodes.end()) return;
    auto end = std::next(it);
    while (end != nodes.end() && HasPrefix(end->first, p)) ++end;
    nodes.erase(it, end);
  }
};

class StoreModelTest : public ::testing::TestWithParam<size_t> {
 protected:
  StoreModelTest() : w_(GetParam()) {}

  void SetUp() override { w_.Create(); }

  Store& s() { return *w_.store; }

  std::string RandomComponent() {
    if (ffKeys_ && Rand(4) == 0) {
      // FF FF and a tail, up to 63 bytes: such keys sort above short separators of a
      // group end. Never all 63 bytes FF, the group end's own separator: a group of that
      // key cannot be named apart from the page after its parent's end.
      std::string c("\xFF\xFF", 2);
      const int tail = Rand(3) == 0 ? 61 : Rand(8);
      for (int i = 0; i < tail; ++i) c += Rand(2) ? '\xFF' : static_cast<char>(Rand(256));
      if (c == std::string(63, '\xFF')) c.back() = 'q';
      return c;
    }
    const int r = Rand(100);
    int len;
    if (r < 55)
      len = 1;
    else if (r < 85)
      len = 2 + Rand(7);
    else
      len = 9 + Rand(55);  // up to 63, the longest component
    std::string c;
    for (int i = 0; i < len; ++i) {
      // A narrow alphabet so that keys meet; now and then any byte.
      c += Rand(10) == 0 ? static_cast<char>(Rand(256)) : static_cast<char>('a' + Rand(6));
    }
    // (0) and (FF) are the probe keys of StoreRewind and StoreSeekEnd.
    if (c == std::string(1, '\0') || c == "\xFF") c = "q";
    return c;
  }
  std::string RandomValue() {
    const int r = Rand(100);
    int len =
        r < 15 ? 0 : (r < 70 ? 1 + Rand(20) : (r < 90 ? 20 + Rand(100) : 120 + Rand(136)));
    std::string v;
    for (int i = 0; i < len; ++i) v += static_cast<char>(Rand(256));
    return v;
  }
  int Rand(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  // A random existing group (the top included).
  Path RandomGroup(int maxDepth) {
    std::vector<Path> groups{Path{}};
    for (auto& [p, n] : m_.nodes)
      if (n.group && static_cast<int>(p.size()) <= maxDepth) groups.push_back(p);
    return groups[static_cast<size_t>(Rand(static_cast<int>(groups.size())))];
  }
  // A random existing key under g (any depth), or a fresh child of g.
  Path RandomKeyUnder(const Path& g) {
    std::vector<Path> keys;
    for (auto it = m_.nodes.lower_bound(g); it != m_.nodes.end() && HasPrefix(it->first, g);
         ++it)
      if (it->first.size() > g.size()) keys.push_back(it->first);
    if (!keys.empty() && Rand(3) != 0)
      return keys[static_cast<size_t>(Rand(static_cast<int>(keys.size())))];
    Path p = g;
    p.push_back(RandomComponent());
    return p;
  }
  static size_t KeyBytes(const Path& p) {
    size_t n = 0;
    for (auto& c : p) n += 1 + c.size();
    return n;
  }

  // ---- model updates, with the slots' positions ----

  // A child c of group g is deleted (with its content).
  void ModelDelete(const Path& p) {
    if (!m_.nodes.count(p)) return;
    const Path parent(p.begin(), p.end() - 1);
    const std::string c = p.back();
    // Slots inside the deleted group are gone.
    for (auto it = slots_.begin(); it != slots_.end();) {
      if (HasPrefix(it->group, p)) {
        s().CloseSlot(it->slot);
        it = slots_.erase(it);
      } else {
        ++it;
      }
    }
    const std::optional<std::string> after = m_.ChildAfter(parent, c, false);
    for (SlotModel& sm : slots_) {
      if (sm.group != parent) continue;
      if ((sm.at == SlotModel::Token || sm.at == SlotModel::Gap) && !sm.gapEnd && sm.key == c) {
        sm.at = SlotModel::Gap;
        sm.gapEnd = !after;
        sm.key = after.value_or("");
      }
    }
    m_.Erase(p);
  }

  void ModelPut(const Path& p, const std::string& value, bool group) {
    // Missing parent groups are created.
    for (size_t i = 1; i < p.size(); ++i) {
      Path q(p.begin(), p.begin() + static_cast<long>(i));
      if (!m_.nodes.count(q)) m_.nodes[q] = Node{true, {}, false};
    }
    auto it = m_.nodes.find(p);
    if (it != m_.nodes.end()) {
      const Node old = it->second;
      const bool inPlace =
          !group && (old.group ? value.empty() : old.value.size() == value.size());
      if (inPlace) {
        if (old.group) return;  // an empty value on a group leaves it as it is
        it->second.value = value;
        // Found on a leaf: overwritten in place; found as a separator: replaced.
        const Path parent(p.begin(), p.end() - 1);
        for (SlotModel& sm : slots_)
          if (sm.group == parent && sm.at != SlotModel::Start && !sm.gapEnd &&
              sm.key == p.back())
            sm.uncertain = true;
        return;
      }
      ModelDelete(p);
    }
    m_.nodes[p] = Node{group, group ? std::string() : value, group};
  }

  // ---- store operations, checked against the model ----

  void Trace(const char* op, const Path& p, int slot, size_t vlen = 0) {
    if (!std::getenv("CV_MODEL_TRACE")) return;
    std::fprintf(stderr, "%d %s slot %d %s (%zu)\n", step_, op, slot, Hex(KeyOf(p)).c_str(),
                 vlen);
  }

  void Put(const Path& p, const std::string& value, bool group, SlotModel* via = nullptr) {
    Trace(group ? "putgroup" : "put", p, via ? via->slot : 1, value.size());
    if (via) {
      s().StorePut(via->slot, KeyOf(p, via->group.size(), group), value);
    } else {
      s().StorePut(1, KeyOf(p, 0, group), value);
    }
    const int viaSlot = via ? via->slot : 0;
    const size_t viaDepth = via ? via->group.size() : 0;
    ModelPut(p, value, group);  // may close slots: `via` is not used after this
    for (SlotModel& sm : slots_) {
      if (!via || sm.slot != viaSlot) continue;
      if (p.size() == viaDepth + 1 && !group) {
        sm.at = SlotModel::Token;
        sm.key = p.back();
        sm.gapEnd = false;
        sm.uncertain = false;
      } else {
        Reposition(sm);
      }
    }
  }

  void Delete(const Path& p, SlotModel* via = nullptr) {
    Trace("delete", p, via ? via->slot : 1);
    if (via) {
      const int slot = via->slot;
      const Path group = via->group;
      s().StoreDelete(slot, KeyOf(p, group.size()));
      // The slot stands where the key was: at the first child after it.
      const bool single = p.size() == group.size() + 1;
      ModelDelete(p);
      for (SlotModel& sm : slots_)
        if (sm.slot == slot) {
          if (single) {
            auto after = m_.ChildAfter(group, p.back(), false);
            sm.at = SlotModel::Gap;
            sm.gapEnd = !after;
            sm.key = after.value_or("");
            sm.uncertain = false;
          } else {
            Reposition(sm);
          }
        }
    } else {
      s().StoreDelete(1, KeyOf(p));
      ModelDelete(p);
    }
  }

  // A gap before the group's first child, standing before that token.
  void GapAtFirst(SlotModel& sm) {
    auto first = m_.FirstChild(sm.group);
    sm.at = SlotModel::Gap;
    sm.gapEnd = !first;
    sm.key = first.value_or("");
    sm.uncertain = false;
  }
  void Reposition(SlotModel& sm) {
    s().StoreRewind(sm.slot);
    GapAtFirst(sm);
  }

  void OpenSlot() {
    if (slots_.size() >= 5) {
      s().CloseSlot(slots_.front().slot);
      slots_.erase(slots_.begin());
    }
    Path g = RandomGroup(4);
    SlotModel sm;
    sm.group = g;
    if (g.empty()) {
      sm.slot = s().CopySlot(1);
      s().StoreRewind(sm.slot);
      GapAtFirst(sm);
    } else {
      sm.slot = s().OpenSubtree(1, KeyOf(g, 0, Rand(2) == 0));
      ASSERT_GT(sm.slot, 0);
      // Just after the opening: before the empty-key entry when the group has one (new
      // children go after it), else before the first child.
      if (m_.nodes.at(g).has80)
        sm.at = SlotModel::Start;
      else
        GapAtFirst(sm);
    }
    Trace("open", g, sm.slot);
    slots_.push_back(sm);
  }

  std::optional<std::string> ExpectedNext(const SlotModel& sm) const {
    switch (sm.at) {
      case SlotModel::Start:
        return m_.FirstChild(sm.group);
      case SlotModel::Token:
        return m_.ChildAfter(sm.group, sm.key, false);
      case SlotModel::Gap:
        if (sm.gapEnd) return std::nullopt;
        return m_.ChildAfter(sm.group, sm.key, true);
    }
    return std::nullopt;
  }
  std::optional<std::string> ExpectedPrev(const SlotModel& sm) const {
    switch (sm.at) {
      case SlotModel::Start:
        return std::nullopt;
      case SlotModel::Token:
        return m_.ChildBefore(sm.group, sm.key);
      case SlotModel::Gap:
        if (sm.gapEnd) return m_.LastChild(sm.group);
        return m_.ChildBefore(sm.group, sm.key);
    }
    return std::nullopt;
  }

  void CheckStep(int slot, bool forward, const Path& group,
                 const std::optional<std::string>& want, const char* what) {
    std::string key, value;
    ValueKind kind = ValueKind::None;
    const Cursor before = s().CursorOf(slot);
    const bool got = forward ? s().StoreNext(slot, key, value, &kind)
                             : s().StorePrev(slot, key, value, &kind);
    if (got != want.has_value() && std::getenv("CV_MODEL_TRACE")) {
      std::fprintf(stderr, "cursor page %d start %d end %d kind %d\n", before.page,
                   before.start, before.end, int(before.kind));
      for (auto it = m_.nodes.lower_bound(group);
           it != m_.nodes.end() && HasPrefix(it->first, group); ++it)
        std::fprintf(stderr, "model %s%s\n", Hex(KeyOf(it->first)).c_str(),
                     it->second.group ? " group" : "");
      s().FlushStore();
      const std::string disk = w_.Disk();
      for (size_t pg = 0; pg * 512 < disk.size(); ++pg) {
        const std::string page = disk.substr(pg * 512, 512);
        const int used = static_cast<uint8_t>(page[8]) | (static_cast<uint8_t>(page[9]) << 8);
        std::fprintf(stderr, "page %zu: %s\n", pg + 1, Hex(page.substr(0, 10 + used)).c_str());
      }
    }
    ASSERT_EQ(got, want.has_value()) << what << " step " << step_ << " slot group "
                                     << Hex(KeyOf(group)) << " got " << Hex(key);
    if (!got) return;
    ASSERT_EQ(Hex(key), Hex(OneComponentKey(*want))) << what << " step " << step_;
    Path p = group;
    p.push_back(*want);
    const Node& n = m_.nodes.at(p);
    ASSERT_EQ(kind, n.group ? ValueKind::Group : ValueKind::Entry)
        << what << " step " << step_ << " key " << Hex(KeyOf(p)) << " slot " << slot;
    ASSERT_EQ(Hex(value), Hex(n.value)) << what << " step " << step_;
  }

  // Every slot's next (and previous) token, seen through a copy so the slot stays put.
  void CheckSlots() {
    for (SlotModel& sm : slots_) {
      if (sm.uncertain) continue;
      s().CopySlotInto(sm.slot, kScratch);
      CheckStep(kScratch, true, sm.group, ExpectedNext(sm), "next from remembered position");
      s().CopySlotInto(sm.slot, kScratch);
      CheckStep(kScratch, false, sm.group, ExpectedPrev(sm), "prev from remembered position");
      if (HasFailure()) return;
    }
  }

  void WalkSlot(SlotModel& sm, bool forward) {
    if (sm.uncertain) Reposition(sm);
    const std::optional<std::string> want = forward ? ExpectedNext(sm) : ExpectedPrev(sm);
    Trace(forward ? "next" : "prev", sm.group, sm.slot);
    CheckStep(sm.slot, forward, sm.group, want, forward ? "walk next" : "walk prev");
    if (want) {
      sm.at = SlotModel::Token;
      sm.key = *want;
      sm.gapEnd = false;
    }
  }

  void CheckGet(const Path& p) {
    std::string value;
    ValueKind kind;
    const bool got = s().StoreGet(1, KeyOf(p), value, &kind);
    auto it = m_.nodes.find(p);
    ASSERT_EQ(got, it != m_.nodes.end()) << "get " << Hex(KeyOf(p)) << " step " << step_;
    if (!got) return;
    ASSERT_EQ(kind, it->second.group ? ValueKind::Group : ValueKind::Entry);
    ASSERT_EQ(Hex(value), Hex(it->second.value)) << "get step " << step_;
  }

  // The whole tree, walked with sub-tree slots, equals the model.
  void CheckWhole() {
    std::vector<Path> seen;
    WalkGroup(Path{}, -1, seen);
    std::vector<Path> want;
    for (auto& [p, n] : m_.nodes) want.push_back(p);
    ASSERT_EQ(seen.size(), want.size()) << "step " << step_;
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], want[i]) << "step " << step_;
  }
  void WalkGroup(const Path& g, int slot, std::vector<Path>& seen) {
    int own = slot;
    if (slot < 0) {
      own = s().CopySlot(1);
      s().StoreRewind(own);
    }
    std::string key, value;
    ValueKind kind;
    while (s().StoreNext(own, key, value, &kind)) {
      Path p = g;
      p.push_back(key.substr(1));
      seen.push_back(p);
      if (kind == ValueKind::Group) {
        const int sub = s().OpenCurrentSubtree(own);
        WalkGroup(p, sub, seen);
      }
    }
    s().CloseSlot(own);
  }

  void DumpIndex(const char* when) {
    s().FlushStore();
    const std::string disk = w_.Disk();
    for (size_t pg = 0; pg * 512 < disk.size(); ++pg) {
      const std::string page = disk.substr(pg * 512, 512);
      const int used = static_cast<uint8_t>(page[8]) | (static_cast<uint8_t>(page[9]) << 8);
      if (page[0] == 0 && !std::getenv("CV_MODEL_DUMP_LEAVES")) continue;
      std::fprintf(stderr, "%s page %zu: %s\n", when, pg + 1,
                   Hex(page.substr(0, 10 + used)).c_str());
    }
  }

  void CheckStructure() {
    s().FlushStore();
    const std::string disk = w_.Disk();
    if (disk.size() >= 512) {
      maxLevel_ = std::max(maxLevel_, static_cast<int>(static_cast<uint8_t>(disk[0])));
      maxPages_ = std::max(maxPages_, disk.size() / 512);
    }
    const std::vector<std::string> problems = CheckStoreImage(ImageOfBytes(disk));
    ASSERT_TRUE(problems.empty()) << "step " << step_ << ": " << problems.front() << " ("
                                  << problems.size() << " problems)";
  }

  void RandomStep() {
    const int r = Rand(100);
    if (r < 30) {
      // An entry somewhere, creating groups on the way.
      Path g = RandomGroup(4);
      Path p = RandomKeyUnder(g);
      if (p.size() > 5 || KeyBytes(p) > 200) return;
      // Keys under an entry are not supported: skip those.
      for (size_t i = 1; i < p.size(); ++i) {
        Path q(p.begin(), p.begin() + static_cast<long>(i));
        auto it = m_.nodes.find(q);
        if (it != m_.nodes.end() && !it->second.group) return;
      }
      Put(p, RandomValue(), false);
    } else if (r < 40) {
      Path g = RandomGroup(4);
      Path p = g;
      p.push_back(RandomComponent());
      if (Rand(3) == 0) p.push_back(RandomComponent());
      if (p.size() > 5 || KeyBytes(p) > 200) return;
      for (size_t i = 1; i < p.size(); ++i) {
        Path q(p.begin(), p.begin() + static_cast<long>(i));
        auto it = m_.nodes.find(q);
        if (it != m_.nodes.end() && !it->second.group) return;
      }
      Put(p, std::string(), true);
    } else if (r < 55) {
      Path g = RandomGroup(5);
      Path p = RandomKeyUnder(g);
      Delete(p);
    } else if (r < 65 && !slots_.empty()) {
      // Through a sub-tree slot, relative keys.
      SlotModel& sm = slots_[static_cast<size_t>(Rand(static_cast<int>(slots_.size())))];
      Path p = sm.group;
      auto first = m_.FirstChild(sm.group);
      if (first && Rand(2))
        p.push_back(*first);
      else
        p.push_back(RandomComponent());
      if (KeyBytes(p) > 200) return;
      auto it = m_.nodes.find(p);
      if (Rand(3) == 0) {
        SlotModel copy = sm;
        Delete(p, &copy);
      } else if (it == m_.nodes.end() || !it->second.group || Rand(4) == 0) {
        Put(p, RandomValue(), false, &sm);
      }
    } else if (r < 70) {
      OpenSlot();
    } else if (r < 88 && !slots_.empty()) {
      SlotModel& sm = slots_[static_cast<size_t>(Rand(static_cast<int>(slots_.size())))];
      WalkSlot(sm, Rand(3) != 0);
    } else {
      Path g = RandomGroup(5);
      CheckGet(RandomKeyUnder(g));
    }
  }

  void Run(int steps, int batch) {
    static const int dumpAt =
        std::getenv("CV_MODEL_DUMP_AT") ? std::atoi(std::getenv("CV_MODEL_DUMP_AT")) : -1;
    for (step_ = 0; step_ < steps; ++step_) {
      if (step_ == dumpAt) DumpIndex("before");
      RandomStep();
      if (step_ == dumpAt) DumpIndex("after");
      if (HasFailure()) return;
      CheckSlots();
      if (HasFailure()) return;
      CheckStructure();
      if (HasFailure()) return;
      if (step_ % batch == batch - 1) {
        CheckWhole();
        if (HasFailure()) return;
      }
    }
    CheckStructure();
    CheckWhole();
    // Everything is still there after closing and opening the file again.
    for (SlotModel& sm : slots_) s().CloseSlot(sm.slot);
    slots_.clear();
    w_.Reopen();
    CheckWhole();
    CheckStructure();
  }

  StoreWorld w_;
  Model m_;
  std::vector<SlotModel> slots_;
  std::mt19937 rng_{12345};
  int step_ = 0;
  int maxLevel_ = 0;
  size_t maxPages_ = 0;
  bool ffKeys_ = false;  // components beginning with FF FF now and then
};

TEST_P(StoreModelTest, RandomOperationsMatchTheModel) {
  std::vector<unsigned> seeds = {1u, 2u, 3u, 4u};
  // CV_MODEL_SEEDS=N runs seeds 1..N, each as long as seed 4 (a long soak, by hand).
  if (const char* n = std::getenv("CV_MODEL_SEEDS")) {
    seeds.clear();
    for (unsigned i = 1; i <= static_cast<unsigned>(std::atoi(n)); ++i)
      seeds.push_back(i + 100);
  }
  if (const char* one = std::getenv("CV_MODEL_SEED"))
    seeds = {static_cast<unsigned>(std::atoi(one))};
  for (unsigned seed : seeds) {
    SCOPED_TRACE(seed);
    rng_.seed(seed);
    Run(seed == 4 || seed > 100 ? 12000 : 3000, 100);
    if (HasFailure()) return;
    // Start over on a fresh file.
    for (SlotModel& sm : slots_) s().CloseSlot(sm.slot);
    slots_.clear();
    m_.nodes.clear();
    s().CloseStoreFile(1);
    ASSERT_TRUE(s().CreateStoreFile(1, "/t.db"));
  }
  // The runs grew trees with more than one index level.
  EXPECT_GE(maxLevel_, 2) << maxPages_ << " pages";
  std::printf("largest file %zu pages, root level %d\n", maxPages_, maxLevel_);
}

// Components beginning with FF FF, many 63 bytes long, stand in groups whose end starts a
// page: the group end's separator must sort after all of them.
TEST_P(StoreModelTest, KeysFromFFFFMatchTheModel) {
  ffKeys_ = true;
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    rng_.seed(seed);
    Run(3000, 100);
    if (HasFailure()) return;
    for (SlotModel& sm : slots_) s().CloseSlot(sm.slot);
    slots_.clear();
    m_.nodes.clear();
    s().CloseStoreFile(1);
    ASSERT_TRUE(s().CreateStoreFile(1, "/t.db"));
  }
  EXPECT_GE(maxLevel_, 2) << maxPages_ << " pages";
}

// Database-shaped keys (support/database_shaped_ops.h) through a 16-page cache, the checker
// after every operation. The seeds met these faults of the store: a page left unnamed by a
// put or delete of (k)(m)(0) beside a page starting with the opening of (k)(m), or by the
// delete of a group (k)(0)() beside one starting with the opening of (k) (seeds 4, 5, 11,
// 80); an error in the file reported on a valid tree when a page came to start inside a
// group (k)(0) (seeds 3, 83).
TEST(StoreModelDatabaseShaped, RandomOperationsKeepTheFileSound) {
  for (unsigned seed : {3u, 4u, 5u, 11u, 80u, 83u}) {
    EXPECT_EQ(RunDatabaseShapedOps(seed, 3000), "") << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(CacheSizes, StoreModelTest,
                         ::testing::Values(size_t{4096}, size_t{11}),
                         [](const auto& info) { return "cache" + std::to_string(info.param); });

}  // namespace
}  // namespace cv::test
