// A new database (CreateDatabase: the groups (1), (2), (3)(5), (4)(5)(1), (5), (6)(5)) in
// slot 1 of an in-memory store, for the tests of records, field definitions and layouts, and
// helpers that read groups back as plain lists.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {

class DatabaseTest : public StoreTest {
 protected:
  explicit DatabaseTest(size_t cachePages = 64) : StoreTest(cachePages) {
    s().CloseStoreFile(1);
    EXPECT_TRUE(CreateDatabase(s(), 1, "/db.db"));
  }
  void Reopen() { w_.Reopen("/db.db"); }

  // The keys of the group at `path` (one-component keys), in order.
  std::vector<std::string> Keys(const std::string& path) {
    std::vector<std::string> out;
    const int slot = s().OpenSubtree(1, path);
    std::string key;
    while (s().StoreNextKey(slot, key)) out.push_back(key);
    s().CloseSlot(slot);
    return out;
  }
  // (key, value) of every entry of the group at `path`.
  std::vector<std::pair<std::string, std::string>> Entries(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    const int slot = s().OpenSubtree(1, path);
    std::string key, value;
    ValueKind kind;
    while (s().StoreNext(slot, key, value, &kind))
      if (kind == ValueKind::Entry) out.emplace_back(key, value);
    s().CloseSlot(slot);
    return out;
  }
};

}  // namespace cv::test
