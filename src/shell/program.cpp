/*
 * Wires the program's objects together and, for each file browsed, builds the set of record-screen
 * parts that serve it. The constructor makes the long-lived objects, then fills hooks in the
 * dialogue, the key reader and the macro player that lead back to the store and file system. The
 * session's browse hook builds a record context and its plugs as locals, so nothing of one file's
 * screens carries over to the next. The cache setting is turned into a page count at the end.
 */
#include "shell/program.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include "database/field_clipboard.h"
#include "database/formula_calculations.h"
#include "database/lookup_files.h"
#include "database/record_validation.h"
#include "platform/command_pipe.h"
#include "screens/browse_screen.h"
#include "screens/edit_commands.h"
#include "screens/linked_browse.h"
#include "screens/list_printing.h"
#include "screens/lookup_file_prompt.h"
#include "screens/lookup_items.h"
#include "screens/macro_screen.h"
#include "screens/output_screen.h"
#include "screens/preset_screen.h"
#include "screens/record_screen_set.h"
#include "screens/sort_screen.h"
#include "screens/validation_commands.h"
#include "shell/store_session.h"
#include "store/page_cache.h"
#include "ui/file_picker.h"

namespace cv {

namespace {

// Installs the dialogue's list copy hook for one scope and empties it again on leaving.
class ListCopyHook {
 public:
  ListCopyHook(Dialog& dialog, std::function<void(std::string_view)> copy) : dialog_(dialog) {
    dialog_.copyToClipboard = std::move(copy);
  }
  // Runs on an exception too, so the dialogue is not left with a copy function that refers to a
  // record context already gone.
  ~ListCopyHook() { dialog_.copyToClipboard = nullptr; }
  ListCopyHook(const ListCopyHook&) = delete;
  ListCopyHook& operator=(const ListCopyHook&) = delete;

 private:
  Dialog& dialog_;
};

// The directory of the file open in `db`, where its lookup files are looked for first.
std::string BaseDirectory(Store& store, int db) {
  const BlockFile* file = store.FileOf(db);
  if (!file) return {};
  const size_t slash = file->path.find_last_of('/');
  // The slash is kept: "/data/a.db" gives "/data/", while a path without a slash gives an empty
  // string.
  return slash == std::string::npos ? std::string() : file->path.substr(0, slash + 1);
}

}  // namespace

Program::Program(std::unique_ptr<Console> consoleIn, FileSystem& fsIn, size_t cachePages)
    : console(std::move(consoleIn)),
      dialog(screen, *console),
      fs(fsIn),
      criticalPrompt(dialog),
      blocks(fs, criticalFlags, criticalPrompt),
      storeEvents(dialog),
      store(blocks, storeEvents, cachePages),
      clock(
          ClockFromSettings(std::getenv("CORVANTA_TODAY"), std::getenv("CORVANTA_NOW")).clock),
      macros(dialog, store, clock),
      session(std::make_unique<StoreSession>(store, dialog)) {
  // The hooks from here on capture this, so they hold only while the Program stays where it was
  // built; its deleted copy operations ensure that.
  dialog.flushStore = [this] { store.FlushStore(); };
  dialog.keys.PlugMacros(macros);
  macros.openScreens = [this](KeyCode k, bool playing) {
    return RunMacroScreen(dialog, store, macros, k, playing);
  };
  dialog.keys.flushInterruptible = [this] { return store.FlushStoreInterruptible(); };
  dialog.pickFile = [this](const std::string& ext, int capacity, std::string& name) {
    return PickFile(dialog, fs, ext, capacity, name);
  };
  dialog.listPrinting = ProgramListPrinting(dialog, blocks, store,
                                            PrinterCommandOf(std::getenv("CORVANTA_PRINTER")));
  // The record screens of an open file: one context per file.
  static_cast<StoreSession&>(*session).browseFile = [this] {
    RecordContext records(dialog, store);
    SortedRecordOrder sortedOrder(store);
    SortScreenUnit sortScreen(sortedOrder);
    records.plugs.sortOrder = &sortedOrder;
    records.plugs.sort = &sortScreen;
    LookupFilePrompt lookupPrompt(dialog);
    LookupFiles links(store, records.db, BaseDirectory(store, records.db), lookupPrompt);
    GuardedLinks guardedLinks(links);
    records.plugs.links = &guardedLinks;
    LookupItems lookupItems(guardedLinks);
    records.plugs.linkedFiles = &lookupItems;
    // Reads the links plug through its pointer, so that plug must be set before this line.
    FormulaCalculations calculations(*records.plugs.links, &sortedOrder);
    records.plugs.calculations = &calculations;
    RecordValidation validation;
    records.plugs.validation = &validation;
    OutputScreenPlug output(
        ExportTools{blocks, clock},
        PrintTools{blocks, clock, PrinterCommandOf(std::getenv("CORVANTA_PRINTER"))});
    records.plugs.output = &output;
    RecordScreenSet screens(records);
    // The command handlers form a chain, each given the one before: notBuilt, zoom, preset, edits,
    // commands. The last becomes the commands plug, while zoom also replaces lookupItems as the
    // linked-files plug.
    NoRecordCommands notBuilt;
    LinkedFileBrowse zoom(dialog, screens.entry, links, lookupItems, sortedOrder, notBuilt);
    records.plugs.linkedFiles = &zoom;
    PresetScreen preset(screens.entry, zoom);
    EditCommands edits(screens.entry, preset);
    ValidationCommands commands(screens.entry, edits);
    records.plugs.commands = &commands;
    // The copy key of a scrolling list fills the clipboard of the file being browsed (the
    // lookup file while zoomed), for as long as this file is open.
    const ListCopyHook copyHook(dialog, [this, &records](std::string_view text) {
      // The slot is read when the copy happens, not when the hook is installed, so it follows a
      // change of records.db.
      CopyToFieldClipboard(store, records.db, text);
    });
    try {
      BrowseFile(records);
    } catch (const ScriptEnded&) {
      // The open record is finished here because rethrowing destroys the screens and plugs.
      screens.entry.FinishOpenRecord(records);
      throw;
    }
  };
  screen.SetCursorShape(CursorHidden);
  // A cancelled critical error abandons the command and returns to the recovery point.
  criticalFlags.failCriticalErrors = false;
}

size_t CachePagesFromSetting(const char* setting) {
  constexpr size_t kDefault = 65536;
  if (setting == nullptr || *setting == '\0') return kDefault;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(setting, &end, 10);
  // The whole text must be a number: "4096k" stops at the "k" and gives the default, as does "0".
  if (*end != '\0' || n == 0) return kDefault;
  // Limits the count at both ends: 5 is raised to kMinCachePages, and 5000000 is cut to 4194304.
  return std::max<size_t>(kMinCachePages,
                          static_cast<size_t>(std::min<unsigned long long>(n, 1u << 22)));
}

}  // namespace cv
