/*
 * Drives EditLine, EditText and EditNumber with scripted keys and checks the answer, the edited
 * text, the drawn field, the beeps and the cursor. The keys wait in the console's queue, so a test
 * queues its whole script, up to a key that ends the edit, before the editor runs. Tests that look
 * at the field during an edit do so in console.onRead, which sees the screen at each key read,
 * before that key takes effect.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include "ui/dialog_fixture.h"

namespace cv::test {
namespace {

constexpr int kRow = 5;
// Not zero, so that a screen column and an offset within the field cannot be confused in the
// checks.
constexpr int kCol = 10;
// The middle dot of code page 437, which fills the unused columns during an edit.
const std::string kDot = "\xFA";

class EditLineTest : public DialogTest {
 protected:
  // Edits `text` in a field of `width` columns; returns EditLine's answer.
  bool Edit(std::string& text, int maxLength, int width, std::initializer_list<KeyCode> keys,
            bool digitsOnly = false, bool f2Ends = false) {
    // These keys go behind those already queued, so a test may queue its own first and pass just
    // the ending key here.
    console.Keys(keys);
    // Zero starts the edit at the first column of the field. A test that resumes an edit must call
    // EditLine itself, since this reset would lose the position.
    cursor = 0;
    return EditLine(dialog, maxLength, text, digitsOnly, kRow, kCol, width, attr::Text, f2Ends,
                    cursor);
  }
  // The field as drawn on the screen, blanks included; it can be a part of a longer text.
  std::string Field(int width) const { return Text(kRow, kCol, width); }

  EditCursor cursor = 0;
};

struct KeyCase {
  const char* what;
  std::string start;
  int maxLength;
  // True for insert mode, false for overwrite mode.
  bool insert;
  std::vector<KeyCode> keys;
  std::string result;
};

// Each case starts at the first column. BkSpc shows the two modes best: in "abcde", End and two
// Lefts put the cursor on "d"; overwrite mode then blanks the "c" ("ab de"), while insert mode
// removes it ("abde").
TEST_F(EditLineTest, KeysChangeTheTextAsSpecified) {
  using namespace key;
  const std::vector<KeyCase> cases = {
      {"overwrite at the start", "abc", 20, false, {Home, Char('X')}, "Xbc"},
      {"insert at the start", "abc", 20, true, {Home, Char('X')}, "Xabc"},
      {"overwrite past the end extends", "abc", 20, false, {End, Char('d')}, "abcd"},
      {"typing past the end pads with blanks",
       "ab",
       20,
       false,
       {Right, Right, Right, Right, Char('Z')},
       "ab  Z"},
      {"padding in insert mode too",
       "ab",
       20,
       true,
       {Right, Right, Right, Right, Char('Z')},
       "ab  Z"},
      {"insert into a full text drops its last character",
       "abcde",
       5,
       true,
       {Home, Right, Char('X')},
       "aXbcd"},
      {"overwrite BkSpc in the middle blanks",
       "abcde",
       20,
       false,
       {End, Left, Left, BkSpc},
       "ab de"},
      {"overwrite BkSpc at the end deletes", "abcde", 20, false, {End, BkSpc}, "abcd"},
      {"insert BkSpc in the middle deletes",
       "abcde",
       20,
       true,
       {End, Left, Left, BkSpc},
       "abde"},
      {"BkSpc at the first column does nothing", "abc", 20, false, {Home, BkSpc}, "abc"},
      {"BkSpc past the end moves only",
       "ab",
       20,
       false,
       {Right, Right, Right, Right, BkSpc},
       "ab"},
      {"Del removes the character under the cursor",
       "abcde",
       20,
       false,
       {Home, Right, Del},
       "acde"},
      {"Del past the end does nothing", "ab", 20, false, {End, Del}, "ab"},
      {"Ctrl-Del cuts at the cursor", "abcdef", 20, false, {Home, Right, Right, CtrlDel}, "ab"},
      {"Tab does nothing", "abc", 20, false, {Home, Tab, Char('Z')}, "Zbc"},
      {"BkTab goes home", "abc", 20, false, {End, BkTab, Char('Z')}, "Zbc"},
      {"a longer text is cut to the maximum", "abcdefgh", 5, false, {}, "abcde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for every case, because all of them share one dialog and the mode would carry over.
    dialog.keys.insertToggle = c.insert;
    std::string text = c.start;
    for (KeyCode k : c.keys) console.Keys({k});
    EXPECT_TRUE(Edit(text, c.maxLength, 14, {key::Enter}));
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(console.beeps, 0);
  }
}

TEST_F(EditLineTest, BkSpcAtTheLastColumnOfAFullTextAffectsTheCharacterUnderTheCursor) {
  // Field as wide as the text may be long: the cursor stays on the last character.
  std::string text = "abcde";
  // End stops on the "e", as there is no column after it. BkSpc removes that "e"; acting on the
  // character before the cursor would have hit the "d".
  EXPECT_TRUE(Edit(text, 5, 5, {key::End, key::BkSpc, key::Enter}));
  EXPECT_EQ(text, "abcd");
  text = "abcde";
  EXPECT_TRUE(Edit(
      text, 5, 5,
      {key::Home, key::Right, key::Right, key::Right, key::Right, key::BkSpc, key::Enter}));
  EXPECT_EQ(text, "abcd");
}

TEST_F(EditLineTest, DrawsWithMiddleDotsInTheBrightAttributeWhileEditing) {
  std::string seen;
  bool bright = false;
  console.onRead = [&](const Screen& s) {
    seen = s.RowText(kRow).substr(kCol, 8);
    // 0x08 is the intensity bit of a text attribute; the first and last columns stand for the
    // whole field.
    bright = s.At(kRow, kCol).attr == (attr::Text | 0x08) &&
             s.At(kRow, kCol + 7).attr == (attr::Text | 0x08);
  };
  std::string text = "ab";
  EXPECT_TRUE(Edit(text, 20, 8, {key::Enter}));
  EXPECT_EQ(seen, "ab" + kDot + kDot + kDot + kDot + kDot + kDot);
  EXPECT_TRUE(bright);
  // Finished: plain attribute, blanks instead of dots.
  EXPECT_EQ(Field(8), "ab      ");
  EXPECT_TRUE(AttrIs(kRow, kCol, 8, attr::Text));
}

TEST_F(EditLineTest, FortyCharactersInAFourteenColumnFieldScroll) {
  std::string text;
  for (int i = 0; i < 40; ++i) text.push_back(static_cast<char>('A' + i % 26));
  std::vector<std::string> views;
  std::vector<KeyCode> keys(13, key::Right);  // to the right edge
  keys.push_back(key::Right);                 // scrolls by one
  keys.push_back(key::CtrlRight);             // pages by 14
  keys.push_back(key::CtrlLeft);              // cursor to the first column
  keys.push_back(key::CtrlLeft);              // pages back by 14
  keys.push_back(key::Enter);
  for (KeyCode k : keys) console.Keys({k});
  // One entry for each key read: the script has 18 keys, so a script of more than 20 needs a
  // larger array.
  int cols[20];
  int n = 0;
  console.onRead = [&](const Screen& s) {
    views.push_back(s.RowText(kRow).substr(kCol, 14));
    cols[n++] = s.cursorCol();
  };
  EXPECT_TRUE(Edit(text, 40, 14, {}));
  ASSERT_EQ(views.size(), 18u);
  // views[i] and cols[i] show the state after i keys, so views[0] is the field before the first
  // one.
  EXPECT_EQ(views[0], text.substr(0, 14));
  EXPECT_EQ(views[13], text.substr(0, 14));
  EXPECT_EQ(cols[13], kCol + 13);
  EXPECT_EQ(views[14], text.substr(1, 14));  // Right at the edge
  EXPECT_EQ(cols[14], kCol + 13);
  // The first visible character moves from 1 to 1 + 14 = 15, and the cursor keeps its column.
  EXPECT_EQ(views[15], text.substr(15, 14));  // Ctrl-Right
  EXPECT_EQ(cols[15], kCol + 13);
  EXPECT_EQ(views[16], text.substr(15, 14));  // Ctrl-Left away from the first column
  EXPECT_EQ(cols[16], kCol);
  EXPECT_EQ(views[17], text.substr(1, 14));  // Ctrl-Left at the first column
  EXPECT_EQ(text.size(), 40u);
  EXPECT_EQ(Field(14), text.substr(0, 14));  // shown from the start when done
}

TEST_F(EditLineTest, EndScrollsToJustAfterTheLastCharacter) {
  std::string text(40, 'x');
  std::string view;
  int col = 0;
  console.onRead = [&](const Screen& s) {
    view = s.RowText(kRow).substr(kCol, 14);
    col = s.cursorCol();
  };
  EXPECT_TRUE(Edit(text, 60, 14, {key::End, key::Enter}));
  // The cursor stands at position 40 in the last column, so the view starts at 27: 13 characters
  // and one dot.
  EXPECT_EQ(view, std::string(13, 'x') + kDot);
  EXPECT_EQ(col, kCol + 13);
}

// End on this full text shows "FGHIJ" with the cursor on "J". Four Lefts reach the first column
// and two more scroll by one each, giving "DEFGH".
TEST_F(EditLineTest, LeftAtTheFirstColumnScrollsBackOne) {
  std::string text = "0123456789ABCDEFGHIJ";
  std::string view;
  console.onRead = [&](const Screen& s) { view = s.RowText(kRow).substr(kCol, 5); };
  EXPECT_TRUE(Edit(text, 20, 5,
                   {key::End, key::Home, key::End, key::Left, key::Left, key::Left, key::Left,
                    key::Left, key::Left, key::Enter}));
  EXPECT_EQ(view, "DEFGH");
}

TEST_F(EditLineTest, EndingKeys) {
  struct Case {
    KeyCode k;
    bool f2Ends;
    bool result;
  };
  const std::vector<Case> cases = {{key::Enter, false, true},
                                   {key::F10, false, true},
                                   {key::Esc, false, false},
                                   {key::F2, true, false}};
  for (const auto& c : cases) {
    std::string text = "abc";
    EXPECT_EQ(Edit(text, 20, 14, {key::End, key::Char('d'), c.k}, false, c.f2Ends), c.result);
    // Esc and F2 both answer false, so lastEditKey is what tells them apart.
    EXPECT_EQ(dialog.lastEditKey, c.k);
    EXPECT_EQ(text, "abcd");  // Esc keeps the changed text too
    // The low byte holds the screen column: End goes to offset 3 and the typed "d" moves it to 4.
    EXPECT_EQ(cursor & 0xFF, kCol + 4);
  }
}

TEST_F(EditLineTest, UnusedKeysBeep) {
  std::string text = "abc";
  // F2 beeps here because f2Ends is false.
  EXPECT_TRUE(Edit(text, 20, 14, {key::F2, key::Up, key::PgDn, key::Ctrl('a'), key::Enter}));
  EXPECT_EQ(console.beeps, 4);
  EXPECT_EQ(text, "abc");
}

TEST_F(EditLineTest, DigitsOnlyIgnoresOtherCharactersSilently) {
  std::string text;
  console.Type("1a2 b3.");
  EXPECT_TRUE(Edit(text, 10, 10, {key::Enter}, true));
  // The blank is kept along with the digits; the letters and the period are dropped.
  EXPECT_EQ(text, "12 3");
  EXPECT_EQ(console.beeps, 0);
}

TEST_F(EditLineTest, EditCursorResumesWhereTheLastEditStopped) {
  std::string text = "abcdef";
  EXPECT_TRUE(Edit(text, 20, 14, {key::Home, key::Right, key::Right, key::Enter}));
  EXPECT_EQ(cursor, kCol + 2);
  console.Keys({key::Char('Z'), key::Enter});
  // Called directly to keep the cursor of the first edit: "Z" overwrites the "c" at offset 2.
  EXPECT_TRUE(EditLine(dialog, 20, text, false, kRow, kCol, 14, attr::Text, false, cursor));
  EXPECT_EQ(text, "abZdef");
}

TEST_F(EditLineTest, AFieldWiderThanTheMaximumNeverGrowsTheTextBeyondIt) {
  std::string text = "ab";
  EXPECT_TRUE(
      Edit(text, 3, 10,
           {key::Right, key::Right, key::Right, key::Right, key::Char('x'), key::Enter}));
  // No padding blanks are left behind by the refused character.
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(console.beeps, 1);
}

TEST_F(EditLineTest, EditTextAndEditNumber) {
  std::string text = "LPT1:";
  // Ctrl-Del at the first column clears the whole old text before the new one is typed.
  console.Keys({key::CtrlDel}).Type("out.txt").Keys({key::Enter});
  EXPECT_TRUE(EditText(dialog, 14, text, 17, 40, 14));
  EXPECT_EQ(text, "out.txt");
  EXPECT_EQ(Text(17, 40, 14), "out.txt       ");

  std::string number;
  console.Type("4x2").Keys({key::Enter});
  EXPECT_TRUE(EditNumber(dialog, 3, number, 3, 20));
  EXPECT_EQ(number, "42");
  EXPECT_EQ(Text(3, 20, 4), "42  ");
}

}  // namespace
}  // namespace cv::test
