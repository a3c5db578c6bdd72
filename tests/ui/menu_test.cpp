#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keyscript.h"
#include "support/store_fixture.h"
#include "ui/dialog_fixture.h"
#include "ui/fake_macros.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"

namespace cv::test {
namespace {

// Keys typed in the headless key-script syntax.
void Script(FakeConsole& console, std::string_view text) {
  KeyScript s = ParseKeyScript(text);
  ASSERT_TRUE(s.ok()) << s.error;
  for (const ScriptItem& i : s.items) console.Keys({i.code});
}

class MenuTest : public DialogTest {
 protected:
  void Type(std::string_view script) { Script(console, script); }
  int Choose(int menu) { return MenuChoose(dialog, menu); }
  // The menu's row 24 as the user saw it when each key was read.
  void RecordMenuRow() {
    console.onRead = [this](const Screen& s) {
      rows.push_back(s.RowText(24));
      int sel = -1;
      for (int c = 0; c < 80; ++c)
        if (s.At(24, c).ch == 0xFE) sel = c;
      selectedMarker.push_back(sel);
    };
  }
  std::vector<std::string> rows;
  std::vector<int> selectedMarker;
};

// ---- the tables ----

struct TableCase {
  int menu;
  std::vector<std::string> items;
};

TEST(MenuTables, EveryMenuHoldsItsTextsExactly) {
  const std::vector<TableCase> cases = {
      {1, {"Show files"}},
      {2, {"Drive", "Extension"}},
      {3, {"Drive", "Extension", "Path"}},
      {4, {"Show directories"}},
      {5, {"Find", "Add", "Modify", "Remove", "Sort", "Output", "Layout", "Version", "Zoom"}},
      {6, {"Show index", "Find all", "Clear", "Also find", "Invalid records"}},
      {7, {"Show index", "Import from file", "Ditto", "Validation", "Preset", "Zoom"}},
      {8,
       {"Show index", "Import from file", "Ditto", "Validation", "Preset", "Zoom", "Override"}},
      {9, {"Start importing"}},
      {10, {"Show index", "Ditto", "Validation", "Undo", "Zoom"}},
      {11, {"Show index", "Ditto", "Validation", "Undo", "Zoom", "Override"}},
      {12, {"One record", "ALL records"}},
      {13, {"One record", "All found records"}},
      {14, {"Start sorting", "New order", "Modify order", "Unsort"}},
      {15, {"Ascending (\x18)", "Descending (\x19)"}},
      {16, {"Print records", "Export records"}},
      {17, {"Print", "Resume printing", "Align paper", "Number columns"}},
      {18, {"Normal", "Compressed"}},
      {19, {"Normal", "Compressed", "Wide", "Wide compressed"}},
      {20, {"Normal (6 lpi)", "Dense (8 lpi)"}},
      {21, {"Yes", "No"}},
      {22, {"Export", "Resume exporting"}},
      {23, {"Corvanta", "ASCII", "dBASE II", "DIF", "Merge", "dBASE III/IV", "Tessarine"}},
      {25, {"Lookup"}},
      {42, {"Stop playback"}},
      {43, {"Stop playback", "Play other"}},
      {47, {"Show index", "Clear", "Ditto", "Validation", "Undo"}},
      {48, {"Show index", "Clear", "Ditto", "Validation", "Undo", "Override"}},
      {55, {"Add", "Move", "Remove", "Change direction"}},
      {56, {"One page", "ALL pages"}},
      {58, {"Lookup", "Return to base file"}},
  };
  std::vector<bool> used(kMenuCount, false);
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.menu);
    used[c.menu] = true;
    MenuRecord m = LoadMenu(c.menu);
    EXPECT_EQ(m.items, c.items);
    EXPECT_EQ(m.count(), static_cast<int>(c.items.size()));
  }
  for (int n = -1; n <= kMenuCount; ++n) {
    SCOPED_TRACE(n);
    if (n >= 0 && n < kMenuCount && used[n]) continue;
    EXPECT_EQ(LoadMenu(n).count(), 0);
  }
  for (int n = 0; n < kMenuCount; ++n) {
    for (std::string_view item : MenuTables(n)) {
      EXPECT_FALSE(item.empty());
      EXPECT_LE(item.size(), static_cast<size_t>(kMenuItemCapacity));
    }
    EXPECT_LE(MenuTables(n).size(), static_cast<size_t>(kMaxMenuItems));
  }
}

// ---- the line layout ----

struct LayoutCase {
  std::string name;
  MenuRecord menu;
  std::string text;
  std::vector<int> markers;
};

TEST(MenuLayout, ThreeFormsByWidth) {
  // 18 items of 1 character: W = 90, W - 18 = 72: " _ ". 20 items of 1: W = 100, 80: " _ ".
  // 21 items of 1: W = 105, 84: " _".
  auto letters = [](int n) {
    MenuRecord m;
    for (int i = 0; i < n; ++i) m.items.push_back(std::string(1, static_cast<char>('A' + i)));
    return m;
  };
  auto markersEvery = [](int n, int step, int offset) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i * step + offset);
    return v;
  };
  auto join = [](const MenuRecord& m, std::string_view prefix) {
    std::string s;
    for (const std::string& i : m.items) s += std::string(prefix) + i;
    return s;
  };
  MenuRecord m7 = LoadMenu(7), m5 = LoadMenu(5), m8 = LoadMenu(8);
  const std::vector<LayoutCase> cases = {
      {"menu 7, W 75",
       m7,
       "  _ Show index  _ Import from file  _ Ditto  _ Validation  _ Preset  _ Zoom",
       {2, 16, 36, 45, 59, 69}},
      {"menu 5, W 82",
       m5,
       " _ Find _ Add _ Modify _ Remove _ Sort _ Output _ Layout _ Version _ Zoom",
       {1, 8, 14, 23, 32, 39, 48, 57, 67}},
      {"menu 8, W 87, exactly 80 without the blanks",
       m8,
       join(m8, " _ "),
       {1, 14, 33, 41, 54, 63, 70}},
      {"20 items, W 100", letters(20), join(letters(20), " _ "), markersEvery(20, 4, 1)},
      {"21 items, W 105", letters(21), join(letters(21), " _"), markersEvery(21, 3, 1)},
      {"one item", LoadMenu(1), "  _ Show files", {2}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuLine line = LayOutMenu(c.menu);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.markers, c.markers);
  }
}

TEST_F(MenuTest, MenuLineOnRow24WithAttributes) {
  RecordMenuRow();
  screen.PutText(attr::Bright, 24, 0, std::string(80, 'x'));  // a prompt the menu replaces
  Type("<Right><Esc>");
  EXPECT_EQ(Choose(7), 0);

  std::string line =
      "  _ Show index  _ Import from file  _ Ditto  _ Validation  _ Preset  _ Zoom";
  std::string first = line;
  first[2] = '\xFE';
  first.resize(80, ' ');
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], first);
  std::string second = line;
  second[16] = '\xFE';
  second.resize(80, ' ');
  EXPECT_EQ(rows[1], second);

  // After Esc: row 24 is blank in attribute 6.
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_TRUE(AttrIs(24, 0, 80, attr::Frame));
}

TEST_F(MenuTest, SelectedItemIsYellowFromItsMarkerAndTheCursorStandsThere) {
  std::vector<std::vector<uint8_t>> attrs;
  std::vector<int> cursorCols;
  console.onRead = [&](const Screen& s) {
    std::vector<uint8_t> a;
    for (int c = 0; c < 80; ++c) a.push_back(s.At(24, c).attr);
    attrs.push_back(a);
    EXPECT_EQ(s.cursorRow(), 24);
    cursorCols.push_back(s.cursorCol());
  };
  Type("<Tab><Enter>");
  EXPECT_EQ(Choose(5), 2);
  // " _ Find _ Add ...": item 1's marker at 1, item 2's at 8.
  auto expectAttrs = [](const std::vector<uint8_t>& a, int from, int count) {
    for (int c = 0; c < 80; ++c) {
      uint8_t want = (c >= from && c < from + count) ? attr::Bright : attr::Frame;
      EXPECT_EQ(a[c], want) << "column " << c;
    }
  };
  ASSERT_EQ(attrs.size(), 2u);
  expectAttrs(attrs[0], 1, 6);  // marker, blank, "Find"
  expectAttrs(attrs[1], 8, 5);  // marker, blank, "Add"
  EXPECT_EQ(cursorCols, (std::vector<int>{1, 8}));
}

// ---- keys in a menu ----

struct ChoiceCase {
  std::string keys;
  int menu;
  int answer;
};

TEST_F(MenuTest, MovingKeysAndAnswers) {
  const std::vector<ChoiceCase> cases = {
      {"<Enter>", 5, 1},
      {"<F10>", 5, 1},
      {"<Esc>", 5, 0},
      {"<Right><Right><Enter>", 5, 3},
      {"<Space><Tab><Enter>", 5, 3},
      {"<Left><Enter>", 5, 9},  // from item 1 to the last
      {"<BkTab><BkTab><Enter>", 5, 8},
      {"<End><Right><Enter>", 5, 1},  // from the last to item 1
      {"<End><BkSpc><Enter>", 5, 8},
      {"<End><Home><Enter>", 5, 1},
      {"<Up><Down><PgDn><Del><F3><Enter>", 5, 1},  // ignored keys
      {"v<Enter>", 5, 8},
      {"Z<F10>", 5, 9},
      {"q<Enter>", 5, 1},  // no item starts with Q
      {"r<Right>s<Enter>", 5, 5},
      {"n<Enter>", 21, 2},
      {"<Right><Right><Enter>", 21, 1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.keys + " in menu " + std::to_string(c.menu));
    Type(c.keys);
    EXPECT_EQ(Choose(c.menu), c.answer);
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_EQ(console.beeps, 0);  // unused keys are ignored without a sound
    EXPECT_FALSE(dialog.keys.menuActive);
  }
}

TEST_F(MenuTest, LetterSearchInTheFormatMenuWalksBothCases) {
  RecordMenuRow();
  Type("ddd<Enter>");
  EXPECT_EQ(Choose(menu::FileFormat), 6);
  // "  _ Corvanta  _ ASCII  _ dBASE II  _ DIF  _ Merge  _ dBASE III/IV  _ Tessarine"
  // markers: 2, 14, 23, 35, 42, 51, 67.
  EXPECT_EQ(selectedMarker, (std::vector<int>{2, 23, 35, 51}));
}

TEST_F(MenuTest, LetterSearchWrapsAndTakesUpperCase) {
  RecordMenuRow();
  Type("M<Right><Right>DDA<Enter>");
  // Merge (5), Right to dBASE III/IV (6), Tessarine (7), D wraps to dBASE II (3), DIF (4),
  // A: ASCII (2).
  EXPECT_EQ(Choose(menu::FileFormat), 2);
}

TEST_F(MenuTest, InsAndF1AreNeverDeliveredToAMenu) {
  int helpShown = 0;
  dialog.keys.showHelp = [&] { ++helpShown; };
  Type("<Ins><F1><Right><Ins><Ins><Enter>");
  EXPECT_EQ(Choose(5), 2);
  EXPECT_EQ(helpShown, 1);
  EXPECT_TRUE(dialog.keys.insertToggle);
  EXPECT_EQ(console.shapeAtRead, CursorBlock);
}

TEST_F(MenuTest, F1WhileHelpIsShowingIsSwallowed) {
  std::vector<KeyCode> seenInHelp;
  dialog.keys.showHelp = [&] { seenInHelp.push_back(dialog.GetKey()); };
  Type("<F1><F1><F1><Esc>x");
  EXPECT_EQ(dialog.GetKey(), key::Char('x'));
  EXPECT_EQ(seenInHelp, (std::vector<KeyCode>{key::Esc}));
  EXPECT_FALSE(dialog.keys.helpActive);
}

TEST_F(MenuTest, MenuActiveIsSetWhileChoosingAndRestoredAfter) {
  bool activeAtRead = false;
  console.onRead = [&](const Screen&) { activeAtRead = dialog.keys.menuActive; };
  dialog.keys.menuActive = false;
  Type("<Esc>");
  Choose(5);
  EXPECT_TRUE(activeAtRead);
  EXPECT_FALSE(dialog.keys.menuActive);

  // Nested: a menu inside a menu's caller keeps the outer value.
  dialog.keys.menuActive = true;
  Type("<Esc>");
  Choose(5);
  EXPECT_TRUE(dialog.keys.menuActive);

  // Restored also when the key reader throws (the script ends).
  dialog.keys.menuActive = false;
  EXPECT_THROW(Choose(5), ScriptEnded);
  EXPECT_FALSE(dialog.keys.menuActive);
}

// ---- Alt shortcuts ----

// The browse screen's part: GetKey gives F2, the screen opens its menu.
int AltShortcut(Dialog& d, int menu) {
  KeyCode k = d.GetKey();
  EXPECT_EQ(k, key::F2);
  return MenuChoose(d, menu);
}

struct AltCase {
  std::string keys;
  int menu;
  int answer;
  int keysLeft;  // keys the menu did not need
};

TEST_F(MenuTest, AltLetterChoosesAtOnceWhenTheLetterIsUnique) {
  const std::vector<AltCase> cases = {
      {"<Alt-F>x", 5, 1, 1},  // item 1 itself
      {"<Alt-R>x", 5, 4, 1},  {"<Alt-Z>x", 5, 9, 1},  {"<Alt-V>x", 5, 8, 1},
      {"<Alt-N>x", 19, 1, 1}, {"<Alt-C>x", 23, 1, 1}, {"<Alt-T>x", 23, 7, 1},
      {"<Alt-A>x", 23, 2, 1}, {"<Alt-S>x", 14, 1, 1}, {"<Alt-U>x", 14, 4, 1},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(c.keys + " in menu " + std::to_string(c.menu));
    Type(c.keys);
    EXPECT_EQ(AltShortcut(dialog, c.menu), c.answer);
    EXPECT_EQ(static_cast<int>(console.keysLeft()), c.keysLeft);
    EXPECT_EQ(dialog.GetKey(), key::Char('x'));
  }
}

TEST_F(MenuTest, AltLetterStopsOnTheFirstOfTwoItemsAndWaits) {
  const std::vector<AltCase> cases = {
      {"<Alt-W><Enter>", 19, 3, 0},  // "Wide" and "Wide compressed"
      {"<Alt-W><Right><Enter>", 19, 4, 0},
      {"<Alt-D><Enter>", 23, 3, 0},   // "dBASE II" and "dBASE III/IV"
      {"<Alt-D>d<Enter>", 23, 4, 0},  // then on to "DIF"
      {"<Alt-X><Enter>", 5, 1, 0},    // no item: the highlight stays on item 1
      {"<Alt-X><Esc>", 5, 0, 0},
  };
  for (const AltCase& c : cases) {
    SCOPED_TRACE(c.keys + " in menu " + std::to_string(c.menu));
    RecordMenuRow();
    rows.clear();
    selectedMarker.clear();
    Type(c.keys);
    EXPECT_EQ(AltShortcut(dialog, c.menu), c.answer);
    EXPECT_EQ(static_cast<int>(console.keysLeft()), c.keysLeft);
  }
}

TEST_F(MenuTest, AltShortcutHighlightWhileWaiting) {
  RecordMenuRow();
  Type("<Alt-W><Esc>");
  EXPECT_EQ(AltShortcut(dialog, 19), 0);
  // Read of Alt-W (no menu yet), then of Esc with "Wide" selected.
  // "  _ Normal  _ Compressed  _ Wide  _ Wide compressed": markers 2, 12, 26, 34.
  ASSERT_EQ(selectedMarker.size(), 2u);
  EXPECT_EQ(selectedMarker[1], 26);
}

TEST_F(MenuTest, PendingAltLetterNotTakenByAMenuIsDropped) {
  Type("<Alt-F>x<Enter>y");
  EXPECT_EQ(dialog.GetKey(), key::F2);
  EXPECT_TRUE(dialog.keys.altShortcut);
  // The screen does not open a menu: the next raw read drops the pending letter.
  EXPECT_EQ(dialog.GetKey(), key::Char('x'));
  EXPECT_FALSE(dialog.keys.altShortcut);
  EXPECT_EQ(dialog.keys.pendingState, PendingState::None);
  // A menu opened later does not see it either.
  EXPECT_EQ(Choose(5), 1);
  EXPECT_EQ(dialog.GetKey(), key::Char('y'));
}

TEST_F(MenuTest, TypedLetterFollowedByEnterIsNotAnAltShortcut) {
  // Only an Alt letter accepts by itself; a typed letter waits for Enter.
  Type("r");
  EXPECT_THROW(Choose(5), ScriptEnded);
}

TEST(AltLetters, TableByScanCode) {
  EXPECT_EQ(AltShortcutLetter(0x0110), 'Q');
  EXPECT_EQ(AltShortcutLetter(0x0119), 'P');
  EXPECT_EQ(AltShortcutLetter(0x011A), '[');
  EXPECT_EQ(AltShortcutLetter(0x011B), ']');
  EXPECT_EQ(AltShortcutLetter(0x011E), 'A');
  EXPECT_EQ(AltShortcutLetter(0x0126), 'L');
  EXPECT_EQ(AltShortcutLetter(0x0127), ';');
  EXPECT_EQ(AltShortcutLetter(0x0129), '`');
  EXPECT_EQ(AltShortcutLetter(0x012B), '\\');
  EXPECT_EQ(AltShortcutLetter(0x012C), 'Z');
  EXPECT_EQ(AltShortcutLetter(0x0132), 'M');
  EXPECT_EQ(AltShortcutLetter(0x010F), 0);
  EXPECT_EQ(AltShortcutLetter(0x0133), 0);
  EXPECT_EQ(AltShortcutLetter(key::Char('F')), 0);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(AltShortcutLetter(key::Alt(c)), c);
  // The placeholders match no menu item in either case.
  for (KeyCode code : {0x011C, 0x011D, 0x0128, 0x012A}) {
    char p = AltShortcutLetter(static_cast<KeyCode>(code));
    ASSERT_TRUE(p >= 'a' && p <= 'z') << code;
    char upper = static_cast<char>(p - 'a' + 'A');
    for (int n = 0; n < kMenuCount; ++n)
      for (std::string_view item : MenuTables(n))
        EXPECT_TRUE(item[0] != p && item[0] != upper) << item;
  }
}

// ---- composition ----

TEST_F(MenuTest, ComposeCharacterPairs) {
  // 255 255 is one 255; 255 and anything else give both keys in order.
  Type(
      "\xC2\xA0\xC2\xA0"
      "a\xC2\xA0"
      "b\xC2\xA0<Esc>");  // U+00A0 is CP437 255
  EXPECT_EQ(dialog.GetKey(), key::Char(255));
  EXPECT_EQ(dialog.GetKey(), key::Char('a'));
  EXPECT_EQ(dialog.GetKey(), key::Char(255));
  EXPECT_EQ(dialog.GetKey(), key::Char('b'));
  EXPECT_EQ(dialog.GetKey(), key::Char(255));
  EXPECT_EQ(dialog.GetKey(), key::Esc);
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_TRUE(InComposeSet(255));
  EXPECT_FALSE(InComposeSet(key::Char('a')));
  EXPECT_FALSE(InComposeSet(0x01FF));
}

// ---- mode indicator ----

TEST_F(MenuTest, ModeIndicatorTexts) {
  struct Case {
    bool playing, paused, fileOpen;
    std::string link;
    std::string text;
    uint8_t attribute;
  };
  const std::vector<Case> cases = {
      {false, false, false, "", "F1: Help  F2: Menu", attr::Frame},
      {false, false, true,
       "PEOPLE\x1A"
       "TOWNS",
       "PEOPLE\x1A"
       "TOWNS",
       attr::Frame},
      {false, false, true, std::string(40, 'L'), std::string(27, 'L'), attr::Frame},
      {true, false, true, "PEOPLE", "Playing back macro", attr::Bright},
      {true, true, true, "", "Macro paused (F10: Resume)", attr::Bright},
      {false, true, false, "", "Macro paused", attr::Bright},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyReader& k = dialog.keys;
    FakeMacros macros;
    macros.playing = c.playing;
    macros.paused = c.paused;
    k.PlugMacros(macros);
    k.fileIsOpen = [&] { return c.fileOpen; };
    k.linkPath = [&] { return c.link; };
    screen.PutText(attr::Text, 0, 0, std::string(30, '#'));
    k.ShowModeIndicator();
    std::string want = c.text;
    want.resize(27, ' ');
    EXPECT_EQ(Text(0, 0, 27), want);
    EXPECT_TRUE(AttrIs(0, 0, 27, c.attribute));
    EXPECT_EQ(Text(0, 27, 3), "###");
  }
}

TEST_F(MenuTest, GetKeyShowsTheIndicator) {
  Type("a");
  dialog.GetKey();
  EXPECT_EQ(Text(0, 0, 27), "F1: Help  F2: Menu         ");
}

// ---- macros and nickname keys ----

TEST_F(MenuTest, PlayingMacroFeedsKeysAndMenuChoices) {
  std::vector<KeyCode> macro = {key::Char('k'), key::Ins, key::Enter};
  size_t next = 0;
  KeyReader& k = dialog.keys;
  FakeMacros macros;
  k.PlugMacros(macros);
  macros.playing = true;
  macros.nextKey = [&] { return macro[next++]; };
  std::vector<int> asked;
  macros.playChoice = [&](int n) {
    asked.push_back(n);
    return 4;
  };
  EXPECT_EQ(dialog.GetKey(), key::Char('k'));
  EXPECT_EQ(dialog.GetKey(), key::Enter);  // Ins from the macro toggles too
  EXPECT_TRUE(k.insertToggle);
  EXPECT_EQ(Choose(5), 4);
  EXPECT_EQ(asked, (std::vector<int>{5}));
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));  // nothing shown
  EXPECT_EQ(console.reads, 0);
}

TEST_F(MenuTest, F9AndNicknameKeysStartMacrosOnlyWithAFileAndNoMenu) {
  KeyReader& k = dialog.keys;
  bool fileOpen = false;
  k.fileIsOpen = [&] { return fileOpen; };
  std::vector<KeyCode> ran;
  FakeMacros macros;
  k.PlugMacros(macros);
  macros.isNickname = [](KeyCode c) {
    return c == key::Ctrl('q') || c == key::Ctrl('w') || c == key::Ctrl('e');
  };
  // Ctrl-Q has no macro; Ctrl-W's plays; Ctrl-E's ends at once.
  macros.runNickname = [&](KeyCode c) {
    ran.push_back(c);
    if (c == key::Ctrl('w')) macros.playing = true;
    return c != key::Ctrl('q');
  };
  // A key counts only while the macro still plays after giving it; a macro that ends
  // without a key leaves the reader to the keyboard.
  macros.nextKey = [&] { return key::Char('m'); };

  // No file open: delivered unchanged.
  Type("<F9><Ctrl-Q>");
  EXPECT_EQ(dialog.GetKey(), key::F9);
  EXPECT_EQ(dialog.GetKey(), key::Ctrl('q'));
  EXPECT_TRUE(ran.empty());

  fileOpen = true;
  // F9 that starts nothing is dropped; a nickname Ctrl-letter that starts nothing comes
  // as its character; one that starts playback gives the macro's first key.
  Type("<F9><Ctrl-Q><Ctrl-W>");
  EXPECT_EQ(dialog.GetKey(), key::Char(17));
  EXPECT_EQ(dialog.GetKey(), key::Char('m'));
  EXPECT_EQ(ran, (std::vector<KeyCode>{key::F9, key::Ctrl('q'), key::Ctrl('w')}));
  macros.nextKey = [&] {
    macros.playing = false;  // the end of the macro: no key
    return KeyCode{0};
  };
  Type("x");
  EXPECT_EQ(dialog.GetKey(), key::Char('x'));
  // A nickname whose macro ends without a key is used up, not typed.
  Type("<Ctrl-E>y");
  EXPECT_EQ(dialog.GetKey(), key::Char('y'));
  // While a macro is paused the user types as ever: a Ctrl-letter that starts nothing is
  // its character.
  macros.paused = true;
  Type("<Ctrl-Q>");
  EXPECT_EQ(dialog.GetKey(), key::Char(17));
  macros.paused = false;

  // In a menu they are delivered unchanged (and the menu ignores them).
  ran.clear();
  Type("<F9><Ctrl-Q><Enter>");
  EXPECT_EQ(Choose(5), 1);
  EXPECT_TRUE(ran.empty());
}

TEST_F(MenuTest, F10ResumesAPausedMacro) {
  KeyReader& k = dialog.keys;
  k.fileIsOpen = [] { return true; };
  FakeMacros macros;
  k.PlugMacros(macros);
  macros.paused = true;
  int resumed = 0;
  bool resumeWorks = false;
  macros.resume = [&] {
    ++resumed;
    if (resumeWorks) {
      macros.paused = false;
      macros.playing = true;
    }
  };
  macros.nextKey = [&] { return key::Char('r'); };
  Type("<F10>z");
  EXPECT_EQ(dialog.GetKey(), key::Char('z'));  // resume failed: F10 dropped
  EXPECT_EQ(resumed, 1);
  resumeWorks = true;
  Type("<F10>");
  EXPECT_EQ(dialog.GetKey(), key::Char('r'));
  EXPECT_EQ(resumed, 2);
}

// ---- the idle flush ----

// KeyPressed answers false for `quiet` polls after each key read, as a user who waits.
class WaitingConsole : public FakeConsole {
 public:
  bool KeyPressed() override {
    if (quietLeft > 0) {
      --quietLeft;
      return false;
    }
    return FakeConsole::KeyPressed();
  }
  KeyCode ReadKey(const Screen& s) override {
    KeyCode k = FakeConsole::ReadKey(s);
    quietLeft = quiet;
    return k;
  }
  void Pause(int) override { ++pauses; }
  int quiet = 0;
  int quietLeft = 0;
  int pauses = 0;
};

class IdleFlushTest : public ::testing::Test {
 protected:
  void Wait(int polls) { console.quiet = console.quietLeft = polls; }
  Screen screen;
  WaitingConsole console;
  KeyReader keys{screen, console};
};

TEST_F(IdleFlushTest, OncePerLongWaitNeverWhileKeysCome) {
  int flushes = 0;
  keys.flushInterruptible = [&] {
    ++flushes;
    return false;
  };
  console.Keys({key::Char('a'), key::Char('b'), key::Char('c')});
  Wait(0);
  EXPECT_EQ(keys.GetKey(), 'a');
  EXPECT_EQ(flushes, 0);

  Wait(KeyReader::kIdlePolls - 1);  // a short wait
  EXPECT_EQ(keys.GetKey(), 'b');
  EXPECT_EQ(flushes, 0);

  Wait(100000);  // a very long wait: one flush, then the reader just waits
  EXPECT_EQ(keys.GetKey(), 'c');
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(console.pauses, KeyReader::kIdlePolls - 1 + KeyReader::kIdlePolls);

  console.Keys({key::Char('d')});
  Wait(KeyReader::kIdlePolls + 5);  // the next long wait flushes again
  EXPECT_EQ(keys.GetKey(), 'd');
  EXPECT_EQ(flushes, 2);
}

TEST_F(IdleFlushTest, AKeyDuringTheFlushEndsTheWait) {
  int pausesAtFlush = -1;
  keys.flushInterruptible = [&] {
    pausesAtFlush = console.pauses;
    console.quietLeft = 0;  // the user presses a key while pages are written
    return true;
  };
  console.Keys({key::Char('a')});
  Wait(100000);
  EXPECT_EQ(keys.GetKey(), 'a');
  EXPECT_EQ(pausesAtFlush, KeyReader::kIdlePolls);
  EXPECT_EQ(console.pauses, KeyReader::kIdlePolls);  // no polling after the flush
}

TEST(IdleFlushAtScriptEnd, AUsedUpScriptEndsWithoutAFlush) {
  // The close that follows commits; a flush before it would commit the same work twice.
  const KeyScript script = ParseKeyScript("a");
  ASSERT_TRUE(script.ok());
  std::ostringstream out;
  HeadlessConsole console(script.items, out);
  Screen screen;
  KeyReader keys{screen, console};
  int flushes = 0;
  keys.flushInterruptible = [&] {
    ++flushes;
    return false;
  };
  EXPECT_EQ(keys.GetKey(), 'a');
  EXPECT_THROW(keys.GetKey(), ScriptEnded);
  EXPECT_EQ(flushes, 0);
}

TEST_F(IdleFlushTest, NoHookNoPolling) {
  console.Keys({key::Char('a')});
  Wait(100000);
  EXPECT_EQ(keys.GetKey(), 'a');
  EXPECT_EQ(console.pauses, 0);
}

TEST_F(IdleFlushTest, WritesTheStoresDirtyPagesAndAKeyStopsTheWrite) {
  // The hook the program installs: the store's interruptible flush.
  auto fill = [](Store& s) {
    for (int i = 0; i < 400; ++i)
      s.StorePut(1, KS({"k" + std::to_string(i)}),
                 std::string(100, static_cast<char>('a' + i % 26)));
  };
  StoreWorld full, stopped;
  full.Create();
  stopped.Create();
  fill(*full.store);
  fill(*stopped.store);
  const std::string before = full.Disk();
  ASSERT_EQ(before, stopped.Disk());

  keys.flushInterruptible = [&] { return full.store->FlushStoreInterruptible(); };
  console.Keys({key::Char('a')});
  Wait(100000);
  EXPECT_EQ(keys.GetKey(), 'a');
  const std::string flushed = full.Disk();
  EXPECT_NE(flushed, before);
  full.store->FlushStore();
  EXPECT_EQ(full.Disk(), flushed);  // nothing was left to write

  stopped.events.keyWaitingAfter = 0;  // a key arrives as the first page is written
  keys.flushInterruptible = [&] { return stopped.store->FlushStoreInterruptible(); };
  console.Keys({key::Char('b')});
  Wait(100000);
  EXPECT_EQ(keys.GetKey(), 'b');
  const std::string partial = stopped.Disk();
  EXPECT_NE(partial, before);
  stopped.store->FlushStore();
  EXPECT_NE(stopped.Disk(), partial);  // the rest was still to write
  EXPECT_EQ(stopped.Disk(), flushed);
}

}  // namespace
}  // namespace cv::test
