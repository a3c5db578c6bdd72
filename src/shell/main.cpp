// corvanta: the database program. Runs in the terminal it was started from, or headless
// with a key script (--keys / --keys-file).
#include <iostream>
#include <string>
#include <vector>

#include "platform/posixfs.h"
#include "platform/terminal.h"
#include "shell/launch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  cv::PosixFileSystem fs;
  try {
    return cv::RunCorvanta(args, fs, cv::OpenTerminalConsole, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // The terminal is given back by the console's destructor before this runs.
    std::cerr << "corvanta: " << e.what() << '\n';
    return cv::kExitFailure;
  }
}
