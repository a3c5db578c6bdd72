// A program started with its standard input on a pipe, for printing to a printer command
// (CORVANTA_PRINTER, `lp` by default). The program is started from an argument list,
// never through a shell, so no text a user typed becomes a command; its standard output
// and error go to /dev/null so that it cannot write over the screen. A program that
// stops reading makes writes fail (SIGPIPE is ignored while the pipe is open).
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace cv {

class CommandPipe {
 public:
  CommandPipe() = default;
  CommandPipe(const CommandPipe&) = delete;
  CommandPipe& operator=(const CommandPipe&) = delete;
  ~CommandPipe();  // Finish() when still running

  // False when the program could not be started (not found, not executable).
  bool Start(const std::vector<std::string>& argv);
  // False when the program no longer reads.
  bool Write(std::string_view bytes);
  // Closes the pipe and waits: true when the program ended with status 0.
  bool Finish();

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  void (*oldPipeHandler_)(int) = nullptr;
};

// The argument list of a printer command setting: its words split at blanks; `lp` when
// the setting is missing or blank.
std::vector<std::string> PrinterCommandOf(const char* setting);

}  // namespace cv
