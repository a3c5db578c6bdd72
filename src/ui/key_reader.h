// The key reader every screen goes through, and the menus on the bottom row.
//
// KeyReader::GetKey is the only way screens read keys. On top of the console it shows the
// mode indicator (row 0, columns 0 to 26), sets the cursor shape for the insert mode while
// waiting, writes the store's dirty pages once during a long wait (through a hook), feeds
// keys from a playing macro, turns Alt-letters into a menu choice (F2, then the letter,
// then MenuAccept), composes two-key characters, and handles F1 (help) and Ins (insert
// toggle): those two are never delivered.
//
// MenuChoose shows one of the fixed menus of MenuTables on row 24, lets the user pick an
// item and returns its number (1-based), 0 for Esc.
//
// The macro unit reaches the reader through its plug point (ui/macro_player.h; NoMacros until
// one is plugged in), the shell through the hooks below; an empty hook does nothing (no file
// is open, no link path, no idle flush).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keycode.h"
#include "platform/screen.h"
#include "ui/macro_player.h"

namespace cv {

// The menu being shown: its item texts in order.
struct MenuRecord {
  std::vector<std::string> items;
  int count() const { return static_cast<int>(items.size()); }
};

// The items of menu `n` of MenuTables; no items for a number that is not a menu.
MenuRecord LoadMenu(int n);

// The bottom-row line of a menu: the text written at column 0, and for each item the
// column of its marker ("_", or "■" while selected).
struct MenuLine {
  std::string text;
  std::vector<int> markers;
};

// Lays the items out: "  _ " before each item when the sum of (length + 4) is at most 80,
// else " _ " when that sum minus the item count is at most 80, else " _".
MenuLine LayOutMenu(const MenuRecord& menu);
// Shows menu `n` on row 24 as a screen's menu line, nothing selected.
void ShowMenuLine(Screen& screen, int n);

// What GetKey delivers before reading the console again.
enum class PendingState : uint8_t {
  None = 0,
  Partner = 1,    // reading the partner of a composition
  Key = 2,        // deliver the pending key next
  AltLetter = 3,  // deliver the pending Alt letter next, when a menu waits for a key
};

class KeyReader {
 public:
  // A long wait: this many polls of kIdlePollMs with no key (about three seconds) before
  // the idle flush is tried. A terminal is polled by time, not by a count of tight polls.
  static constexpr int kIdlePolls = 150;
  static constexpr int kIdlePollMs = 20;

  KeyReader(Screen& screen, Console& console) : screen_(screen), console_(console) {}
  // Not copied: the macro player it starts with is its own member.
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // The next key for a screen. Ins and F1 are handled here and never returned.
  // Throws whatever the console throws (ScriptEnded when a key script is used up).
  KeyCode GetKey();
  // One key from the console, after the idle wait; composes two-key characters and
  // handles the macro resume, F9 and nickname keys. Clears the Alt shortcut, the menu
  // waiting flag and any pending key first.
  KeyCode GetRawKey();
  // Row 0, columns 0 to 26: the macro state, else the link path, else "F1: Help  F2: Menu".
  void ShowModeIndicator();

  Screen& screen() { return screen_; }
  Console& console() { return console_; }

  // ---- state read and set by the screens ----
  // Insert mode: block cursor, typed characters are inserted. Starts off.
  bool insertToggle = false;
  // The help screen is up: F1 is then passed on to it.
  bool helpActive = false;
  // A menu is choosing: the pause key and the nickname keys are off.
  bool menuActive = false;
  // The key most recently delivered (or taken as F1 / Ins).
  KeyCode lastKey = 0;

  // ---- state of the Alt shortcuts and compositions ----
  PendingState pendingState = PendingState::None;
  KeyCode pendingKey = 0;
  // Set by a menu just before it reads a key; a pending Alt letter is delivered only then.
  bool menuWaiting = false;
  // The last key moved a menu's highlight to an item by its first letter.
  bool letterMatched = false;
  // The keys being delivered come from an Alt shortcut.
  bool altShortcut = false;

  // ---- hooks the program installs ----
  // Shows help for the current topic; F1 is ignored while it is empty.
  std::function<void()> showHelp;
  // Writes the store's dirty pages, stopping when a key arrives; true when one did.
  // Tried once per long wait; no idle polling at all while it is empty.
  std::function<bool()> flushInterruptible;
  // A file is open for browsing (the macro indicator and the macro keys need one).
  std::function<bool()> fileIsOpen;
  // The link path shown in the mode indicator; empty while the base file is shown.
  std::function<std::string()> linkPath;

  // ---- the macro unit's plug point ----
  // REQUIRES: `player` outlives the reader's use of it.
  void PlugMacros(MacroPlayer& player) { macros_ = &player; }
  MacroPlayer& macros() { return *macros_; }

 private:
  bool FileIsOpen() const { return fileIsOpen && fileIsOpen(); }
  // The next key of a playing macro: false when none plays or it stopped or paused
  // without one (the keyboard is read then).
  bool MacroKey(KeyCode& k);
  // Polls for a key; after a long wait runs the idle flush once.
  void IdleWait();
  // The composition of a character of the compose set with the key that follows it.
  KeyCode Compose(KeyCode first);

  Screen& screen_;
  Console& console_;
  bool composing_ = false;
  NoMacros noMacros_;
  MacroPlayer* macros_ = &noMacros_;
};

// The Alt-letter table: the upper-case key of a US keyboard for an Alt-letter code
// (0x0110 to 0x0132), a lower-case placeholder that no menu item starts with for the
// scan codes of Enter, Ctrl, the apostrophe and left Shift; 0 for other codes.
char AltShortcutLetter(KeyCode code);

// The result of composing `first` with `second`, or 0 when the pair is not in the table.
// The compose set holds only character 255, the table the one triple (255, 255, 255).
bool InComposeSet(KeyCode k);
uint8_t ComposeTable(uint8_t first, uint8_t second);

// Shows menu `n` on row 24 and returns the chosen item (1-based), 0 for Esc. While a
// macro plays back, the macro's recorded answer is returned without showing anything.
int MenuChoose(KeyReader& keys, int n);

}  // namespace cv
