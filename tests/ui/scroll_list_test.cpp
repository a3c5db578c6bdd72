/*
 * Scripted keys are run through ScrollList against an in-memory source, and the outcome is read
 * back from the screen, the window, the entries array and the context's flags. A test fills the
 * map, queues keys with Type or console.Keys, and calls Run, which hands the list a callback that
 * steps from key to key. The fixture keeps window, entries and ctx between runs, so the Keep,
 * Refresh, OneKey and Append modes can go on from the page an earlier run left. Later fixtures add
 * a file system for printing and put a group of the keyed store in place of the map.
 */
#include "ui/scroll_list.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/critical.h"
#include "platform/keyscript.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "support/store_fixture.h"
#include "ui/dialog_fixture.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

// The caller's entries: key -> text, in key order. Counts the source calls.
class MapSource {
 public:
  // The map's byte order of keys is the order of the list, so a test places an entry by choosing
  // its key, not by the order of insertion.
  std::map<std::string, std::string> entries;
  bool seekable = false;
  std::string seekedFor;  // the letter the last seek was asked for
  int calls = 0;

  // The callback holds a pointer to this object and reads the map afresh at each step, so a test
  // can change entries between runs. The object must outlive the callback. A step that returns
  // false leaves key as it was.
  ListSource Source() {
    return [this](ListStep step, std::string& key, std::string& text) {
      ++calls;
      switch (step) {
        case ListStep::BeforeFirst:
          // The empty string sorts before any other key, so a following Next finds the first entry
          // and a following Prev finds nothing.
          key.clear();
          return true;
        case ListStep::AfterLast:
          // This sorts after the keys used here, which begin with ASCII letters or digits, so a
          // following Prev finds the last entry. A key starting with a higher byte would break
          // that.
          key = "\x7F";
          return true;
        case ListStep::Next: {
          // upper_bound does not need the key to exist: with "e05" erased, Next from "e05" still
          // reaches "e05x". Refresh relies on this when the top entry of the page is gone.
          auto it = entries.upper_bound(key);
          if (it == entries.end()) return false;
          key = it->first;
          text = it->second;
          return true;
        }
        case ListStep::Prev: {
          // lower_bound gives the first key not less than the given one, so the step back lands on
          // the nearest smaller key whether or not the given one still exists.
          auto it = entries.lower_bound(key);
          if (it == entries.begin()) return false;
          --it;
          key = it->first;
          text = it->second;
          return true;
        }
        case ListStep::Current: {
          auto it = entries.find(key);
          if (it == entries.end()) return false;
          text = it->second;
          return true;
        }
        case ListStep::Seek:
          // For Seek, text carries the wanted letter in and key carries the answer out. The letter
          // is noted before the refusal below, and a false answer leaves the list to walk the
          // entries by itself.
          seekedFor = text;
          if (!seekable) return false;
          for (auto& [k, t] : entries)
            if (!t.empty() && t[0] == text[0]) {
              // The match compares the first byte exactly, without folding, and takes the first
              // hit from the start of the map, wherever the cursor stands.
              key = k;
              return true;
            }
          return false;
      }
      // The cases above return by themselves, so this is reached just for a step value that none
      // of them names.
      return false;
    };
  }
};

// "e01" .. "eNN" with texts "Entry 1" ...
std::map<std::string, std::string> Numbered(int n) {
  std::map<std::string, std::string> m;
  for (int i = 1; i <= n; ++i) {
    char key[8];
    // The two-digit padding keeps byte order equal to number order: "e02" sorts before "e10",
    // while "e2" would sort after it. This holds up to 99.
    std::snprintf(key, sizeof key, "e%02d", i);
    m[key] = "Entry " + std::to_string(i);
  }
  return m;
}

// Keys typed ahead are the script's next answers here: the buffer is not emptied, the
// requests to empty it are counted.
class ListConsole : public FakeConsole {
 public:
  void DiscardTypeAhead(const Screen&) override { ++discards; }
  int discards = 0;
};

// Shared state of the list tests. The members are built in the order of their declaration: dialog
// needs screen and console, and ctx needs dialog, so those must stay above their users.
class ListTest : public ::testing::Test {
 protected:
  ListTest() { SetWindow(4, 11, 10, 50); }
  // Starts with no row shown: lastRow is one above the top and the cursor is on the top row. The
  // array gets one key per window row, so rows 4 to 11 give 8 places, and row r belongs to
  // entries[r - top].
  void SetWindow(int top, int bottom, int left, int right) {
    window = ListWindow{top, bottom, left, right, top - 1, top};
    entries.assign(bottom - top + 1, std::string());
  }
  void Type(std::string_view script) {
    KeyScript s = ParseKeyScript(script);
    // A failed ASSERT leaves just this function, not the test that called it; the test then runs
    // on without the keys of the bad script.
    ASSERT_TRUE(s.ok()) << s.error;
    for (const ScriptItem& i : s.items) console.Keys({i.code});
  }
  // With no script given, the list reads whatever was queued on the console before. That serves
  // keys queued by code and the Append mode, which needs no key.
  KeyCode Run(ListMode mode, std::string_view keys = {}) {
    if (!keys.empty()) Type(keys);
    return ScrollList(ctx, mode, window, entries, src.Source());
  }
  std::string Text(int row, int col, int count) const {
    return screen.RowText(row).substr(col, count);
  }
  bool AttrIs(int row, int col, int count, uint8_t a) const {
    for (int c = col; c < col + count; ++c)
      if (screen.At(row, c).attr != a) return false;
    return true;
  }
  // The width left for the text after the marker column and the blank beside it. Columns 10 to 50
  // are 41 wide, which leaves 39 for the text.
  int W() const { return window.right - window.left - 1; }
  // What a row shows from the left column, and its attributes.
  std::string Row(int row) const { return Text(row, window.left, W() + 2); }
  // The expected look of a row: marker, blank, then the text cut or padded to W() columns. The
  // tests pass 0xFE as the marker for the cursor row and an underscore for the other rows.
  std::string Drawn(char marker, const std::string& text) const {
    std::string t = text.substr(0, W());
    t.resize(W(), ' ');
    return std::string(1, marker) + " " + t;
  }
  // The texts of the rows that show entries.
  std::vector<std::string> Shown() {
    // Looks the texts up through the entries array, not from the screen, so a test can compare the
    // two. The map's [] would add a blank entry for a key that is gone, so call this after the
    // list has caught up with a deletion. An empty list gives an empty vector, as lastRow is then
    // above top.
    std::vector<std::string> v;
    for (int r = window.top; r <= window.lastRow; ++r)
      v.push_back(src.entries[entries[r - window.top]]);
    return v;
  }
  std::string CursorText() { return src.entries[entries[window.cursorRow - window.top]]; }

  Screen screen;
  ListConsole console;
  Dialog dialog{screen, console};
  MapSource src;
  ListContext ctx{dialog};
  ListWindow window;
  ListEntries entries;
};

// ---- drawing ----

TEST_F(ListTest, ThreeEntriesInEightRows) {
  // Three entries in the eight rows from 4 to 11 end at row 6. The surplus Down, the PgDn and the
  // Space must change nothing and raise no beep, and rows 7 to 11 must still be painted in the
  // window's colour.
  src.entries = {{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}};
  std::vector<std::string> seenRow6;
  console.onRead = [&](const Screen& s) { seenRow6.push_back(s.RowText(6).substr(10, 41)); };
  EXPECT_EQ(Run(ListMode::FirstPage, "<Down><Down><Down><Down><PgDn><Space><Esc>"), key::Esc);
  EXPECT_EQ(window.lastRow, 6);
  EXPECT_EQ(window.cursorRow, 6);  // Down stops on the third entry
  EXPECT_FALSE(ctx.moreAbove);
  EXPECT_FALSE(ctx.moreBelow);
  EXPECT_EQ(Row(4), Drawn('_', "Alpha"));
  EXPECT_EQ(Row(5), Drawn('_', "Beta"));
  EXPECT_EQ(Row(6), Drawn('\xFE', "Gamma"));
  EXPECT_TRUE(AttrIs(4, 10, 41, 3));
  EXPECT_TRUE(AttrIs(6, 10, 41, 11));
  for (int r = 7; r <= 11; ++r) {
    EXPECT_EQ(Row(r), std::string(41, ' ')) << r;
    EXPECT_TRUE(AttrIs(r, 10, 41, 3)) << r;
  }
  // Nothing outside the window was drawn.
  EXPECT_EQ(Text(4, 0, 10), std::string(10, ' '));
  // Column 51 is the first to the right of the window, and 51 + 29 = 80 reaches the end of the
  // row. 0x07 is the attribute expected where the list has not painted.
  EXPECT_TRUE(AttrIs(4, 0, 10, 0x07));
  EXPECT_TRUE(AttrIs(4, 51, 29, 0x07));
  EXPECT_EQ(screen.cursorRow(), 6);
  EXPECT_EQ(screen.cursorCol(), 10);
  EXPECT_EQ(console.beeps, 0);
}

TEST_F(ListTest, BarMovesAndTheOldRowIsDrawnPlainAgain) {
  src.entries = Numbered(3);
  // The bar goes 4, 5, 6 and back to 5. Row 6 must lose both its marker and its attribute, or two
  // rows would look selected.
  EXPECT_EQ(Run(ListMode::FirstPage, "<Down><Down><Up><F2>"), key::F2);
  EXPECT_EQ(Row(4), Drawn('_', "Entry 1"));
  EXPECT_EQ(Row(5), Drawn('\xFE', "Entry 2"));
  EXPECT_EQ(Row(6), Drawn('_', "Entry 3"));
  EXPECT_TRUE(AttrIs(6, 10, 41, 3));
  // Called again with the window as it was left: the bar goes on from there.
  EXPECT_EQ(Run(ListMode::Keep, "<Home><Enter>"), key::Enter);
  EXPECT_EQ(window.cursorRow, 4);
  EXPECT_EQ(Row(5), Drawn('_', "Entry 2"));
  EXPECT_EQ(Row(4), Drawn('\xFE', "Entry 1"));
}

// ---- scrolling and paging ----

struct MoveCase {
  // Keys to play from a fresh first page, and the state expected afterwards. The closing Esc is
  // added by the test, so it is not part of the string.
  std::string keys;
  std::string firstShown;  // text on the top row
  int cursor;              // cursor row
  bool above, below;
};

// The cases separate three kinds of movement. Down past row 8 scrolls by one, so five Downs put
// Entry 2 on top. PgDn moves by 5 and keeps the cursor row, so the tops run 1, 6, 11, 16, 21, and
// the last page holds two entries. Ctrl-End fills the window from the end: 22 - 5 + 1 = 18.
// Ctrl-Down goes to the bottom row first and turns the page just when it is there already.
TEST_F(ListTest, MovingAndPaging) {
  // 22 entries in a window of 5 rows (4 to 8).
  const std::vector<MoveCase> cases = {
      {"", "Entry 1", 4, false, true},
      {"<Down><Down><Down><Down>", "Entry 1", 8, false, true},
      {"<Down><Down><Down><Down><Down>", "Entry 2", 8, true, true},  // one row down
      {"<Down><Down><Down><Down><Down><Up><Up><Up><Up><Up>", "Entry 1", 4, false, true},
      {"<Up>", "Entry 1", 4, false, true},
      {"<PgDn>", "Entry 6", 4, true, true},
      {"<Down><PgDn><PgDn>", "Entry 11", 5, true, true},
      {"<PgDn><PgDn><PgDn><PgDn>", "Entry 21", 4, true, false},  // 21 and 22 only
      {"<PgDn><PgDn><PgDn><PgDn><PgDn>", "Entry 21", 4, true, false},
      {"<PgDn><PgDn><PgUp>", "Entry 6", 4, true, true},
      {"<PgDn><PgUp>", "Entry 1", 4, false, true},
      {"<PgUp>", "Entry 1", 4, false, true},
      {"<Ctrl-End>", "Entry 18", 8, true, false},
      {"<Ctrl-PgDn><Ctrl-Home>", "Entry 1", 4, false, true},
      {"<Ctrl-End><Ctrl-PgUp>", "Entry 1", 4, false, true},
      {"<End>", "Entry 1", 8, false, true},
      {"<End><Home>", "Entry 1", 4, false, true},
      {"<Ctrl-Down>", "Entry 1", 8, false, true},
      {"<Ctrl-Down><Ctrl-Down>", "Entry 6", 8, true, true},
      {"<Ctrl-Down><Ctrl-Down><Ctrl-Up>", "Entry 6", 4, true, true},
      {"<Ctrl-Down><Ctrl-Down><Ctrl-Up><Ctrl-Up>", "Entry 1", 4, false, true},
      {"<Ctrl-End><Down><Tab><BkTab><BkSpc>", "Entry 18", 6, true, false},
      {"<Ctrl-End><Up><Up><Up><Up><Up>", "Entry 17", 4, true, true},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.keys);
    src.entries = Numbered(22);
    SetWindow(4, 8, 0, 40);
    // The context lives through the whole loop, so the flags of the last case are cleared to keep
    // them from passing for a result of this one.
    ctx.moreAbove = ctx.moreBelow = false;
    EXPECT_EQ(Run(ListMode::FirstPage, c.keys + "<Esc>"), key::Esc);
    EXPECT_EQ(src.entries[entries[0]], c.firstShown);
    EXPECT_EQ(window.cursorRow, c.cursor);
    EXPECT_EQ(ctx.moreAbove, c.above);
    EXPECT_EQ(ctx.moreBelow, c.below);
    // The rows show the entries of the array, in order, consecutively.
    std::vector<std::string> shown = Shown();
    // Walks the map alongside the rows from the top entry. A skipped or repeated entry after a
    // scroll shows up as a mismatch, even where the top text and the cursor are right.
    auto it = src.entries.find(entries[0]);
    for (const std::string& t : shown) {
      ASSERT_NE(it, src.entries.end());
      EXPECT_EQ(t, it->second);
      ++it;
    }
    for (int r = window.top; r <= window.bottom; ++r) {
      // Rows down to lastRow must show their entry, one of them with the bar; rows below it must
      // be blank. The short page at Entry 21 checks that the former page's texts in rows 6 to 8
      // are wiped.
      std::string want = r <= window.lastRow ? Drawn(r == window.cursorRow ? '\xFE' : '_',
                                                     shown[r - window.top])
                                             : std::string(W() + 2, ' ');
      EXPECT_EQ(Row(r), want) << "row " << r;
    }
    EXPECT_EQ(console.beeps, 0);
  }
}

TEST_F(ListTest, ScrollingShowsThePageMarksAndLeavingRestoresTheOldOnes) {
  src.entries = Numbered(7);
  SetWindow(4, 8, 0, 40);
  // Sets the marks that count as the old ones. The list draws its own while it runs and must put
  // this state back when it leaves.
  ShowPageMarks(dialog, false, false);
  std::vector<std::string> marks;
  // The hook runs as a key is about to be read, so each record shows the effect of the keys before
  // it.
  console.onRead = [&](const Screen& s) { marks.push_back(s.RowText(0).substr(72, 7)); };
  Run(ListMode::FirstPage, "<End><Down><Down><Esc>");
  // One record per key. Before End and after it, Entry 1 to 5 show and there is more below. The
  // first Down scrolls to 2 to 6, with more on both sides, and the second to 3 to 7, with more
  // above alone.
  EXPECT_EQ(marks,
            (std::vector<std::string>{"  Pg \x19 ", "  Pg \x19 ", "  Pg \x12 ", "  Pg \x18 "}));
  EXPECT_EQ(Text(0, 72, 7), "       ");
  EXPECT_EQ(dialog.pageMarks, (PageMarks{false, false}));
  // The flags stay with the context for the next call.
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_FALSE(ctx.moreBelow);
  EXPECT_EQ(src.entries[entries[0]], "Entry 3");
}

TEST_F(ListTest, EmptyListBeepsOnEnterAndReturnsOtherKeys) {
  // Enter and F10 need an entry under the cursor and beep without one, which makes the two beeps.
  // Down, the letter and Right pass in silence, and F2 is handed back as usual.
  EXPECT_EQ(Run(ListMode::FirstPage, "<Enter><F10><Down>x<Right><F2>"), key::F2);
  EXPECT_EQ(console.beeps, 2);
  EXPECT_EQ(window.lastRow, window.top - 1);
  EXPECT_EQ(window.cursorRow, window.top);
  for (int r = window.top; r <= window.bottom; ++r)
    EXPECT_EQ(Row(r), std::string(W() + 2, ' '));
}

TEST_F(ListTest, KeysTheListDoesNotHandleEndIt) {
  src.entries = Numbered(3);
  for (KeyCode k :
       {key::F2, key::F3, key::Del, key::Ctrl('a'), key::Char(0x1B), key::Char(0xB0)}) {
    // The codes are queued directly, and each must come back unchanged as the result. Char(0x1B)
    // and Char(0xB0) are characters the list takes neither as a command nor as a letter to search
    // for.
    console.Keys({k});
    EXPECT_EQ(ScrollList(ctx, ListMode::FirstPage, window, entries, src.Source()), k);
  }
  // Enter and F10 with an entry under the cursor end the list.
  EXPECT_EQ(Run(ListMode::Keep, "<Down><F10>"), key::F10);
  EXPECT_EQ(CursorText(), "Entry 2");
}

TEST_F(ListTest, OneKeyModeReturnsHandledKeysAsUp) {
  src.entries = Numbered(3);
  // The page has to be on the screen before single keys are sent to it, so one normal run paints
  // it first.
  Run(ListMode::FirstPage, "<F2>");
  // In this mode Up as the result means that the key was dealt with inside the list. The caller
  // gets control back after one key and can tell this from a key it must handle itself, which
  // comes back as it is.
  EXPECT_EQ(Run(ListMode::OneKey, "<Down>"), key::Up);
  EXPECT_EQ(window.cursorRow, 5);
  EXPECT_EQ(Row(5), Drawn('\xFE', "Entry 2"));
  EXPECT_EQ(Row(4), Drawn('_', "Entry 1"));
  EXPECT_EQ(Run(ListMode::OneKey, "z"), key::Up);  // letter search, no match
  EXPECT_EQ(Run(ListMode::OneKey, "<F2>"), key::F2);
  EXPECT_EQ(Run(ListMode::OneKey, "<Esc>"), key::Esc);
  EXPECT_EQ(Run(ListMode::OneKey, "<Enter>"), key::Enter);
  // Six keys were queued and six calls made; a call that read ahead or left its key behind would
  // have spoiled the answers above.
  EXPECT_EQ(console.keysLeft(), 0u);
}

// ---- letter search ----

TEST_F(ListTest, LetterSearchMovesToTheNextMatchAndWraps) {
  src.entries = {
      {"1", "Apple"}, {"2", "mango"}, {"3", "Banana"}, {"4", "Melon"}, {"5", "Cherry"}};
  // The search begins after the cursor and goes on from the first entry when it passes the end.
  // From Melon, the fourth entry, "m" meets Cherry, wraps past Apple and stops at mango. Upper and
  // lower case match each other, and a letter without a match leaves the cursor on Apple.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"m", "mango"},
      {"mm", "Melon"},
      {"mmm", "mango"},  // past the end, from the first entry
      {"M", "mango"},
      {"<Down><Down><Down>m", "mango"},
      {"c", "Cherry"},
      {"z", "Apple"},  // no match: the cursor stays
      {"<End>a", "Apple"},
      {"<Down>b", "Banana"},
      {"<Down>m<Down>m", "mango"},  // from Banana to Melon; Down to Cherry; on to mango
  };
  for (const auto& [keys, want] : cases) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(Run(ListMode::FirstPage, keys + "<Enter>"), key::Enter);
    EXPECT_EQ(CursorText(), want);
  }
}

TEST_F(ListTest, LetterSearchPagesSoTheMatchStandsOnTheTopRow) {
  src.entries = Numbered(12);
  // Two entries get an N: one on the first page and one beyond it. This separates a match that
  // just moves the bar from a match that needs a new page.
  src.entries["e09"] = "Nine";
  src.entries["e03"] = "Nothing";
  SetWindow(4, 7, 0, 40);  // 4 rows: Entry 1 .. Entry 4 shown
  EXPECT_EQ(Run(ListMode::FirstPage, "n<Enter>"), key::Enter);
  EXPECT_EQ(CursorText(), "Nothing");  // on the page
  // "Nothing" is the third entry of a page starting at row 4, so the bar moves to row 6 and the
  // page stays.
  EXPECT_EQ(window.cursorRow, 6);
  EXPECT_EQ(Run(ListMode::Keep, "n<Enter>"), key::Enter);
  EXPECT_EQ(CursorText(), "Nine");
  EXPECT_EQ(window.cursorRow, 4);
  EXPECT_EQ(src.entries[entries[0]], "Nine");
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_FALSE(ctx.moreBelow);  // Nine .. Entry 12 are the last four
  EXPECT_EQ(Row(4), Drawn('\xFE', "Nine"));
  EXPECT_EQ(Row(5), Drawn('_', "Entry 10"));
  // On from the last page around to the first.
  EXPECT_EQ(Run(ListMode::Keep, "n<Enter>"), key::Enter);
  EXPECT_EQ(CursorText(), "Nothing");
  // The same entry stood on row 6 before. Reached from another page, it becomes the top of a new
  // one, with Entry 1 and 2 above it.
  EXPECT_EQ(window.cursorRow, 4);
  EXPECT_EQ(src.entries[entries[0]], "Nothing");
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_TRUE(ctx.moreBelow);
}

TEST_F(ListTest, LetterSearchFoldsAccentedLetters) {
  // CP437: 0x82 é, 0x90 É, 0x81 ü, 0x9A Ü, 0x87 ç, 0x80 Ç, 0xA4 ñ, 0xA5 Ñ, 0xA0 á.
  src.entries = {{"1", "Zebra"},
                 {"2",
                  "\x90"
                  "clair"},
                 {"3",
                  "\x81"
                  "ber"},
                 {"4",
                  "\x87"
                  "a"},
                 {"5",
                  "\xA5"
                  "and\xFA"},
                 {"6",
                  "\xA0"
                  "rbol"},
                 {"7", "Alp"}};
  // The keys are written in UTF-8, as the script takes them, and the entries in CP437. Both sides
  // are folded before they are compared, so 0x82 and 0x90 meet at 0x90. For "a", entry 6 comes
  // before entry 7, so one key finds the accented text and two find "Alp". Zebra comes first so
  // that the cursor starts on an entry none of the keys match.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xC3\xA9",
       "\x90"
       "clair"},  // é finds É
      {"\xC3\x89",
       "\x90"
       "clair"},
      {"\xC3\x9C",
       "\x81"
       "ber"},  // Ü finds ü
      {"\xC3\xA7",
       "\x87"
       "a"},  // ç finds ç (both fold to Ç)
      {"\xC3\xB1",
       "\xA5"
       "and\xFA"},  // ñ finds Ñ
      {"a",
       "\xA0"
       "rbol"},  // á folds to A
      {"aa", "Alp"},
  };
  for (const auto& [keys, want] : cases) {
    SCOPED_TRACE(want);
    EXPECT_EQ(Run(ListMode::FirstPage, keys + "<Enter>"), key::Enter);
    EXPECT_EQ(CursorText(), want);
  }
}

// Checks the fold byte by byte for 0x80 to 0xA7. The result may be another accented byte or a
// plain letter: 0x84 gives 0x8E, but 0x83 gives 'A'. The literals are split because a letter such
// as A or E right after a hex escape would be read as part of it.
TEST(FoldLetter, Table) {
  const std::string from =
      "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F\x90\x91\x92\x93"
      "\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7";
  const std::string to =
      "\x80\x9A\x90"
      "A"
      "\x8E"
      "A"
      "\x8F\x80"
      "EEEIII"
      "\x8E\x8F\x90\x92\x92"
      "O"
      "\x99"
      "OUUY"
      "\x99\x9A\x9B\x9C\x9D\x9E\x9F"
      "AIOU"
      "\xA5\xA5"
      "AO";
  // The loop indexes both strings with one counter, so a difference in length must stop the test
  // here.
  ASSERT_EQ(from.size(), to.size());
  for (size_t i = 0; i < from.size(); ++i)
    EXPECT_EQ(FoldLetter(static_cast<uint8_t>(from[i])), static_cast<uint8_t>(to[i])) << i;
  EXPECT_EQ(FoldLetter('q'), 'Q');
  EXPECT_EQ(FoldLetter('Q'), 'Q');
  EXPECT_EQ(FoldLetter('1'), '1');
  // Bytes above the table, starting with 0xA8, come back unchanged.
  EXPECT_EQ(FoldLetter(0xE1), 0xE1);
  EXPECT_EQ(FoldLetter(0xA8), 0xA8);
}

TEST_F(ListTest, SourceSeekIsAskedFirst) {
  src.entries = {{"1", "Apple"}, {"2", "Banana"}, {"3", "Bilberry"}};
  src.seekable = true;
  // The seek answers the first "B" entry; no walk happens.
  EXPECT_EQ(Run(ListMode::FirstPage, "<Down><Down>b<Enter>"), key::Enter);
  // The letter was typed as "b", so the source is asked for the folded capital. A source that
  // seeks by itself can count on that form.
  EXPECT_EQ(src.seekedFor, "B");
  EXPECT_EQ(CursorText(), "Banana");
}

// ---- sideways ----

TEST_F(ListTest, LongEntryScrollsSideways) {
  std::string longText;
  // Ten digits and ten letters take turns: '0' + 17 is 'A', so position 10 is 'A' and position 20
  // is '0' again. A shift by one column therefore changes what the row shows.
  for (int i = 0; i < 100; ++i) longText += static_cast<char>('0' + i % 10 + (i / 10 % 2) * 17);
  src.entries = {{"1", longText}, {"2", "short"}};
  SetWindow(4, 8, 0, 61);  // W = 60
  std::vector<std::string> rows;
  console.onRead = [&](const Screen& s) { rows.push_back(s.RowText(4).substr(0, 62)); };
  std::string keys;
  // The text has 100 characters and the row has room for 60, so 40 is the largest shift. 45 steps
  // to the right check that the last five do nothing.
  for (int i = 0; i < 45; ++i) keys += "<Right>";
  keys += "<Left><Ctrl-Left><Ctrl-Right><F3>";
  EXPECT_EQ(Run(ListMode::FirstPage, keys), key::F3);
  // 45 + 4 keys make 49 reads, and rows[n] is the row after n keys. This is why rows[46] shows
  // Left, going from 40 to 39, and why F3 leaves no record of its own effect.
  ASSERT_EQ(rows.size(), 49u);  // the row as each key was read
  EXPECT_EQ(rows[0], Drawn('\xFE', longText));
  EXPECT_EQ(rows[1], Drawn('\xFE', longText.substr(1)));
  EXPECT_EQ(rows[40], Drawn('\xFE', longText.substr(40)));  // the tail
  EXPECT_EQ(rows[45], Drawn('\xFE', longText.substr(40)));  // no further
  EXPECT_EQ(rows[46], Drawn('\xFE', longText.substr(39)));  // Left
  EXPECT_EQ(rows[47], Drawn('\xFE', longText));             // Ctrl-Left: by 60, to 0
  EXPECT_EQ(rows[48], Drawn('\xFE', longText.substr(40)));  // Ctrl-Right: by 60, to 40
  // Any other key shows it from its start again.
  EXPECT_EQ(Row(4), Drawn('\xFE', longText));

  // A short entry does not move.
  rows.clear();
  // Replaces the earlier hook so that row 5, where the short entry stands, is recorded instead.
  // The last record is taken when F3 is read, after Right had its chance to move the text.
  console.onRead = [&](const Screen& s) { rows.push_back(s.RowText(5).substr(0, 62)); };
  EXPECT_EQ(Run(ListMode::Keep, "<Down><Right><F3>"), key::F3);
  EXPECT_EQ(rows.back(), Drawn('\xFE', "short"));
  EXPECT_EQ(Row(5), Drawn('\xFE', "short"));
}

// ---- refresh and append ----

TEST_F(ListTest, RefreshKeepsThePageFromItsTopEntry) {
  src.entries = Numbered(12);
  SetWindow(4, 7, 0, 40);
  Run(ListMode::FirstPage, "<PgDn><Down><Esc>");  // Entry 5 .. 8, cursor on Entry 6
  ASSERT_EQ(src.entries[entries[0]], "Entry 5");

  // "e05x" sorts between "e05" and "e06", so the new entry lands inside the page, and Entry 8
  // drops off the bottom.
  src.entries["e05x"] = "Entry 5a";
  EXPECT_EQ(Run(ListMode::Refresh, "<Esc>"), key::Esc);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 5", "Entry 5a", "Entry 6", "Entry 7"}));
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_TRUE(ctx.moreBelow);

  src.entries.erase("e05");  // the top entry is gone: the next one starts the page
  EXPECT_EQ(Run(ListMode::Refresh, "<Esc>"), key::Esc);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 5a", "Entry 6", "Entry 7", "Entry 8"}));

  // Everything from the top entry on is gone: the page ends with the last entry.
  for (int i = 6; i <= 12; ++i)
    src.entries.erase(i < 10 ? "e0" + std::to_string(i) : "e" + std::to_string(i));
  // Entry 1 to 4 remain, and none of them follows the old top entry. The list falls back to the
  // last one and does not fill the page upwards, so Entry 4 stands alone, the rows below are blank
  // and the cursor comes back to row 4.
  src.entries.erase("e05x");
  EXPECT_EQ(Run(ListMode::Refresh, "<Esc>"), key::Esc);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 4"}));
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_FALSE(ctx.moreBelow);
  EXPECT_EQ(window.cursorRow, 4);
  for (int r = 5; r <= 7; ++r) EXPECT_EQ(Row(r), std::string(W() + 2, ' '));

  src.entries.clear();
  EXPECT_EQ(Run(ListMode::Refresh, "<Esc>"), key::Esc);
  EXPECT_EQ(window.lastRow, 3);
  EXPECT_FALSE(ctx.moreAbove);
}

TEST_F(ListTest, AppendPositionLeavesAnEmptyRowAfterTheLastEntry) {
  SetWindow(4, 6, 0, 40);  // 3 rows
  // Empty list: the cursor on the top row.
  EXPECT_EQ(Run(ListMode::Append), key::Up);
  EXPECT_EQ(window.cursorRow, 4);
  EXPECT_EQ(console.reads, 0);
  // The caller appends entry by entry, asking for the append position each time.
  std::vector<int> cursorRows;
  for (int i = 1; i <= 5; ++i) {
    src.entries = Numbered(i);
    EXPECT_EQ(Run(ListMode::Append), key::Up);
    cursorRows.push_back(window.cursorRow);
    EXPECT_EQ(Row(window.cursorRow), std::string(W() + 2, ' '));
    EXPECT_EQ(Shown().back(), "Entry " + std::to_string(i));
  }
  // One entry puts the free row at 5, two put it at 6. From the third on, the window of three rows
  // would be full, so the top entry is scrolled away and row 6 stays free for the next one.
  EXPECT_EQ(cursorRows, (std::vector<int>{5, 6, 6, 6, 6}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 4", "Entry 5"}));
  EXPECT_TRUE(ctx.moreAbove);
  // Asked again without a new entry: nothing is shown twice.
  EXPECT_EQ(Run(ListMode::Append), key::Up);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 4", "Entry 5"}));

  // From a page in the middle: the last page in a window one row shorter.
  src.entries = Numbered(10);
  Run(ListMode::FirstPage, "<Esc>");
  ASSERT_TRUE(ctx.moreBelow);
  EXPECT_EQ(Run(ListMode::Append), key::Up);
  // The page before showed Entry 1 to 3. With one row kept free, two rows are left for the end of
  // the list, which gives 9 and 10.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Entry 9", "Entry 10"}));
  EXPECT_EQ(window.cursorRow, 6);
  EXPECT_TRUE(ctx.moreAbove);
  EXPECT_FALSE(ctx.moreBelow);
}

// ---- clipboard ----

TEST_F(ListTest, CopyKeyHandsTheTextOfTheEntryUnderTheCursor) {
  src.entries = Numbered(3);
  std::vector<std::string> copied;
  ctx.copyToClipboard = [&](std::string_view t) { copied.emplace_back(t); };
  // The copy key is handled inside the list, which goes on running afterwards, so an Esc is needed
  // to end it.
  console.Keys({key::Down, kCopyKey, key::Esc});
  Run(ListMode::FirstPage);
  EXPECT_EQ(copied, (std::vector<std::string>{"Entry 2"}));
  src.entries.clear();
  console.Keys({kCopyKey, key::Esc});
  Run(ListMode::FirstPage);
  // Still the one copy from before: without an entry under the cursor the callback is not called,
  // not even with an empty text.
  EXPECT_EQ(copied.size(), 1u);
}

// ---- printing ----

class ListPrintTest : public ListTest {
 protected:
  ListPrintTest() {
    ctx.printing.files = &io;
    // The second text has bytes above 0x7F and the third is empty, so the printed file shows that
    // bytes go out unconverted and that an empty entry still gets its line.
    src.entries = {{"1", "Alpha"}, {"2", "Beta \x82t\xE9"}, {"3", ""}};
  }
  std::string File(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(fs.GetFile(path, bytes)) << path;
    return bytes;
  }
  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  // Built from the three members above, so it must stay below them. The constructor gives the
  // context a pointer to it, and the destination file is written through it.
  BlockIo io{fs, flags, handler};
};

// What printing these entries yields: a line end first, a line end after each entry, then a form
// feed with a last line end. The empty third entry accounts for the bare line end before the form
// feed.
const std::string kPrinted = "\r\nAlpha\r\nBeta \x82t\xE9\r\n\r\n\f\r\n";

TEST_F(ListPrintTest, PrintsEveryEntryToAFile) {
  DrawFrame(dialog, "Title");
  ShowMessage(dialog, "A message");
  ShowPrompt(dialog, "The list's prompt");
  src.entries["0"] = "First";
  EXPECT_EQ(Run(ListMode::FirstPage, "<Down><Esc>"), key::Esc);
  std::vector<std::string> before;
  // The panel covers rows from the middle of the screen down. The frame, message and prompt drawn
  // above give those rows content, so a failure to restore them would be seen.
  for (int r = 12; r <= 24; ++r) before.push_back(screen.RowText(r));

  EXPECT_EQ(Run(ListMode::Keep, "<Ctrl-PrtSc><Ctrl-Del>/out.txt<Enter><Esc>"), key::Esc);
  // Key "0" sorts first, so printing starts there although the cursor is on Alpha. The expected
  // text can be put together this way because kPrinted begins with the line end that closes
  // "First".
  EXPECT_EQ(File("/out.txt"), "\r\nFirst" + kPrinted);
  EXPECT_EQ(CursorText(), "Alpha");  // the list is as it was
  EXPECT_EQ(console.discards, 0);
  // The panel, the message and the prompt are put back.
  for (int r = 12; r <= 24; ++r) EXPECT_EQ(screen.RowText(r), before[r - 12]) << r;
}

TEST_F(ListPrintTest, DestinationPanelTexts) {
  std::vector<std::vector<std::string>> seen;
  std::vector<std::vector<uint8_t>> attrs17;
  console.onRead = [&](const Screen& s) {
    seen.push_back({s.RowText(12), s.RowText(17), s.RowText(23), s.RowText(24)});
    std::vector<uint8_t> a;
    for (int c = 0; c < 80; ++c) a.push_back(s.At(17, c).attr);
    attrs17.push_back(a);
  };
  EXPECT_EQ(Run(ListMode::FirstPage, "<Ctrl-PrtSc><Esc><Esc>"), key::Esc);
  // The list, the destination field and the list again read one key each, so seen[1] is the screen
  // with the panel open.
  ASSERT_EQ(seen.size(), 3u);
  const auto& p = seen[1];
  EXPECT_EQ(p[0], Rule());
  std::string row17(80, ' ');
  row17.replace(27, 13, "Destination: ");
  row17.replace(40, 5, "LPT1:");
  row17.replace(55, 24, "(LPT1:, LPT2:, filename)");
  // The edit field shows its empty places as middle dots while editing.
  for (int c = 45; c < 54; ++c) row17[c] = p[1][c];
  EXPECT_EQ(p[1], row17);
  EXPECT_TRUE(attrs17[1][27] == 3 && attrs17[1][55] == 3);
  EXPECT_EQ(p[2], Rule());
  const std::string prompt =
      " Type a filename or device, then press \x11\xC4\xC4\xD9.  To cancel, press Esc. ";
  EXPECT_EQ(p[3].substr(3, prompt.size()), prompt);
  EXPECT_EQ(console.keysLeft(), 0u);
  // Esc in the destination field: nothing was written.
  EXPECT_TRUE(fs.Kind("/LPT1:") == EntryKind::None);
}

TEST_F(ListPrintTest, ExistingFileAsksBeforeReplacing) {
  fs.PutFile("/old.txt", "keep me");
  std::vector<std::string> prompts;
  console.onRead = [&](const Screen& s) { prompts.push_back(s.RowText(24)); };
  // Esc at the question goes back to the name; Enter replaces.
  EXPECT_EQ(Run(ListMode::FirstPage,
                "<Ctrl-PrtSc><Ctrl-Del>/old.txt<Enter><Esc>"
                "<Enter><Enter><Esc>"),
            key::Esc);
  // The question comes up twice, once before the Esc and once after the name is confirmed again.
  // Each time it beeps twice and asks once to drop keys typed ahead, so an old Enter cannot answer
  // it.
  EXPECT_EQ(console.beeps, 4);
  EXPECT_EQ(console.discards, 2);
  EXPECT_EQ(File("/old.txt"), kPrinted);
  int questions = 0;
  for (const std::string& p : prompts)
    if (p.find("The file already exists.  To replace it, press \x11\xC4\xC4\xD9. To cancel, "
               "press Esc.") != std::string::npos)
      ++questions;
  EXPECT_EQ(questions, 2);
}

TEST_F(ListPrintTest, EscAtTheQuestionKeepsTheFile) {
  fs.PutFile("/old.txt", "keep me");
  // Three levels are left one by one: the first Esc answers the question, the second gives up the
  // destination and the third ends the list.
  EXPECT_EQ(Run(ListMode::FirstPage, "<Ctrl-PrtSc><Ctrl-Del>/old.txt<Enter><Esc><Esc><Esc>"),
            key::Esc);
  EXPECT_EQ(File("/old.txt"), "keep me");
}

TEST_F(ListPrintTest, UnusableDestinationSaysSoAndAsksAgain) {
  std::vector<std::string> prompts;
  console.onRead = [&](const Screen& s) { prompts.push_back(s.RowText(24)); };
  // The script asks for printing just once. The second name is accepted because a failed
  // destination leads back to the field, not to the list.
  EXPECT_EQ(Run(ListMode::FirstPage,
                "<Ctrl-PrtSc><Ctrl-Del>/no/such/dir.txt<Enter>"
                "<Ctrl-Del>/ok.txt<Enter><Esc>"),
            key::Esc);
  EXPECT_EQ(File("/ok.txt"), kPrinted);
  bool failedShown = false;
  for (const std::string& p : prompts)
    failedShown |=
        p.find("Printing to this Destination was unsuccessful.  Press Esc to cancel.") !=
        std::string::npos;
  EXPECT_TRUE(failedShown);
}

TEST_F(ListPrintTest, AFileInUseIsNeverReplacedNorAskedAbout) {
  fs.PutFile("/open.db", "database");
  // The predicate gets the name as it was typed. It must be asked before the check for an existing
  // file, since the replace question would offer to overwrite an open file.
  ctx.printing.fileInUse = [](std::string_view name) { return name == "/open.db"; };
  std::vector<std::string> prompts;
  console.onRead = [&](const Screen& s) { prompts.push_back(s.RowText(24)); };
  EXPECT_EQ(Run(ListMode::FirstPage,
                "<Ctrl-PrtSc><Ctrl-Del>/open.db<Enter><Ctrl-Del>/other.txt<Enter><Esc>"),
            key::Esc);
  EXPECT_EQ(File("/open.db"), "database");
  EXPECT_EQ(File("/other.txt"), kPrinted);
  // The replace question beeps twice, so silence shows that it never came up.
  EXPECT_EQ(console.beeps, 0);  // no replace question
  bool failedShown = false;
  for (const std::string& p : prompts)
    failedShown |=
        p.find("Printing to this Destination was unsuccessful.") != std::string::npos;
  EXPECT_TRUE(failedShown);
}

// Collects what is printed in a string of the test. It holds a reference because the list owns the
// device through a unique_ptr, while the text has to be there after the device is gone.
class RecordingDevice : public ListDestination {
 public:
  explicit RecordingDevice(std::string& out) : out_(out) {}
  bool Write(std::string_view b) override {
    out_ += b;
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string& out_;
};

TEST_F(ListPrintTest, DevicesGoToTheDeviceSeamNeverToAFile) {
  std::string printed;
  std::vector<std::string> opened;
  ctx.printing.openDevice = [&](std::string_view name) -> std::unique_ptr<ListDestination> {
    opened.emplace_back(name);
    return std::make_unique<RecordingDevice>(printed);
  };
  // The field starts as "LPT1:".
  EXPECT_EQ(
      Run(ListMode::FirstPage, "<Ctrl-PrtSc><Enter><Ctrl-PrtSc><Ctrl-Del>prn:<Enter><Esc>"),
      key::Esc);
  // The device name arrives as typed, with its colon and in its own case. Each print opens a
  // device anew.
  EXPECT_EQ(opened, (std::vector<std::string>{"LPT1:", "prn:"}));
  EXPECT_EQ(printed, kPrinted + kPrinted);
  EXPECT_EQ(fs.Kind("/LPT1:"), EntryKind::None);
  EXPECT_EQ(fs.Kind("/prn:"), EntryKind::None);

  // The colon is part of the name and case does not matter. LPT3: and names without the colon are
  // not devices, so such a name is treated as a file.
  EXPECT_TRUE(IsPrintDevice("LPT2:"));
  EXPECT_TRUE(IsPrintDevice("con:"));
  EXPECT_FALSE(IsPrintDevice("LPT3:"));
  EXPECT_FALSE(IsPrintDevice("LPT1"));
  EXPECT_FALSE(IsPrintDevice("lpt1.txt"));
}

TEST_F(ListPrintTest, NoPrinterWiredMeansUnsuccessful) {
  // With openDevice unset, a device name must fail and not fall back to a file of that name. One
  // Esc leaves the panel, the other the list.
  EXPECT_EQ(Run(ListMode::FirstPage, "<Ctrl-PrtSc><Enter><Esc><Esc>"), key::Esc);
  EXPECT_EQ(fs.Kind("/LPT1:"), EntryKind::None);
}

class FailingDevice : public ListDestination {
 public:
  // The first write succeeds and the second fails, so the error comes in the middle of the output
  // and not when the device is opened.
  bool Write(std::string_view) override { return ++writes < 2; }
  bool Close() override { return true; }
  int writes = 0;
};

TEST_F(ListPrintTest, AWriteThatFailsIsReported) {
  ctx.printing.openDevice = [&](std::string_view) { return std::make_unique<FailingDevice>(); };
  std::vector<std::string> prompts;
  console.onRead = [&](const Screen& s) { prompts.push_back(s.RowText(24)); };
  EXPECT_EQ(Run(ListMode::FirstPage, "<Ctrl-PrtSc><Enter>x<Esc><Esc>"), key::Esc);
  EXPECT_EQ(console.beeps, 1);  // "x" while the failure is shown
  // Guards the index below. The reads are Ctrl-PrtSc in the list, Enter in the field, and then "x"
  // with the failure already on the prompt row.
  ASSERT_GE(prompts.size(), 3u);
  EXPECT_NE(prompts[2].find("Printing to this Destination was unsuccessful."),
            std::string::npos);
}

// ---- over the keyed store ----

class StoreListTest : public ListTest {
 protected:
  StoreListTest() {
    w.Create();
    Store& s = *w.store;
    group = s.CreateSubtree(1, G({30}));
    // The names are out of alphabetical order and of mixed case, so it shows that the list follows
    // the keys 1 to 8 and not the texts.
    const char* names[] = {"Oak", "ash", "Birch", "Elm", "Maple", "Pine", "Willow", "Yew"};
    for (int i = 0; i < 8; ++i) s.StorePut(group, K({i + 1}), names[i]);
    // The sub-group has key 20 and so comes after the eight names. Its slot is closed at once
    // because just its presence matters; the slot of the group stays open for the source.
    s.CloseSlot(s.CreateSubtree(1, G({30, 20})));  // a sub-group among the entries
    // The formatter turns a stored value into the text of its row. A sub-group gets a fixed text
    // here, so it takes part in paging, searching and printing like other rows.
    source = StoreGroupSource(s, group, [](std::string_view, std::string_view v, ValueKind k) {
      return k == ValueKind::Group ? std::string("<group>") : std::string(v);
    });
  }
  // Stands in for Run, which would pass the map. For the same reason the tests here use AtCursor,
  // as CursorText looks the key up in the map.
  KeyCode RunStore(ListMode mode, std::string_view keys) {
    Type(keys);
    return ScrollList(ctx, mode, window, entries, source);
  }
  std::string AtCursor() {
    // A copy of the key is passed, since the callback may write to it and must not disturb the
    // entries array.
    std::string key = entries[window.cursorRow - window.top], text;
    EXPECT_TRUE(source(ListStep::Current, key, text));
    return text;
  }
  StoreWorld w;
  int group = 0;
  ListSource source;
};

TEST_F(StoreListTest, WalksAGroupByPagesAndLetters) {
  SetWindow(4, 7, 0, 40);
  EXPECT_EQ(RunStore(ListMode::FirstPage, "<Esc>"), key::Esc);
  EXPECT_EQ(Row(4), Drawn('\xFE', "Oak"));
  EXPECT_EQ(Row(7), Drawn('_', "Elm"));
  EXPECT_TRUE(ctx.moreBelow);
  EXPECT_EQ(RunStore(ListMode::Keep, "<PgDn><Esc>"), key::Esc);
  EXPECT_EQ(Row(4), Drawn('\xFE', "Maple"));
  EXPECT_EQ(Row(7), Drawn('_', "Yew"));
  EXPECT_TRUE(ctx.moreBelow);  // the sub-group
  EXPECT_EQ(RunStore(ListMode::Keep, "<Ctrl-End><Esc>"), key::Esc);
  EXPECT_EQ(Row(7), Drawn('\xFE', "<group>"));
  EXPECT_FALSE(ctx.moreBelow);
  EXPECT_EQ(RunStore(ListMode::Keep, "a<Enter>"), key::Enter);  // wraps to "ash"
  EXPECT_EQ(AtCursor(), "ash");
  EXPECT_EQ(entries[window.cursorRow - window.top], K({2}));
  // Three Downs reach row 7, and the fourth scrolls by one, which puts "ash" on top and Maple
  // under the cursor. The deletion below then hits the top entry of the page.
  EXPECT_EQ(RunStore(ListMode::Keep, "<Ctrl-Home><Down><Down><Down><Down><Esc>"), key::Esc);
  EXPECT_EQ(AtCursor(), "Maple");
  EXPECT_EQ(Row(4), Drawn('_', "ash"));
  EXPECT_TRUE(ctx.moreAbove);

  // The entries changed under the list: refresh.
  w.store->StoreDelete(group, K({2}));
  EXPECT_EQ(RunStore(ListMode::Refresh, "<Esc>"), key::Esc);
  // Refresh looks for the next key after the deleted one. The plain marker shows that the cursor
  // did not jump to the new top row.
  EXPECT_EQ(Row(4), Drawn('_', "Birch"));
}

TEST_F(StoreListTest, SourceStepsAtTheEnds) {
  std::string key, text;
  EXPECT_TRUE(source(ListStep::BeforeFirst, key, text));
  // The place before the first entry is not an entry: there is nothing before it and nothing on
  // it. The failed steps must not move the key, as the Next below still has to find Oak.
  EXPECT_FALSE(source(ListStep::Prev, key, text));
  EXPECT_FALSE(source(ListStep::Current, key, text));
  EXPECT_TRUE(source(ListStep::Next, key, text));
  EXPECT_EQ(text, "Oak");
  EXPECT_TRUE(source(ListStep::AfterLast, key, text));
  EXPECT_FALSE(source(ListStep::Next, key, text));
  EXPECT_TRUE(source(ListStep::Prev, key, text));
  EXPECT_EQ(text, "<group>");
  EXPECT_TRUE(source(ListStep::Prev, key, text));
  EXPECT_EQ(text, "Yew");
  // A key that is gone still has neighbours.
  key = K({5});
  w.store->StoreDelete(group, key);
  EXPECT_FALSE(source(ListStep::Current, key, text));
  // Next moves the key on to Pine, so the step back needs its own copy of the deleted key.
  std::string k2 = key;
  EXPECT_TRUE(source(ListStep::Next, key, text));
  EXPECT_EQ(text, "Pine");
  EXPECT_TRUE(source(ListStep::Prev, k2, text));
  EXPECT_EQ(text, "Elm");
  key.clear();
  // This source does not answer Seek, so letter searches over the store depend on the list walking
  // the entries.
  EXPECT_FALSE(source(ListStep::Seek, key, text));
}

TEST_F(StoreListTest, PrintsTheGroupToAFile) {
  // The file system of the store world takes the place of the one ListPrintTest has, so the output
  // is fetched from there.
  ctx.printing.files = &w.io;
  EXPECT_EQ(RunStore(ListMode::FirstPage, "<Ctrl-PrtSc><Ctrl-Del>/trees.txt<Enter><Esc>"),
            key::Esc);
  std::string bytes;
  ASSERT_TRUE(w.fs.GetFile("/trees.txt", bytes));
  EXPECT_EQ(
      bytes,
      "\r\nOak\r\nash\r\nBirch\r\nElm\r\nMaple\r\nPine\r\nWillow\r\nYew\r\n<group>\r\n\f\r\n");
}

}  // namespace
}  // namespace cv::test
