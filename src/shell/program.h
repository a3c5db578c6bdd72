// The program's object graph, built once in main: the screen, the console that shows it
// and gives keys, the dialogue context, the file system, the critical-error flags and
// prompt, the block layer and the session through which the file loop reaches a database.
// Members are declared in dependency order: each refers only to those above it.
#pragma once
#include <memory>

#include "engine/blockfile.h"
#include "platform/console.h"
#include "platform/critical.h"
#include "platform/filesystem.h"
#include "platform/screen.h"
#include "shell/session.h"
#include "ui/dialog.h"
#include "ui/errors.h"

namespace cv {

class Program {
 public:
  // REQUIRES: console is not null; fs outlives the program.
  Program(std::unique_ptr<Console> console, FileSystem& fs);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Screen screen;
  const std::unique_ptr<Console> console;
  Dialog dialog;
  FileSystem& fs;
  CriticalFlags criticalFlags;
  CriticalErrorPrompt criticalPrompt;
  BlockIo blocks;
  std::unique_ptr<DatabaseSession> session;
};

}  // namespace cv
