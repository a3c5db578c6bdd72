#include "shell/launch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/headless.h"
#include "platform/keyscript.h"
#include "shell/command_line.h"
#include "shell/file_loop.h"
#include "shell/program.h"
#include "ui/help_window.h"

namespace cv {
namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return false;
  text = buf.str();
  return true;
}

// The directory of the running program's own file; empty when it cannot be told.
std::string ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

void RunLoop(Program& program, const CommandLine& cmd) {
  const char* path = std::getenv("PATH");
  const std::vector<std::string> helpDirectories =
      HelpDirectories(ProgramDirectory(), path ? path : "");
  program.dialog.keys.showHelp = [&] {
    ShowHelp(program.dialog, program.blocks, helpDirectories);
  };
  Corvanta shell(program.dialog, program.fs, *program.session);
  program.dialog.keys.fileIsOpen = [&shell] { return shell.fileIsOpen(); };
  shell.Run(cmd.file);
  program.dialog.keys.fileIsOpen = nullptr;  // the shell ends here
  program.dialog.keys.showHelp = nullptr;
}

// What the run's end tells its caller: 128 + the signal that asked the program to end
// (as a shell shows a process ended by that signal; the file was closed first), else a
// failure when a file was closed without its last changes or was reported damaged, else
// success.
struct RunEnd {
  int status = kExitOk;
  bool changesLost = false;
  bool damaged = false;
};

RunEnd EndOf(const Program& program) {
  RunEnd end;
  end.changesLost = program.store.uncommittedCloses() > 0;
  end.damaged = program.storeEvents.damageReported();
  if (end.changesLost || end.damaged) end.status = kExitFailure;
  if (const int sig = program.console->EndSignal()) end.status = 128 + sig;
  return end;
}

void ReportEnd(const RunEnd& end, std::ostream& err) {
  if (end.changesLost)
    err << "corvanta: the last changes to a file could not be saved; it is as it was at "
           "its last save\n";
  if (end.damaged)
    err << "corvanta: a file was reported damaged; corvanta-dump --check FILE lists its "
           "problems\n";
}

}  // namespace

int RunCorvanta(const std::vector<std::string>& args, FileSystem& fs,
                const TerminalFactory& terminal, std::ostream& screenOut, std::ostream& err) {
  CommandLine cmd;
  std::string error;
  if (!ParseCommandLine(args, cmd, error)) {
    err << "corvanta: " << error << '\n' << UsageText();
    return kExitUsage;
  }
  if (cmd.help) {
    screenOut << UsageText();
    return kExitOk;
  }

  if (!cmd.headless()) {
    std::unique_ptr<Console> console = terminal ? terminal(error) : nullptr;
    if (!console) {
      err << "corvanta: " << (error.empty() ? "no terminal" : error) << '\n';
      return kExitFailure;
    }
    RunEnd end;
    {
      Program program(std::move(console), fs,
                      CachePagesFromSetting(std::getenv("CORVANTA_CACHE_PAGES")));
      RunLoop(program, cmd);
      end = EndOf(program);
    }  // the terminal is given back here, before anything is written to it
    ReportEnd(end, err);
    return end.status;
  }

  std::string text;
  if (cmd.keys) {
    text = *cmd.keys;
  } else if (!ReadWholeFile(*cmd.keysFile, text)) {
    err << "corvanta: cannot read the key script " << *cmd.keysFile << '\n';
    return kExitUsage;
  }
  KeyScript script = ParseKeyScript(text);
  if (!script.ok()) {
    err << "corvanta: " << script.error << '\n';
    return kExitUsage;
  }
  std::ofstream fileOut;
  if (cmd.screenOut) {
    fileOut.open(*cmd.screenOut, std::ios::binary | std::ios::trunc);
    if (!fileOut) {
      err << "corvanta: cannot write the screen output " << *cmd.screenOut << '\n';
      return kExitUsage;
    }
  }
  std::ostream& out = cmd.screenOut ? static_cast<std::ostream&>(fileOut) : screenOut;

  auto owned = std::make_unique<HeadlessConsole>(std::move(script.items), out);
  HeadlessConsole& console = *owned;  // owned by the program below, which outlives its use
  Program program(std::move(owned), fs,
                  CachePagesFromSetting(std::getenv("CORVANTA_CACHE_PAGES")));
  RunLoop(program, cmd);
  out.flush();
  const RunEnd end = EndOf(program);
  ReportEnd(end, err);
  int status = end.status;
  if (!out) {
    err << "corvanta: the screen output could not be written\n";
    status = kExitFailure;
  }
  if (!console.ended() && console.keysLeft() > 0)
    err << "unused keys: " << console.keysLeft() << '\n';
  err << "beeps: " << console.beeps() << '\n';
  return status;
}

}  // namespace cv
