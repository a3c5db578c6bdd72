/*
 * Turns the argument list into a CommandLine in one pass, then checks the combinations of options.
 * Options with a value share one path through a table of names and member pointers; the first
 * error stops the parse.
 */
#include "shell/command_line.h"

#include <string_view>

namespace cv {

std::string UsageText() {
  return "usage: corvanta [--keys SCRIPT | --keys-file PATH] [--screen-out PATH] [FILE]\n"
         "exit: 0 done, 1 failed (the reason on stderr), 2 bad usage or key script\n";
}

bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out,
                      std::string& error) {
  out = CommandLine{};
  struct Valued {
    std::string_view name;
    std::optional<std::string> CommandLine::*field;
  };
  static constexpr Valued kValued[] = {{"--keys", &CommandLine::keys},
                                       {"--keys-file", &CommandLine::keysFile},
                                       {"--screen-out", &CommandLine::screenOut}};
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is not an option and is taken as the FILE.
    if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        out.help = true;
        continue;
      }
      // Only the first '=' splits: "--keys=a=b" gives the value "a=b", and "--keys=" an empty
      // value that still counts as given.
      const size_t eq = arg.find('=');
      const std::string_view name = std::string_view(arg).substr(0, eq);
      const Valued* option = nullptr;
      for (const Valued& v : kValued)
        if (v.name == name) option = &v;
      if (!option) {
        error = "unknown option " + std::string(name);
        return false;
      }
      std::string value;
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, so "--keys --help" makes "--help" the
        // script.
        value = args[++i];
      } else {
        error = "option " + std::string(name) + " needs a value";
        return false;
      }
      if ((out.*(option->field)).has_value()) {
        error = "option " + std::string(name) + " given twice";
        return false;
      }
      out.*(option->field) = std::move(value);
      continue;
    }
    if (out.file) {
      error = "only one FILE may be given";
      return false;
    }
    out.file = arg;
  }
  // Checked after the loop, so the order of the options does not matter.
  if (out.keys && out.keysFile) {
    error = "--keys and --keys-file exclude each other";
    return false;
  }
  if (out.screenOut && !out.headless()) {
    error = "--screen-out needs --keys or --keys-file";
    return false;
  }
  return true;
}

}  // namespace cv
