// Every #include "..." of src/ and tools/ points at its own layer or at one below it. The
// table is the layer plan of the README; a new layer or edge is added here and there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::set<std::string>>& LayersBelow() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"platform", {}},
      {"store", {"platform"}},
      {"values", {"platform"}},
      {"database", {"store", "values", "platform"}},
      {"output", {"database", "store", "values", "platform"}},
      {"definition", {"database", "store", "values", "platform"}},
      {"ui", {"platform", "store", "values"}},
      {"screens", {"ui", "output", "database", "store", "values", "platform"}},
      {"shell", {"screens", "ui", "output", "database", "store", "values", "platform"}},
      {"tools", {"definition", "output", "database", "store", "values", "platform"}},
  };
  return table;
}

struct Include {
  std::string file;
  int line;
  std::string target;
};

std::vector<Include> QuotedIncludes(const fs::path& file, const fs::path& root) {
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch m;
    if (std::regex_search(text, m, quoted))
      found.push_back({fs::relative(file, root).string(), line, m[1]});
  }
  return found;
}

// The layer a file of the tree belongs to: the folder under src/, or "tools".
std::string LayerOf(const fs::path& relative) {
  auto part = relative.begin();
  if (*part == "tools") return "tools";
  ++part;
  return part->string();
}

// Problems of one include: a target outside the table, or a layer that is not below.
std::string Check(const std::string& layer, const Include& inc) {
  auto slash = inc.target.find('/');
  if (slash == std::string::npos) return {};  // a neighbour in the same folder
  std::string to = inc.target.substr(0, slash);
  const auto& table = LayersBelow();
  if (!table.count(to)) return {};  // not a layer folder (tools' own subfolders)
  if (to == layer || table.at(layer).count(to)) return {};
  return inc.file + ":" + std::to_string(inc.line) + ": layer " + layer + " includes " +
         inc.target + ", which is not below it";
}

TEST(Architecture, EveryIncludePointsAtItsOwnLayerOrOneBelow) {
  const fs::path root = CORVANTA_SOURCE_DIR;
  std::vector<std::string> problems;
  int files = 0;
  for (const char* top : {"src", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      ++files;
      fs::path rel = fs::relative(entry.path(), root);
      std::string layer = LayerOf(rel);
      if (!LayersBelow().count(layer)) {
        problems.push_back(rel.string() + ": folder " + layer + " is not a layer");
        continue;
      }
      for (const auto& inc : QuotedIncludes(entry.path(), root))
        if (auto p = Check(layer, inc); !p.empty()) problems.push_back(p);
    }
  }
  EXPECT_GT(files, 100);
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(Architecture, TheCheckCatchesAnUpwardInclude) {
  struct Case {
    const char* layer;
    const char* target;
    bool allowed;
  } cases[] = {
      {"store", "platform/filesystem.h", true},
      {"store", "database/catalogue.h", false},
      {"values", "store/store.h", false},
      {"database", "ui/dialog.h", false},
      {"ui", "database/catalogue.h", false},
      {"ui", "store/store.h", true},
      {"screens", "shell/session.h", false},
      {"screens", "definition/definition.h", false},
      {"tools", "screens/browse_screen.h", false},
      {"tools", "definition/definition.h", true},
      {"database", "neighbour.h", true},
  };
  for (const auto& c : cases) {
    Include inc{"f.cpp", 1, c.target};
    EXPECT_EQ(Check(c.layer, inc).empty(), c.allowed) << c.layer << " -> " << c.target;
  }
}

}  // namespace
