#include "shell/program.h"

#include "shell/plainsession.h"

namespace cv {

Program::Program(std::unique_ptr<Console> consoleIn, FileSystem& fsIn)
    : console(std::move(consoleIn)),
      dialog(screen, *console),
      fs(fsIn),
      criticalPrompt(dialog),
      blocks(fs, criticalFlags, criticalPrompt),
      session(std::make_unique<PlainFileSession>(blocks)) {
  screen.SetCursorShape(CursorHidden);
  // A cancelled critical error abandons the command and returns to the recovery point.
  criticalFlags.failCriticalErrors = false;
}

}  // namespace cv
