// The help topics the program sets and the help texts of help/ stay in step: every topic a
// screen, prompt or message names (a help:: name used in src/) has its text, every text has
// a topic that something sets, and no topic is set as a bare number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace cv {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = CORVANTA_SOURCE_DIR;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of ui/help_topics.h and their numbers.
std::map<std::string, int> TopicNames() {
  std::map<std::string, int> names;
  const std::string header = ReadAll(kSource / "src/ui/help_topics.h");
  const std::regex constant(R"(constexpr int (\w+) = (\d+);)");
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it)
    names[(*it)[1]] = std::stoi((*it)[2]);
  return names;
}

TEST(HelpTopics, EveryTopicSetHasItsTextAndEveryTextATopic) {
  const std::map<std::string, int> names = TopicNames();
  ASSERT_FALSE(names.empty());
  std::set<int> set;
  std::vector<std::string> bareNumbers;
  const std::regex use(R"(help::(\w+))");
  const std::regex bare(R"((helpTopic\s*=|SetHelpTopic\s*\()\s*\d)");
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource / "src")) {
    if (!e.is_regular_file() || e.path().filename() == "help_topics.h") continue;
    const std::string text = ReadAll(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it) {
      const auto found = names.find((*it)[1]);
      ASSERT_NE(found, names.end()) << e.path() << " uses help::" << (*it)[1];
      if (found->second != 0) set.insert(found->second);
    }
    if (std::regex_search(text, bare)) bareNumbers.push_back(e.path().string());
  }
  EXPECT_EQ(bareNumbers, std::vector<std::string>{})
      << "name the topic in src/ui/help_topics.h and set it by that name";

  std::set<int> texts;
  for (const fs::directory_entry& e : fs::directory_iterator(kSource / "help"))
    if (e.path().extension() == ".txt") texts.insert(std::stoi(e.path().filename().string()));
  std::vector<int> withoutText, withoutTopic;
  for (int t : set)
    if (!texts.count(t)) withoutText.push_back(t);
  for (int t : texts)
    if (!set.count(t)) withoutTopic.push_back(t);
  EXPECT_EQ(withoutText, std::vector<int>{})
      << "topics set in the code without a text in help/";
  EXPECT_EQ(withoutTopic, std::vector<int>{}) << "texts in help/ of topics nothing sets";
}

}  // namespace
}  // namespace cv
