// Every #include "..." of src/ and tools/ points at its own layer or at one below it. The
// table is the layer plan of the README; a new layer or edge is added here and there.
// Inside each folder the units (a header and its .cpp) include each other without a cycle,
// so that each unit can be read, and tested, on top of the ones it uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

// ---- cycles between units ----

// Unit -> the units it includes.
using UnitGraph = std::map<std::string, std::set<std::string>>;

// The unit of a file: its path without the extension ("src/screens/record_paint").
std::string UnitOf(const fs::path& relative) {
  return (relative.parent_path() / relative.stem()).generic_string();
}

// The unit an include of `file` names: a layer folder's file under src/, else a neighbour.
std::string IncludedUnit(const fs::path& file, const std::string& target) {
  const fs::path t(target);
  const auto slash = target.find('/');
  if (slash != std::string::npos && LayersBelow().count(target.substr(0, slash)))
    return UnitOf(fs::path("src") / t);
  return UnitOf(file.parent_path() / t);
}

// One cycle of the graph as "a -> b -> a", or "" when there is none.
std::string FindCycle(const UnitGraph& graph) {
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::string cycle;
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    marks[unit] = Mark::OnPath;
    path.push_back(unit);
    const auto edges = graph.find(unit);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (marks[next] == Mark::OnPath) {
          auto from = std::find(path.begin(), path.end(), next);
          for (auto it = from; it != path.end(); ++it) cycle += *it + " -> ";
          cycle += next;
          return true;
        }
        if (marks[next] == Mark::Unseen && visit(next)) return true;
      }
    }
    path.pop_back();
    marks[unit] = Mark::Done;
    return false;
  };
  for (const auto& [unit, edges] : graph)
    if (marks[unit] == Mark::Unseen && visit(unit)) break;
  return cycle;
}

// The units of the folders and their includes within the same folder.
UnitGraph UnitsOf(const fs::path& root, const std::vector<std::string>& folders) {
  UnitGraph graph;
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const fs::path rel = fs::relative(entry.path(), root);
      const std::string unit = UnitOf(rel);
      auto& edges = graph[unit];
      for (const auto& inc : QuotedIncludes(entry.path(), root)) {
        const std::string to = IncludedUnit(rel, inc.target);
        if (to != unit && fs::path(to).parent_path() == rel.parent_path()) edges.insert(to);
      }
    }
  }
  return graph;
}

// The folders whose units are checked for cycles: every layer folder under src/ and every
// folder of tools/.
std::vector<std::string> SourceFolders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& [layer, below] : LayersBelow())
    if (layer != "tools") folders.push_back("src/" + layer);
  for (const auto& entry : fs::recursive_directory_iterator(root / "tools"))
    if (entry.is_directory()) folders.push_back(fs::relative(entry.path(), root).string());
  return folders;
}

TEST(Architecture, NoUnitIncludesItselfThroughOthers) {
  // The units of a folder are read and tested bottom up, each on top of the ones it uses:
  // the store's group helpers and fixed keys below the field, layout and record units, the
  // writers' and readers' interfaces below the formats, the definition model below its
  // reader, builder and printer, the record key loop and the shared entry helpers below
  // the screens, the screen set above.
  const fs::path root = CORVANTA_SOURCE_DIR;
  const UnitGraph graph = UnitsOf(root, SourceFolders(root));
  EXPECT_GT(graph.size(), 100u);
  EXPECT_TRUE(graph.count("src/screens/record_paint"));
  EXPECT_TRUE(graph.count("src/database/catalogue"));
  EXPECT_TRUE(graph.count("src/output/export_writer"));
  EXPECT_TRUE(graph.count("src/definition/definition_model"));
  EXPECT_TRUE(graph.count("tools/make/modes"));
  EXPECT_EQ(FindCycle(graph), "");
}

TEST(Architecture, TheCycleCheckFindsACycle) {
  const struct {
    UnitGraph graph;
    std::string cycle;
  } cases[] = {
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}, ""},
      {{{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}, ""},
      {{{"a", {"b"}}, {"b", {"a"}}}, "a -> b -> a"},
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "b -> c -> b"},
      {{{"a", {"x"}}, {"b", {"c"}}, {"c", {"d"}}, {"d", {"b"}}}, "b -> c -> d -> b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FindCycle(c.graph), c.cycle);
  EXPECT_EQ(IncludedUnit("src/screens/add_screen.cpp", "screens/entry_helpers.h"),
            "src/screens/entry_helpers");
  EXPECT_EQ(IncludedUnit("tools/make/main.cpp", "modes.h"), "tools/make/modes");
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
