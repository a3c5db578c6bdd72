// From the command line to the end of the run: checks the arguments, reads and checks the
// key script, builds the program's objects on the given file system, runs the file loop
// and reports the headless counts ("unused keys: N", "beeps: N") on `err`.
// A bad command line or key script is reported on `err` before anything starts.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/filesystem.h"

namespace cv {

// Exit statuses of the program.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the run failed (a file could not be written, ...)
constexpr int kExitUsage = 2;    // bad command line or key script; nothing ran

// Makes the console for a run without a key script (the terminal), or nothing with an
// error text when there is none to be had.
using TerminalFactory = std::function<std::unique_ptr<Console>(std::string& error)>;

// `args` are the arguments after the program name. Screens of a headless run go to
// `screenOut` unless --screen-out names a file.
int RunCorvanta(const std::vector<std::string>& args, FileSystem& fs,
                const TerminalFactory& terminal, std::ostream& screenOut, std::ostream& err);

}  // namespace cv
