// The dialogue context: the screen, the console and the key reader, and the program-wide
// dialogue state (page marks, the key that ended the last line edit, the help topic, the
// recorded call location of reports, the hook that writes the store before a report, the
// destinations of a printed list, where a copied list entry goes). One object per program;
// every prompt, editor and report takes it. It knows nothing of files or stores: the program
// installs the hooks that reach them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/keycode.h"
#include "platform/screen.h"
#include "ui/help_topics.h"
#include "ui/key_reader.h"
#include "ui/list_destination.h"

namespace cv {

// The two page-mark flags: more above, more below.
struct PageMarks {
  bool above = false;
  bool below = false;
  bool operator==(const PageMarks&) const = default;
};

class Dialog {
 public:
  Dialog(Screen& screen, Console& console)
      : screen(screen), console(console), keys(screen, console) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  KeyCode GetKey() { return keys.GetKey(); }
  void Beep() { console.Beep(); }
  void Beep3() {
    for (int i = 0; i < 3; ++i) console.Beep();
  }
  // What every report does before it shows anything: stop macro playback, then write the
  // store's dirty pages.
  void PrepareReport() {
    keys.macros().StopMacros();
    if (flushStore) flushStore();
  }

  Screen& screen;
  Console& console;
  KeyReader keys;

  PageMarks pageMarks;
  // The key that ended the last EditLine.
  KeyCode lastEditKey = 0;
  // The help topic F1 shows (ui/help_topics.h).
  int helpTopic = help::None;
  // The location shown in reports as "xxxx:xxxx" while an outermost call is recorded
  // (see CallScope in ui/error_reports.h); 0 when none is.
  uint32_t callLocation = 0;

  std::function<void()> flushStore;
  // The file picker run by F2 in the file-name field: true and the name when a file was
  // picked. While it is empty, F2 in the file-name field beeps.
  std::function<bool(const std::string& defaultExt, int capacity, std::string& name)> pickFile;
  // Where the scrolling lists print (Ctrl-PrtSc). While it is empty, printing a list is
  // unsuccessful.
  ListPrinting listPrinting;
  // Puts the text of a list entry into the field clipboard of the open file (the copy key
  // of a scrolling list). The shell fills it while a file is open; while it is empty, the
  // copy key does nothing.
  std::function<void(std::string_view text)> copyToClipboard;
};

// Shows menu `n` on row 24 and returns the chosen item (1-based), 0 for Esc (MenuChoose of
// the dialogue's key reader).
inline int MenuChoose(Dialog& d, int n) { return MenuChoose(d.keys, n); }

}  // namespace cv
