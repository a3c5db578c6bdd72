/*
 * Draws the parts that screens share and reads the user's answers from the keyboard. DrawFrame
 * lays down the whole screen first; the title, message, prompt, page-mark and busy-mark functions
 * then rewrite only their own cells. Page marks are kept in the Dialog as well as on the screen,
 * so a caller can save them and put them back. Long work polls through CancelRequested, or through
 * PacedCancelCheck, which limits how often the keyboard is read.
 */
#include "ui/screen_frame.h"

#include <algorithm>

#include "ui/text_trim.h"

namespace cv {

namespace {

constexpr uint8_t kRuleChar = 196;
constexpr uint8_t kBullet = 7;

// Puts a message or prompt text on a row already prepared: trimmed, framed by one blank on
// each side where there is room, at column 3 or further left when it is long.
void PutFramedText(Screen& s, int row, std::string_view text) {
  if (text.empty()) return;
  std::string t(text.substr(0, Screen::kCols));
  TrimBlanks(Screen::kCols, t);
  // The blanks go in only while the row has room. Ten characters become twelve and start at column
  // 3, so the text itself begins at column 4; 78 become 80 and start at column 0.
  if (t.size() < Screen::kCols) t.push_back(' ');
  if (t.size() < Screen::kCols) t.insert(t.begin(), ' ');
  int col = std::min<int>(3, Screen::kCols - static_cast<int>(t.size()));
  s.PutText(attr::Bright, row, col, t);
}

}  // namespace

std::string RuleText() { return std::string(Screen::kCols, static_cast<char>(kRuleChar)); }

void DrawFrame(Dialog& d, std::string_view title) {
  Screen& s = d.screen;
  s.ClearRows(0, Screen::kRows - 1, attr::Text);
  d.pageMarks = PageMarks{};
  s.PutAttr(attr::Frame, 0, 0, Screen::kCols);
  ShowTitle(d, title);
  DrawRule(d, 1);
  DrawRule(d, kMessageRow);
  s.PutAttr(attr::Frame, kPromptRow, 0, Screen::kCols);
}

void ShowTitle(Dialog& d, std::string_view title) {
  int col = (Screen::kCols - static_cast<int>(title.size())) / 2;
  d.screen.PutText(attr::Frame, 0, std::max(col, 0), title);
}

void DrawRule(Dialog& d, int row) { d.screen.PutText(attr::Frame, row, 0, RuleText()); }

void ShowMessage(Dialog& d, std::string_view text) {
  DrawRule(d, kMessageRow);
  PutFramedText(d.screen, kMessageRow, text);
}

void ShowPrompt(Dialog& d, std::string_view text) {
  d.screen.ClearRows(kPromptRow, kPromptRow, attr::Frame);
  PutFramedText(d.screen, kPromptRow, text);
}

bool Confirm(Dialog& d, std::string_view text) {
  ShowMessage(d, "");
  ShowPrompt(d, text);
  // Puts the cursor just behind the question: 20 characters fill columns 4 to 23, so it stands at
  // 24; column 79 is the limit.
  d.screen.SetCursor(kPromptRow, std::min<int>(static_cast<int>(text.size()) + 4, 79));
  for (;;) {
    KeyCode k = d.GetKey();
    if (k == key::Enter || k == key::F10) return true;
    if (k == key::Esc) return false;
    d.Beep();
  }
}

std::string_view PageMarkText(bool above, bool below) {
  if (above && below) return "  Pg \x12 ";
  if (above) return "  Pg \x18 ";
  if (below) return "  Pg \x19 ";
  return "       ";
}

void ShowPageMarks(Dialog& d, bool above, bool below) {
  d.pageMarks = PageMarks{above, below};
  // Seven characters from column 72 end at column 78 and leave column 79 to ShowBusyMark.
  d.screen.PutText(attr::Frame, 0, 72, PageMarkText(above, below));
}

PageMarks SavePageMarks(const Dialog& d) { return d.pageMarks; }

void RestorePageMarks(Dialog& d, PageMarks marks) {
  ShowPageMarks(d, marks.above, marks.below);
}

void OpenLowerPanel(Dialog& d, ScreenRect& saved) {
  d.screen.SaveRect(saved, 12, 0, 22, Screen::kCols - 1);
  DrawRule(d, 12);
  d.screen.ClearRows(13, 22, attr::Text);
}

void CloseLowerPanel(Dialog& d, const ScreenRect& saved) { d.screen.RestoreRect(saved); }

void ShowBusyMark(Dialog& d, bool on) {
  char c = on ? static_cast<char>(kBullet) : ' ';
  d.screen.PutText(attr::Frame, 0, 79, std::string_view(&c, 1));
}

bool CancelRequested(Dialog& d) {
  if (!d.console.KeyPressed()) return false;
  KeyCode k = d.console.ReadKey(d.screen);
  if (k == key::Esc) {
    ShowPrompt(d, kPleaseWait);
    return true;
  }
  d.Beep();
  return false;
}

namespace {
constexpr auto kKeyboardPollInterval = std::chrono::milliseconds(50);
}  // namespace

PacedCancelCheck::PacedCancelCheck(Dialog& d) : d_(d), lastPoll_(d.console.PollClock()) {}

bool PacedCancelCheck::operator()() {
  const auto now = d_.console.PollClock();
  // The clock starts in the constructor: a call 30 ms later returns false without touching the
  // keyboard, one at 50 ms reads it.
  if (now - lastPoll_ < kKeyboardPollInterval) return false;
  lastPoll_ = now;
  return CancelRequested(d_);
}

void DrawDoubleBox(Screen& s, int top, int left, int bottom, int right,
                   std::string_view title) {
  // right must exceed left, or the length would be negative and turn into a huge size_t.
  const std::string inner(static_cast<size_t>(right - left - 1), '\xCD');
  s.PutText(attr::Text, top, left, "\xC9" + inner + "\xBB");
  for (int row = top + 1; row < bottom; ++row)
    s.PutText(attr::Text, row, left, "\xBA" + std::string(inner.size(), ' ') + "\xBA");
  s.PutText(attr::Text, bottom, left, "\xC8" + inner + "\xBC");
  if (title.empty()) return;
  const std::string shown = " " + std::string(title) + " ";
  // With left 10, right 30 and the title Help there are 19 inner columns and 6 shown characters,
  // so the title starts at 11 + 6 = 17.
  const int at =
      left + 1 + (static_cast<int>(inner.size()) - static_cast<int>(shown.size())) / 2;
  s.PutText(attr::Text, top, at, shown);
}

}  // namespace cv
