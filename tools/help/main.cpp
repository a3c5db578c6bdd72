// corvanta-help HELP_DIR OUT: compiles the help texts into the help file CVRUN.HLP.
//
// HELP_DIR holds one UTF-8 text a topic, named by its topic number and a few words
// ("004-browse-all.txt"). Each becomes the topic's fixed record (store/help_file.h); a text
// that does not fit (more than 21 lines, a line longer than 60 characters), a character code
// page 437 lacks, a number outside 1 to 255 or a number given twice is refused: the file, the
// line and what is wrong go to stderr, nothing is written and the exit status is 1.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "store/help_file.h"

namespace {

namespace fs = std::filesystem;

// The topic number a file name starts with; 0 when it starts with none.
int TopicOfName(const std::string& name) {
  int n = 0;
  size_t i = 0;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && i < 4; ++i)
    n = n * 10 + (name[i] - '0');
  return i == 0 ? 0 : n;
}

// The lines of a text: split at line ends (LF, CR LF); a last line end ends the last line.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Fail(const std::string& what) {
  std::cerr << what << "\n";
  return false;
}

// One topic's text as its record; false with the reason told.
bool CompileTopic(const fs::path& file, std::string& record) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return Fail(file.string() + ": cannot be read");
  std::vector<std::string> lines = LinesOf(text.str());
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t bad = 0;
    std::optional<std::string> cp437 = cv::Utf8ToCp437(lines[i], &bad);
    if (!cp437)
      return Fail(file.string() + ": line " + std::to_string(i + 1) + ", character " +
                  std::to_string(bad + 1) + ": not UTF-8 of a character of code page 437");
    lines[i] = *cp437;
  }
  std::string error;
  record = cv::HelpTopicRecord(lines, error);
  if (!error.empty()) return Fail(file.string() + ": " + error);
  return true;
}

bool Compile(const fs::path& dir, std::vector<std::string>& records) {
  std::map<int, fs::path> topics;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    const int topic = TopicOfName(name);
    if (topic < 1 || topic > cv::kMaxHelpTopic)
      return Fail(e.path().string() +
                  ": the name must start with a topic number from 1 to 255");
    if (!topics.emplace(topic, e.path()).second)
      return Fail(e.path().string() + ": topic " + std::to_string(topic) + " is also " +
                  topics[topic].string());
  }
  if (ec) return Fail(dir.string() + ": " + ec.message());
  bool ok = true;
  for (const auto& [topic, file] : topics) {
    records.resize(static_cast<size_t>(topic));
    ok = CompileTopic(file, records[static_cast<size_t>(topic - 1)]) && ok;
  }
  return ok;
}

constexpr const char* kUsage =
    "usage: corvanta-help HELP_DIR OUT   compile the help texts of HELP_DIR into the help "
    "file OUT\n"
    "exit: 0 done, 1 failed (the text, the line and what is wrong on stderr), 2 bad usage\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  std::vector<std::string> records;
  if (!Compile(argv[1], records)) return 1;
  const std::string out = argv[2];
  const std::string part = out + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    const std::string bytes = cv::HelpFileBytes(records);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      std::cerr << part << ": cannot be written\n";
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(part, out, ec);
  if (ec) {
    std::cerr << out << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
