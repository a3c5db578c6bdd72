// corvanta: the database program. Runs in the terminal it was started from, or headless
// with a key script (--keys / --keys-file).
#include <iostream>
#include <string>
#include <vector>

#include "platform/posixfs.h"
#include "shell/launch.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const cv::TerminalFactory terminal = [](std::string& error) -> std::unique_ptr<cv::Console> {
    error = "the terminal is not supported yet; use --keys or --keys-file";
    return nullptr;
  };
  cv::PosixFileSystem fs;
  try {
    return cv::RunCorvanta(args, fs, terminal, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "corvanta: " << e.what() << '\n';
    return cv::kExitFailure;
  }
}
