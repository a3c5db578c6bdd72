// The shared frame of every screen and the ways to talk to the user: title row, rules,
// the message inside the lower rule (row 23), the prompt line (row 24), Confirm, page
// marks, the lower panel, the busy mark and Esc polling during long work.
// Texts are CP437 bytes. Every function writes only the Dialog's screen.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "ui/dialog.h"

namespace cv {

constexpr int kMessageRow = 23;
constexpr int kPromptRow = 24;

// "◄──┘", the Enter key in texts (CP437 11 C4 C4 D9).
inline constexpr std::string_view kEnterKey = "\x11\xC4\xC4\xD9";
inline constexpr std::string_view kPleaseWait = "(Please wait)";

// The rule: 80 times character 196.
std::string RuleText();

// A new screen: cleared, the title between the rules of rows 1 and 23, no page marks (a list
// that ends then puts back none, not those of the screen before).
void DrawFrame(Dialog& d, std::string_view title);
void ShowTitle(Dialog& d, std::string_view title);
void DrawRule(Dialog& d, int row);
// Redraws the rule on row 23 and puts the text in it; an empty text leaves the plain rule.
void ShowMessage(Dialog& d, std::string_view text);
// Clears row 24 to attribute 6 and puts the text on it.
void ShowPrompt(Dialog& d, std::string_view text);
// Shows the question as a prompt; true for Enter or F10, false for Esc; other keys beep.
bool Confirm(Dialog& d, std::string_view text);

// The 7-character page-mark text for a pair of flags.
std::string_view PageMarkText(bool above, bool below);
void ShowPageMarks(Dialog& d, bool above, bool below);
PageMarks SavePageMarks(const Dialog& d);
void RestorePageMarks(Dialog& d, PageMarks marks);

// The panel over rows 12 to 22; the buffer keeps what it covers.
void OpenLowerPanel(Dialog& d, ScreenRect& saved);
void CloseLowerPanel(Dialog& d, const ScreenRect& saved);

// A double-line frame, its inside cleared to attribute 3; a title is centred on the top
// edge with a blank on each side.
void DrawDoubleBox(Screen& s, int top, int left, int bottom, int right,
                   std::string_view title = {});

// The bullet at row 0, column 79 (or a blank).
void ShowBusyMark(Dialog& d, bool on);

// Polled by long work: false when no key waits; otherwise the key is taken, Esc shows
// "(Please wait)" and answers true, any other key beeps and answers false.
bool CancelRequested(Dialog& d);

// CancelRequested for long work that asks often: the keyboard is read at most every 50 ms
// of the console's poll clock (Console::PollClock), and not before the work has gone on
// that long, so that keys typed ahead of work that ends at once are kept for the screens
// after it. Under a key script the clock counts readings: the same amount of work passes
// before the first reading on any machine.
class PacedCancelCheck {
 public:
  explicit PacedCancelCheck(Dialog& d);
  bool operator()();

 private:
  Dialog& d_;
  std::chrono::steady_clock::time_point lastPoll_;
};

}  // namespace cv
