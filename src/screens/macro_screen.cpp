/*
 * Runs the F9 and F1 windows as a small state machine: RunMacroScreen picks the first state from
 * the key and the player, and MacroScreens goes from state to state until Leave. The list starts a
 * macro through the player and the menus can stop it, while the step list is only read from the
 * catalogue. changed_ collects whether playback was started or stopped, and that answer tells the
 * player whether to bring its playing flag back. What was on the screen is saved before the first
 * window and restored after the last.
 */
#include "screens/macro_screen.h"

#include <optional>
#include <vector>

#include "screens/macro_texts.h"
#include "store/page_format.h"
#include "ui/help_topics.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kTop = 2, kBottom = 22, kLeft = 12, kListRight = 46, kStepsRight = 67;
constexpr int kRowsTop = 6, kRowsBottom = 20;
constexpr size_t kNameColumns = 20;
constexpr size_t kStepColumns = 50;  // columns 16 to 65
constexpr std::string_view kListPrompt =
    "To play back a macro, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
constexpr std::string_view kResumeHint =
    "To resume, display the proper screen, then press F10.  To stop, press F9.";

// PlayOther is the list opened from the paused menu: Esc goes back to that menu instead of
// leaving.
enum class State { Leave, List, PlaybackMenu, PausedMenu, ErrorMenu, PlayOther };

// The catalogue slot is read once, at construction, so the player must have settled its catalogue
// before.
class MacroScreens {
 public:
  MacroScreens(Dialog& d, Store& store, MacroPlayback& player)
      : d_(d), store_(store), player_(player), cat_(player.catalogueFile()) {}

  bool Run(State state) {
    // The ground is saved once, at the width of the wider window. PlayOther and DrawSteps put it
    // back before drawing, or the step window would show beside the narrower list.
    d_.screen.SaveRect(saved_, kTop, kLeft, kBottom, kStepsRight);
    while (state != State::Leave) state = Step(state);
    return changed_;
  }

 private:
  State Step(State state) {
    switch (state) {
      case State::List:
        List(help::MacroList);
        return State::Leave;
      case State::PlayOther:
        d_.screen.RestoreRect(saved_);
        return List(help::PlayOther) ? State::Leave : State::PausedMenu;
      case State::PlaybackMenu:
        return Menu(menu::Playback, help::PlaybackMenu);
      case State::PausedMenu:
        return Menu(menu::Paused, help::PausedMenu);
      case State::ErrorMenu:
        return Menu(menu::Playback, help::ErrorMenu);
      case State::Leave:
        break;
    }
    return State::Leave;
  }

  std::string MacroName(std::string_view macroKey) {
    MacroHeader h;
    std::string value;
    if (!store_.StoreGet(cat_, MacroPartPath(macro::Headers) + std::string(macroKey), value))
      return {};
    return DecodeMacroHeader(value, h) ? h.name : std::string(kBrokenMacroName);
  }

  // The macro list; true once a macro plays.
  bool List(int topic) {
    d_.helpTopic = topic;
    DrawDoubleBox(d_.screen, kTop, kLeft, kBottom, kListRight, "Macros");
    d_.screen.PutText(attr::Text, 4, 16, "Name");
    d_.screen.PutText(attr::Text, 4, 37, "Nickname");
    const int headers = store_.OpenSubtree(cat_, MacroPartPath(macro::Headers));
    if (headers < 0) return false;
    ListContext list(d_);
    ListWindow window{kRowsTop, kRowsBottom, kLeft + 2, kListRight - 2, kRowsTop - 1, kRowsTop};
    ListEntries entries;
    const ListSource source = StoreGroupSource(
        store_, headers, [](std::string_view, std::string_view value, ValueKind) {
          MacroHeader h;
          if (!DecodeMacroHeader(value, h)) return std::string(kBrokenMacroName);
          std::string name = h.name;
          // Cut or padded to 20 characters so that the nicknames line up.
          name.resize(kNameColumns, ' ');
          return name + NicknameText(h.nickname);
        });
    ListMode mode = ListMode::FirstPage;
    if (!player_.playedMacro().empty()) {  // the highlight starts on the played macro
      entries = {player_.playedMacro()};
      // entries holds one key, so the last row in use is the top row too.
      window.lastRow = window.cursorRow = window.top;
      mode = ListMode::Refresh;
    }
    bool plays = false;
    for (;;) {
      ShowPrompt(d_, kListPrompt);
      const KeyCode k = ScrollList(list, mode, window, entries, source);
      mode = ListMode::Keep;
      if (k == key::Esc) break;
      std::string macroKey;
      // Row 8 is entry 2, as the rows start at 6. In an empty list no row passes the size check,
      // and Enter ends in a beep.
      const size_t row = static_cast<size_t>(window.cursorRow - window.top);
      if ((k == key::Enter || k == key::F10) && row < entries.size())
        macroKey = entries[row];
      else if (IsNicknameKey(k))
        (void)store_.StoreGet(cat_, MacroPartPath(macro::Nicknames) + NicknameComponent(k),
                              macroKey);
      // While a macro is paused this starts a call, and the paused macro comes back when the new
      // one ends. A macro without steps is refused and the list stays open.
      if (!macroKey.empty() && player_.StartPlayback(macroKey)) {
        plays = changed_ = true;
        break;
      }
      d_.Beep();
    }
    store_.CloseSlot(headers);
    return plays;
  }

  std::string EntryText(int steps, const std::string& key, const std::string& value,
                        ValueKind kind) {
    if (kind == ValueKind::Group) {
      // Stays empty when the group cannot be opened or its kind does not decode; the line then
      // shows the general word for a snapshot.
      std::optional<MacroStep> snapshotKind;
      const int decl = store_.OpenSubtree(steps, key);
      std::string v;
      MacroStep s;
      if (decl >= 0) {
        if (store_.StoreGet(decl, KeyByte(macro::SnapshotKindStep), v) && DecodeMacroStep(v, s))
          snapshotKind = s;
        store_.CloseSlot(decl);
      }
      return SnapshotStepText(snapshotKind, kStepColumns);
    }
    // Shown here as dots, though playing deletes such entries when it meets them.
    if (value.empty()) return EmptyStepText(kStepColumns);
    MacroStep step;
    if (!DecodeMacroStep(value, step)) return std::string(kBrokenMacroName);
    StepContext context;
    if (IsSpecialStep(step) && step.keys[1] == static_cast<KeyCode>(MacroFunction::Playback)) {
      const std::string name = MacroName(step.text);
      if (!name.empty()) context.calledName = name;
    }
    return StepText(step, context, kStepColumns);
  }

  // The steps of the played macro, on the page that holds the current step.
  void DrawSteps() {
    d_.screen.RestoreRect(saved_);
    DrawDoubleBox(d_.screen, kTop, kLeft, kBottom, kStepsRight, "Macro steps");
    d_.screen.PutText(attr::Text, 4, 16, MacroName(player_.playedMacro()) + ":");
    const std::string path = MacroPartPath(macro::Steps) + player_.playedMacro();
    if (!store_.StoreHas(cat_, path)) return;
    const int steps = store_.OpenSubtree(cat_, path);
    if (steps < 0) return;
    std::vector<std::string> lines;
    // Stays 0 when the current step is not among those read, which shows the first page.
    size_t current = 0;
    std::string key, value;
    ValueKind kind = ValueKind::None;
    constexpr size_t kMostSteps = 4096;
    while (lines.size() < kMostSteps && store_.StoreNext(steps, key, value, &kind)) {
      if (key == player_.currentStepKey()) current = lines.size();
      lines.push_back(EntryText(steps, key, value, kind));
    }
    store_.CloseSlot(steps);
    const size_t page = kRowsBottom - kRowsTop + 1;
    // A page has 15 rows: step 17, counted from 0, gives first = 15 and stands on row 8.
    const size_t first = current / page * page;
    for (size_t i = first; i < lines.size() && i < first + page; ++i) {
      const int row = kRowsTop + static_cast<int>(i - first);
      d_.screen.PutText(attr::Text, row, kLeft + 2,
                        std::string(i == current ? "\xFE " : "_ ") + lines[i]);
    }
  }

  // Esc leaves the macro as it was (the error menu says how to go on).
  State Menu(int menuNumber, int topic) {
    DrawSteps();
    d_.helpTopic = topic;
    // The player's playing flag is clear while the screens run, so a recorded step does not answer
    // this menu.
    const int item = MenuChoose(d_, menuNumber);
    if (item == 1) {
      player_.StopPlayback();
      changed_ = true;
      ShowMessage(d_, kMacroStoppedMessage);
      return State::Leave;
    }
    if (item == 2 && menuNumber == menu::Paused) return State::PlayOther;
    if (topic == help::ErrorMenu) ShowMessage(d_, kResumeHint);
    return State::Leave;
  }

  Dialog& d_;
  Store& store_;
  MacroPlayback& player_;
  const int cat_;
  ScreenRect saved_;
  bool changed_ = false;
};

}  // namespace

bool RunMacroScreen(Dialog& d, Store& store, MacroPlayback& player, KeyCode key, bool playing) {
  const int topic = d.helpTopic;
  int cursorRow = 0, cursorCol = 0;
  d.screen.GetCursor(cursorRow, cursorCol);
  ScreenRect promptRow;
  d.screen.SaveRect(promptRow, kPromptRow, 0, kPromptRow, Screen::kCols - 1);
  State first = State::List;
  // F1 is tested first because a failed macro is paused as well and would get the paused menu.
  if (key == key::F1)
    first = State::ErrorMenu;
  else if (player.Paused())
    first = State::PausedMenu;
  else if (playing)
    first = State::PlaybackMenu;
  MacroScreens screens(d, store, player);
  ScreenRect work;
  d.screen.SaveRect(work, kTop, kLeft, kBottom, kStepsRight);
  const bool changed = screens.Run(first);
  d.screen.RestoreRect(work);
  d.screen.RestoreRect(promptRow);
  d.screen.SetCursor(cursorRow, cursorCol);
  d.helpTopic = topic;
  return changed;
}

}  // namespace cv
