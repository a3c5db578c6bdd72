/*
 * Shows printed lines on the screen a screenful at a time, with PrintPrompts deciding at each
 * pause whether the run goes on. row_ is where the next line goes, and shown_ counts the lines
 * since the last pause.
 */
#include "screens/screen_pages.h"

#include <algorithm>

#include "platform/keycode.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {
constexpr int kPausedCursorColumn = 70;
}  // namespace

bool PausePrinting(Dialog& d) {
  ShowPrompt(d, kPrintPausedPrompt);
  d.screen.SetCursor(24, kPausedCursorColumn);
  return d.console.ReadKey(d.screen) != key::Esc;
}

ScreenPages::ScreenPages(Dialog& d, PrintPrompts& prompts) : d_(d), prompts_(prompts) {
  Clear();
}

bool ScreenPages::ShowLine(std::string_view text, std::string_view attrs) {
  // The rows hold 22 - 2 + 1 = 21 lines, so the pause comes before the 22nd. row_ stays past the
  // bottom, so later lines scroll in.
  if (shown_ == kScreenPagesBottom - kScreenPagesTop + 1) {
    if (!prompts_.Pause()) return false;
    shown_ = 0;
  }
  if (row_ > kScreenPagesBottom) {
    d_.screen.ScrollUp(1, kScreenPagesTop, 0, kScreenPagesBottom, 79, attr::Text);
    row_ = kScreenPagesBottom;
  }
  const size_t n = std::min<size_t>(text.size(), 80);
  // attrs needs an entry for each character shown, up to 80.
  for (size_t i = 0; i < n; ++i)
    d_.screen.PutText(static_cast<uint8_t>(attrs[i]), row_, static_cast<int>(i),
                      text.substr(i, 1));
  ++row_;
  ++shown_;
  return true;
}

bool ScreenPages::ShowPageEnd() {
  const bool go = prompts_.Pause();
  Clear();
  return go;
}

void ScreenPages::Finish() {
  (void)prompts_.Pause();
  Clear();
}

void ScreenPages::Clear() {
  d_.screen.ClearRows(kScreenPagesTop, kScreenPagesBottom, attr::Text);
  row_ = kScreenPagesTop;
  shown_ = 0;
}

}  // namespace cv
