// The key reader every screen goes through. GetKey reads the console and handles, for
// every screen, the keys that are never delivered: Ins flips the insert mode, F1 shows
// help for the current topic (through a hook the program installs). The menu driver
// (MenuChoose, the mode indicator, macro feeding, Alt shortcuts) is built on this class.
#pragma once
#include <functional>

#include "platform/console.h"
#include "platform/keycode.h"
#include "platform/screen.h"

namespace cv {

class KeyReader {
 public:
  KeyReader(Screen& screen, Console& console) : screen_(screen), console_(console) {}

  // The next key for a screen. Ins and F1 are handled here and never returned.
  // Throws whatever the console throws (ScriptEnded when a key script is used up).
  KeyCode GetKey();
  // One key from the console: sets the cursor shape for the insert mode while waiting
  // and hides the cursor after the key.
  KeyCode GetRawKey();

  Screen& screen() { return screen_; }
  Console& console() { return console_; }

  // Insert mode: block cursor, typed characters are inserted. Starts off.
  bool insertToggle = false;
  // The help screen is up: F1 is then passed on to it.
  bool helpActive = false;
  // A macro is playing back (macro playback comes with the macro unit).
  bool macroPlaying = false;
  // The key most recently read.
  KeyCode lastKey = 0;
  // Shows help for the current topic; F1 is ignored while it is empty.
  std::function<void()> showHelp;

 private:
  Screen& screen_;
  Console& console_;
};

}  // namespace cv
