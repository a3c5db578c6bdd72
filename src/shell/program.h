// The program's object graph, built once in main: the screen, the console that shows it
// and gives keys, the dialogue context, the file system, the critical-error flags and
// prompt, the block layer, the keyed store with its on-screen reports, and the session
// through which the file loop reaches a database.
// Members are declared in dependency order: each refers only to those above it.
#pragma once
#include <memory>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/critical.h"
#include "platform/filesystem.h"
#include "platform/screen.h"
#include "screens/macro_playback.h"
#include "shell/session.h"
#include "store/block_file.h"
#include "store/store.h"
#include "ui/dialog.h"
#include "ui/error_reports.h"
#include "ui/store_reports.h"

namespace cv {

class Program {
 public:
  // REQUIRES: console is not null; fs outlives the program. cachePages is the page cache's
  // buffer count (CachePagesFromSetting reads the setting).
  Program(std::unique_ptr<Console> console, FileSystem& fs, size_t cachePages);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Screen screen;
  const std::unique_ptr<Console> console;
  Dialog dialog;
  FileSystem& fs;
  CriticalFlags criticalFlags;
  CriticalErrorPrompt criticalPrompt;
  BlockIo blocks;
  ScreenStoreEvents storeEvents;
  Store store;
  // Today's date and the time for what the program writes (CORVANTA_TODAY, CORVANTA_NOW).
  Clock clock;
  // Macro playback, plugged into the key reader.
  MacroPlayback macros;
  std::unique_ptr<DatabaseSession> session;
};

// The page cache's buffer count from the text of CORVANTA_CACHE_PAGES (null or not a number:
// the default of 65536); never fewer than 11.
size_t CachePagesFromSetting(const char* setting);

}  // namespace cv
