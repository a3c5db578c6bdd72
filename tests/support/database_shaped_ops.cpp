/*
 * Applies the same seeded random operations to a store and to a std::map, and returns a text for
 * the first difference, checker problem or StoreFault. An empty result means that none came up.
 */
#include "support/database_shaped_ops.h"

#include <map>
#include <random>

#include "store/store_check.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

std::string Comp(const std::string& bytes) { return OneComponentKey(bytes); }
std::string Byte(int n) { return Comp(std::string(1, static_cast<char>(n))); }

}  // namespace

std::string RunDatabaseShapedOps(unsigned seed, int ops, size_t cachePages) {
  std::mt19937 rng(seed);
  // R(n) gives 0 to n - 1. All draws share one generator, so adding or moving a draw changes what
  // a given seed runs.
  auto R = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  StoreWorld w(cachePages);
  if (!w.store->CreateStoreFile(1, "/t.db")) return "the file could not be created";
  Store& s = *w.store;
  std::map<std::string, std::string> model;  // entries only, by full key
  int op = 0;
  std::string key;
  const char* what = "";
  // Reads op, what and key when it is called, so these are set before each store call; a fault
  // caught below then names the operation that raised it.
  auto where = [&] { return "op " + std::to_string(op) + " (" + what + " " + Hex(key) + ")"; };
  try {
    for (; op < ops; ++op) {
      const int top = 1 + R(18);
      const std::string mid =
          R(4) ? Byte(R(8)) : Comp(std::string{'\x80', static_cast<char>(1 + R(200))});
      const std::string leaf = R(3) == 0 ? Byte(R(256))
                                         : Comp(std::string(static_cast<size_t>(1 + R(20)),
                                                            static_cast<char>('a' + R(3))) +
                                                std::to_string(R(50)));
      key = Byte(top) + mid + leaf;
      const int kind = R(10);
      if (kind < 6) {
        what = "put";
        const std::string v(static_cast<size_t>(R(5) == 0 ? R(256) : R(12)),
                            static_cast<char>('A' + R(26)));
        s.StorePut(1, key, v);
        model[key] = v;
      } else if (kind < 9) {
        what = "delete";
        s.StoreDelete(1, key);
        model.erase(key);
      } else {
        what = "delete group";
        const std::string g = Byte(top) + mid;
        // The store is given the group as g plus a zero byte, while the model drops the keys that
        // begin with g itself. Those keys are adjacent in the map and start at lower_bound(g).
        key = g + '\0';
        s.StoreDelete(1, key);
        for (auto it = model.lower_bound(g);
             it != model.end() && it->first.compare(0, g.size(), g) == 0;)
          it = model.erase(it);
      }
      s.FlushStore();
      const std::vector<std::string> problems = CheckStoreImage(w.DiskImage());
      if (!problems.empty()) return where() + ": " + problems.front();
      // The last operation is read back as well: with 120 operations this happens after 0, 50, 100
      // and 119.
      if (op % 50 == 0 || op == ops - 1)
        for (const auto& [k, v] : model) {
          std::string got;
          if (!s.StoreGet(1, k, got) || got != v)
            return where() + ": StoreGet of " + Hex(k) + " differs from the model";
        }
    }
  } catch (const StoreFault& f) {
    return where() + ": the store reported " + f.what;
  }
  return {};
}

}  // namespace cv::test
