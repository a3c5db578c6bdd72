#include "ui/key_reader.h"

#include <algorithm>
#include <array>

#include "ui/menu_tables.h"

namespace cv {

namespace {

constexpr int kIndicatorWidth = 27;
constexpr int kMenuRow = 24;
constexpr KeyCode kFirstAltCode = 0x0110;
constexpr KeyCode kLastAltCode = 0x0132;

// Indexed by scan code 0x10 .. 0x32. b, g, h and j stand for the scan codes of Enter,
// Ctrl, the apostrophe and left Shift: no menu item starts with them in either case.
constexpr std::string_view kAltLetters = "QWERTYUIOP[]bgASDFGHJKL;h`j\\ZXCVBNM";
static_assert(kAltLetters.size() == kLastAltCode - kFirstAltCode + 1);

constexpr char kUnselected = '_';
constexpr char kSelected = '\xFE';  // "■"

struct ComposeTriple {
  uint8_t first, second, result;
};
constexpr std::array<ComposeTriple, 1> kComposeTable = {{{255, 255, 255}}};

uint8_t FirstChar(const std::string& item) {
  return item.empty() ? 0 : static_cast<uint8_t>(item[0]);
}

// Restores the menu-active flag on every way out of a menu.
class MenuActiveScope {
 public:
  explicit MenuActiveScope(KeyReader& keys) : keys_(keys), saved_(keys.menuActive) {
    keys.menuActive = true;
  }
  ~MenuActiveScope() { keys_.menuActive = saved_; }
  MenuActiveScope(const MenuActiveScope&) = delete;
  MenuActiveScope& operator=(const MenuActiveScope&) = delete;

 private:
  KeyReader& keys_;
  bool saved_;
};

// One menu on the bottom row while it is choosing.
class MenuView {
 public:
  MenuView(Screen& screen, const MenuRecord& menu)
      : screen_(screen), menu_(menu), line_(LayOutMenu(menu)) {}

  void Draw() {
    screen_.ClearRows(kMenuRow, kMenuRow, attr::Frame);
    screen_.PutText(attr::Frame, kMenuRow, 0, line_.text);
  }

  // Moves the highlight to item `k` (0-based).
  void Select(int k) {
    if (selected_ >= 0) Paint(selected_, kUnselected, attr::Frame);
    selected_ = k;
    Paint(k, kSelected, attr::Bright);
    screen_.SetCursor(kMenuRow, line_.markers[k]);
  }

  int selected() const { return selected_; }
  int count() const { return menu_.count(); }
  int last() const { return count() - 1; }

  // The first item after the selected one, wrapping, whose first character is `a` or
  // `b`; -1 when none is.
  int Search(uint8_t a, uint8_t b) const {
    for (int step = 1; step <= count(); ++step) {
      int k = (selected_ + step) % count();
      uint8_t c = FirstChar(menu_.items[k]);
      if (c == a || c == b) return k;
    }
    return -1;
  }

  // No other item starts with the selected item's first character (exactly).
  bool SelectedLetterIsUnique() const {
    uint8_t c = FirstChar(menu_.items[selected_]);
    for (int k = 0; k < count(); ++k)
      if (k != selected_ && FirstChar(menu_.items[k]) == c) return false;
    return true;
  }

 private:
  void Paint(int k, char marker, uint8_t attribute) {
    int col = line_.markers[k];
    screen_.PutChars(kMenuRow, col, std::string_view(&marker, 1));
    screen_.PutAttr(attribute, kMenuRow, col, static_cast<int>(menu_.items[k].size()) + 2);
  }

  Screen& screen_;
  const MenuRecord& menu_;
  MenuLine line_;
  int selected_ = -1;
};

int RunMenu(KeyReader& keys, const MenuRecord& menu) {
  if (menu.count() == 0) return 0;
  Screen& screen = keys.screen();
  MenuView view(screen, menu);
  view.Draw();
  view.Select(0);

  bool first = true;
  int answer = 0;
  for (;;) {
    keys.menuWaiting = true;
    KeyCode k = keys.GetKey();
    if (first) {
      first = false;
      // The search of an Alt letter starts at item 1, so that item 1 itself can match.
      if (keys.altShortcut && key::IsChar(k) && k == FirstChar(menu.items[0]))
        view.Select(view.last());
    }
    if (k == key::MenuAccept) {
      if (!(keys.letterMatched && view.SelectedLetterIsUnique())) k = key::MenuIgnore;
    } else {
      keys.letterMatched = false;
    }

    if (k == key::Enter || k == key::F10 || k == key::MenuAccept) {
      answer = view.selected() + 1;
      break;
    }
    if (k == key::Esc) {
      answer = 0;
      break;
    }
    const int sel = view.selected();
    if (k == key::BkSpc || k == key::Left || k == key::BkTab) {
      view.Select(sel == 0 ? view.last() : sel - 1);
    } else if (k == key::Char(' ') || k == key::Right || k == key::Tab) {
      view.Select(sel == view.last() ? 0 : sel + 1);
    } else if (k == key::Home) {
      view.Select(0);
    } else if (k == key::End) {
      view.Select(view.last());
    } else if (key::IsChar(k)) {
      uint8_t c = static_cast<uint8_t>(k);
      if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
      uint8_t lower = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
      int found = view.Search(c, lower);
      if (found >= 0) {
        view.Select(found);
        keys.letterMatched = true;
      }
    }
    // Any other key is ignored without a sound.
  }
  screen.ClearRows(kMenuRow, kMenuRow, attr::Frame);
  return answer;
}

}  // namespace

MenuRecord LoadMenu(int n) {
  MenuRecord m;
  for (std::string_view item : MenuTables(n)) m.items.emplace_back(item);
  return m;
}

MenuLine LayOutMenu(const MenuRecord& menu) {
  int width = 0;
  for (const std::string& item : menu.items) width += static_cast<int>(item.size()) + 4;
  std::string_view prefix = "  _ ";
  int markerOffset = 2;
  if (width > Screen::kCols) {
    prefix = width - menu.count() <= Screen::kCols ? " _ " : " _";
    markerOffset = 1;
  }
  MenuLine line;
  for (const std::string& item : menu.items) {
    line.markers.push_back(static_cast<int>(line.text.size()) + markerOffset);
    line.text += prefix;
    line.text += item;
  }
  return line;
}

void ShowMenuLine(Screen& screen, int n) {
  screen.ClearRows(kMenuRow, kMenuRow, attr::Frame);
  screen.PutText(attr::Frame, kMenuRow, 0, LayOutMenu(LoadMenu(n)).text);
}

char AltShortcutLetter(KeyCode code) {
  if (code < kFirstAltCode || code > kLastAltCode) return 0;
  return kAltLetters[code - kFirstAltCode];
}

bool InComposeSet(KeyCode k) {
  if (!key::IsChar(k)) return false;
  for (const ComposeTriple& t : kComposeTable)
    if (t.first == k) return true;
  return false;
}

uint8_t ComposeTable(uint8_t first, uint8_t second) {
  for (const ComposeTriple& t : kComposeTable)
    if (t.first == first && t.second == second) return t.result;
  return 0;
}

void KeyReader::ShowModeIndicator() {
  std::string text;
  uint8_t attribute = attr::Frame;
  if (macros_->Paused()) {
    text = FileIsOpen() ? "Macro paused (F10: Resume)" : "Macro paused";
    attribute = attr::Bright;
  } else if (macros_->Playing()) {
    text = "Playing back macro";
    attribute = attr::Bright;
  } else {
    if (linkPath) text = linkPath();
    if (text.empty()) text = "F1: Help  F2: Menu";
  }
  text.resize(kIndicatorWidth, ' ');
  screen_.PutText(attribute, 0, 0, text);
}

void KeyReader::IdleWait() {
  // A used-up key script ends the program at the next read, and the close commits: a flush
  // there would be a second commit of the same work.
  if (!flushInterruptible || console_.KeyPressed() || console_.InputEnded()) return;
  console_.Refresh(screen_);
  for (int polls = 0; polls < kIdlePolls; ++polls) {
    console_.Pause(kIdlePollMs);
    if (console_.KeyPressed()) return;
  }
  // Once per wait: whether the flush finished or a key stopped it, the reader now simply
  // waits for the key.
  flushInterruptible();
}

KeyCode KeyReader::Compose(KeyCode first) {
  composing_ = true;
  pendingState = PendingState::Partner;
  KeyCode partner;
  try {
    partner = GetKey();
  } catch (...) {
    composing_ = false;
    throw;
  }
  composing_ = false;
  if (key::IsChar(partner)) {
    uint8_t result = ComposeTable(static_cast<uint8_t>(first), static_cast<uint8_t>(partner));
    if (result != 0) {
      pendingState = PendingState::None;
      return result;
    }
  }
  // Not a composition: the first key now, its partner next.
  pendingState = PendingState::Key;
  pendingKey = partner;
  return first;
}

bool KeyReader::MacroKey(KeyCode& k) {
  if (!macros_->Playing()) return false;
  k = macros_->NextKey();
  return macros_->Playing();
}

KeyCode KeyReader::GetRawKey() {
  for (;;) {
    altShortcut = false;
    menuWaiting = false;
    pendingState = PendingState::None;
    ShowModeIndicator();
    if (!helpActive) screen_.SetCursorShape(insertToggle ? CursorBlock : CursorNormal);
    IdleWait();
    KeyCode k = console_.ReadKey(screen_);
    screen_.SetCursorShape(CursorHidden);

    if (InComposeSet(k) && !composing_) k = Compose(k);

    // The resume key of a paused macro.
    if (k == key::F10 && macros_->Paused() && !menuActive && FileIsOpen()) {
      macros_->Resume();
      if (KeyCode played = 0; MacroKey(played)) return played;
      continue;
    }
    // F9 and the nickname keys start macros while a file is open and no menu chooses.
    const bool nickname = macros_->IsNicknameKey(k);
    if ((k == key::F9 || nickname) && !menuActive && FileIsOpen()) {
      const bool ran = macros_->RunNicknameKey(k);
      if (KeyCode played = 0; MacroKey(played)) return played;
      // A Ctrl-letter whose key starts no macro is typed as its character, also while a
      // macro is paused; one whose macro ended without giving a key is used up.
      if (ran) continue;
      if (k >= key::Ctrl('a') && k <= key::Ctrl('z')) return static_cast<KeyCode>(k - 0x0200);
      continue;
    }
    return k;
  }
}

KeyCode KeyReader::GetKey() {
  for (;;) {
    KeyCode k = 0;
    const bool playing = MacroKey(k);
    ShowModeIndicator();
    if (!playing) {
      if (pendingState == PendingState::Key) {
        k = pendingKey;
        pendingState = PendingState::None;
      } else if (pendingState == PendingState::AltLetter && menuWaiting) {
        k = pendingKey;
        pendingState = PendingState::Key;
        pendingKey = key::MenuAccept;
      } else {
        k = GetRawKey();
        if (char letter = AltShortcutLetter(k)) {
          pendingKey = static_cast<uint8_t>(letter);
          pendingState = PendingState::AltLetter;
          altShortcut = true;
          k = key::F2;
        }
      }
    }
    lastKey = k;
    if (k == key::F1) {
      if (!helpActive && showHelp) {
        helpActive = true;
        try {
          showHelp();
        } catch (...) {
          helpActive = false;
          throw;
        }
        helpActive = false;
      }
      continue;
    }
    if (k == key::Ins) {
      insertToggle = !insertToggle;
      continue;
    }
    return k;
  }
}

int MenuChoose(KeyReader& keys, int n) {
  MenuActiveScope active(keys);
  if (keys.macros().Playing()) return keys.macros().PlayChoice(n);
  return RunMenu(keys, LoadMenu(n));
}

}  // namespace cv
