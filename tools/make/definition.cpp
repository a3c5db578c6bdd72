// corvanta-make DEFINITION OUT.db: builds a database file from a readable definition.
#include "definition/definition.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "definition/definition_builder.h"
#include "modes.h"
#include "platform/posixfs.h"

namespace cv::tools {

namespace {

// Reads a regular file straight into `text`, sized once (a CSV of the records may be
// large); anything else (a pipe) through a stream.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  // A pipe has no file size, so the error set here sends it to the stream copy below.
  std::error_code sizeError;
  const uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError) {
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Drops the tail that was not filled if the file shrank after its size was taken.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
      error = "cannot read the file";
      return false;
    }
    // A short read leaves the end and fail flags set, and peek would then report the end without
    // looking. Once they are cleared, bytes beyond the told size, as in a file that has grown, are
    // found and appended below.
    in.clear();
    if (in.peek() == std::char_traits<char>::eof()) return true;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  text += s.str();
  return true;
}

// Keeps the slash, so a name can be added directly: "defs/stock.def" gives "defs/", while
// "stock.def" gives an empty string, which means the current directory.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int RunDefinition(int argc, char** args) {
  if (argc != 2) {
    std::fputs("usage: corvanta-make DEFINITION OUT.db\n", stderr);
    return 2;
  }
  const std::string defPath = args[0];
  const std::string outPath = args[1];
  std::string text, error;
  if (!ReadWholeFile(defPath, text, error)) {
    std::fprintf(stderr, "corvanta-make: %s: %s\n", defPath.c_str(), error.c_str());
    return 1;
  }
  const std::string dir = DirectoryOf(defPath);
  // Files named in the definition are looked up beside it, not in the current directory; a name
  // starting with "/" is taken as it is.
  auto readFile = [&dir](const std::string& name, std::string& out, std::string& why) {
    return ReadWholeFile(!name.empty() && name[0] == '/' ? name : dir + name, out, why);
  };
  Definition def;
  DefinitionProblems problems;
  ParseDefinition(text, defPath, readFile, def, problems);
  // The raw sections are checked only after a parse without problems. Both steps add to one list,
  // and the output is not begun until that list is empty.
  if (problems.empty()) CheckRawSections(def, problems);
  if (!problems.empty()) {
    for (const std::string& m : problems.Messages()) std::fprintf(stderr, "%s\n", m.c_str());
    return 1;
  }
  PosixFileSystem fs;
  if (!BuildDatabaseFile(def, fs, outPath, error)) {
    std::fprintf(stderr, "corvanta-make: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace cv::tools
