// The narrow door to the machine for screen and keyboard. The program draws into a Screen
// and reads keys from a Console; a backend (terminal or headless script) implements it.
#pragma once
#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "platform/keycode.h"
#include "platform/screen.h"

namespace cv {

// Thrown by a headless console when the key script is used up while the program waits for
// a key. The program then ends as closing the file and pressing Esc would. Recovery points
// never catch it (it is not an Escape).
struct ScriptEnded {};

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen as it is now (the terminal redraws changed cells; headless: nothing).
  virtual void Refresh(const Screen& screen) = 0;
  // Waits for a key (showing the screen first) and returns its code.
  virtual KeyCode ReadKey(const Screen& screen) = 0;
  // True when a key is waiting; takes nothing.
  virtual bool KeyPressed() = 0;
  // True when no key will ever come: the next ReadKey ends the program (a key script used
  // up). Nobody waits at such a console, so the work of a long wait is left to the end.
  virtual bool InputEnded() const { return false; }
  // The error sound.
  virtual void Beep() = 0;
  // Waits about `ms` milliseconds (animations); headless consoles return at once.
  virtual void Pause(int ms) = 0;
  // The clock that long work times its keyboard polls by: the steady clock here. A
  // headless console counts the readings instead, so that a key script stops such work
  // after the same amount of it on a fast machine and on a loaded one.
  virtual std::chrono::steady_clock::time_point PollClock() {
    return std::chrono::steady_clock::now();
  }
  // Empties the keyboard buffer: keys typed ahead before a warning must not answer it.
  virtual void DiscardTypeAhead(const Screen& screen) {
    while (KeyPressed()) ReadKey(screen);
  }
  // The PC shift-state byte (bit 2 Ctrl, bit 3 Alt, bits 0/1 Shift), where known.
  virtual uint8_t ShiftState() { return 0; }
  // The program ends by itself (Esc at the file-name field); the screen is still the one
  // the user last saw. Headless: writes it once more when the key script was used up.
  virtual void EndOfProgram(const Screen& screen) { (void)screen; }
  // The signal that asked the program to end (SIGTERM, SIGHUP), 0 when none did. Once it
  // is set, KeyPressed is true and ReadKey throws ScriptEnded, so that the program ends as
  // closing the file and pressing Esc would.
  virtual int EndSignal() const { return 0; }
};

}  // namespace cv
