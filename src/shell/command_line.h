// The program's command line: corvanta [--keys SCRIPT | --keys-file PATH]
// [--screen-out PATH] [FILE]. Parsing is a pure function of the arguments; a bad command
// line gives an error text and nothing else.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace cv {

struct CommandLine {
  std::optional<std::string> keys;       // the script text itself
  std::optional<std::string> keysFile;   // a file holding the script
  std::optional<std::string> screenOut;  // where screens go (stdout when absent)
  std::optional<std::string> file;       // the database to open first (the command tail)
  bool help = false;
  bool headless() const { return keys.has_value() || keysFile.has_value(); }
};

// Options may be written "--keys X" or "--keys=X"; "--" ends the options. False with
// `error` set for an unknown option, a missing value, both script options, a second FILE,
// or --screen-out without a script.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out,
                      std::string& error);

// The usage text, ending in a line end.
std::string UsageText();

}  // namespace cv
