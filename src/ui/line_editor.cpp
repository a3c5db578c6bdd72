/*
 * Runs a key loop that edits the caller's string directly through a one-row window which can
 * scroll sideways. Each pass settles scroll and cursor, redraws, waits for a key, then changes the
 * text or the position. The editing steps may leave the cursor right of the field or the scroll
 * too large, because Settle corrects both before the next Draw. An ending key leaves the loop, and
 * the field is redrawn without its editing look.
 */
#include "ui/line_editor.h"

#include <algorithm>

#include "platform/keycode.h"
#include "platform/screen.h"

namespace cv {

namespace {

constexpr char kEmptyPlace = static_cast<char>(250);  // middle dot

// The editor's state over one call of EditLine.
struct LineEditor {
  // EditLine fills these by position, so their order must match its initializer; swapped ints
  // would still compile.
  Dialog& d;
  int maxLength;
  std::string& text;
  bool digitsOnly;
  int row, first, last, width;
  uint8_t attribute;
  int cursor = 0;  // screen column
  int scroll = 0;  // characters hidden at the left

  // At this limit the last column is position maxLength: for 50 characters in 20 columns it is 30.
  // A field wider than the text may be never scrolls.
  int MaxScroll() const { return std::max(0, maxLength - width); }
  // 1-based position in the text under the cursor.
  int Position() const { return scroll + (cursor - first) + 1; }
  int Length() const { return static_cast<int>(text.size()); }
  bool TextHiddenRight() const { return Length() > scroll + width; }

  void Draw() {
    // substr throws when its start lies past the end of the text, hence the test.
    std::string shown = scroll < Length() ? text.substr(scroll, width) : std::string();
    shown.resize(width, kEmptyPlace);
    d.screen.PutText(static_cast<uint8_t>(attribute | 0x08), row, first, shown);
  }

  // Shows the start of the text whatever the scroll, blanking first so that no middle dots remain
  // after a short text.
  void DrawFinal() {
    d.screen.PutText(attribute, row, first, std::string(width, ' '));
    d.screen.PutText(attribute, row, first, std::string_view(text).substr(0, width));
  }

  // Keeps the cursor inside the field by scrolling, and the scroll within its limit.
  void Settle() {
    if (cursor > last) {
      scroll += cursor - last;
      cursor = last;
    }
    scroll = std::min(scroll, MaxScroll());
  }

  void TypeChar(char ch) {
    if (digitsOnly && ch != ' ' && (ch < '0' || ch > '9')) return;
    int p = Position();
    if (p > maxLength) {  // only when the field is wider than the text may be long
      d.Beep();
      return;
    }
    // The cursor may stand beyond the text, so the gap becomes blanks: "ab" with "x" typed at
    // position 5 gives "ab  x".
    if (Length() < p - 1) text.resize(p - 1, ' ');
    if (d.keys.insertToggle) {
      // Inserting into a full text drops its last character.
      if (Length() >= maxLength) text.pop_back();
      text.insert(text.begin() + (p - 1), ch);
    } else if (p - 1 < Length()) {
      text[p - 1] = ch;
    } else {
      text.push_back(ch);
    }
    ++cursor;
  }

  void BackSpace() {
    if (cursor == first) return;
    // In a full text scrolled to its limit, Settle holds the cursor on the last character instead
    // of after it, so that character is deleted without moving first.
    if (!(cursor == last && Length() >= maxLength)) --cursor;
    int p = Position();
    if (p > Length()) return;
    // Overwrite mode blanks a character inside the text so that the rest keeps its place; the last
    // character is removed in either mode.
    if (p == Length() || d.keys.insertToggle) {
      text.erase(p - 1, 1);
    } else {
      text[p - 1] = ' ';
    }
  }

  void Delete() {
    int p = Position();
    if (p <= Length()) text.erase(p - 1, 1);
  }

  void Left() {
    if (cursor > first) {
      --cursor;
    } else if (scroll > 0) {
      --scroll;
    }
  }

  void Right() {
    if (cursor < last) {
      ++cursor;
    } else if (TextHiddenRight()) {
      ++scroll;
    }
  }

  void PageLeft() {
    // The first press only goes to the first column, further ones scroll: with width 20, scroll 25
    // becomes 5, then 0.
    if (cursor == first) scroll = scroll <= width ? 0 : scroll - width;
    cursor = first;
  }

  void PageRight() {
    if (cursor == last && TextHiddenRight()) scroll += width;
    cursor = last;
  }

  void EndOfText() {
    if (Length() < scroll) scroll = Length();
    // This may lie past the last column: 30 characters in 20 columns from column 0 give 30, which
    // Settle turns into scroll 11, column 19 when maxLength is 50.
    cursor = first + (Length() - scroll);
  }
};

}  // namespace

bool EditLine(Dialog& d, int maxLength, std::string& text, bool digitsOnly, int row, int col,
              int width, uint8_t attribute, bool f2Ends, EditCursor& cursor) {
  maxLength = std::clamp(maxLength, 0, 255);
  width = std::clamp(width, 1, Screen::kCols - std::clamp(col, 0, Screen::kCols - 1));
  // The cut is made in the caller's string and stays even after Esc.
  if (static_cast<int>(text.size()) > maxLength) text.resize(maxLength);

  LineEditor ed{d, maxLength, text, digitsOnly, row, col, col + width - 1, width, attribute};
  if (cursor == 0) {
    ed.cursor = col;
    ed.scroll = 0;
  } else {
    ed.scroll = cursor >> 8;
    // A column left of the field would make Position() less than 1; one too far right is left to
    // Settle.
    ed.cursor = std::max<int>(cursor & 0xFF, col);
  }

  KeyCode k = 0;
  for (;;) {
    ed.Settle();
    ed.Draw();
    d.screen.SetCursor(row, ed.cursor);
    k = d.GetKey();
    if (k == key::Enter || k == key::F10 || k == key::Esc) break;
    if (k == key::F2) {
      if (f2Ends) break;
      d.Beep();
      continue;
    }
    switch (k) {
      case key::Tab:
        break;
      case key::Left:
        ed.Left();
        break;
      case key::Right:
        ed.Right();
        break;
      case key::CtrlLeft:
        ed.PageLeft();
        break;
      case key::CtrlRight:
        ed.PageRight();
        break;
      case key::Home:
      case key::BkTab:
        ed.scroll = 0;
        ed.cursor = col;
        break;
      case key::End:
        ed.EndOfText();
        break;
      case key::Del:
        ed.Delete();
        break;
      case key::BkSpc:
        ed.BackSpace();
        break;
      case key::CtrlDel:
        // Without the minimum, a cursor beyond the text would lengthen it with NUL characters.
        text.resize(std::min(ed.Length(), ed.Position() - 1));
        break;
      default:
        if (key::IsChar(k)) {
          ed.TypeChar(static_cast<char>(k));
        } else {
          d.Beep();
        }
    }
  }
  ed.Settle();
  ed.scroll = 0;
  ed.DrawFinal();
  d.lastEditKey = k;
  cursor = static_cast<EditCursor>((ed.scroll << 8) | (ed.cursor & 0xFF));
  // F2 gives false just as Esc does; d.lastEditKey tells them apart.
  return k == key::Enter || k == key::F10;
}

bool EditText(Dialog& d, int maxLength, std::string& text, int row, int col, int width) {
  EditCursor cursor = 0;
  return EditLine(d, maxLength, text, false, row, col, width, attr::Text, false, cursor);
}

// The result may be empty or hold blanks, since digitsOnly accepts a space and gaps are filled
// with them.
bool EditNumber(Dialog& d, int maxLength, std::string& text, int row, int col) {
  EditCursor cursor = 0;
  return EditLine(d, maxLength, text, true, row, col, maxLength, attr::Text, false, cursor);
}

}  // namespace cv
