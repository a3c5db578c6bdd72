/*
 * Plays a list of script items in order through one cursor, next_. ReadKey carries out the
 * directives in front of a key before handing it over, and ended_ keeps the closing screen from
 * being written twice.
 */
#include "platform/headless.h"

#include <algorithm>

#include "platform/screendump.h"

namespace cv {

HeadlessConsole::HeadlessConsole(std::vector<ScriptItem> items, std::ostream& screenOut)
    : items_(std::move(items)), out_(screenOut) {
  // Counts in items_, since the parameter has already been moved from.
  keysLeft_ =
      static_cast<size_t>(std::count_if(items_.begin(), items_.end(), [](const ScriptItem& i) {
        return i.kind == ScriptItem::Key;
      }));
}

void HeadlessConsole::RunDirectives(const Screen& screen) {
  for (; next_ < items_.size() && items_[next_].kind != ScriptItem::Key; ++next_) {
    if (items_[next_].kind == ScriptItem::DumpScreen)
      out_ << DumpScreenText(screen);
    else
      out_ << DumpScreenAttrs(screen);
  }
}

void HeadlessConsole::WriteLastScreen(const Screen& screen) {
  if (ended_) return;
  ended_ = true;
  out_ << DumpScreenText(screen);
  out_.flush();
}

KeyCode HeadlessConsole::ReadKey(const Screen& screen) {
  RunDirectives(screen);
  if (next_ < items_.size()) {
    // RunDirectives stopped at a key, so keysLeft_ and next_ move together here.
    --keysLeft_;
    return items_[next_++].code;
  }
  // A console whose script ended stays ended: every further wait ends again, but the
  // screen is written only the first time.
  WriteLastScreen(screen);
  throw ScriptEnded{};
}

void HeadlessConsole::EndOfProgram(const Screen& screen) {
  // After ReadKey has thrown ScriptEnded, a call here adds nothing.
  if (keysLeft_ > 0) return;
  RunDirectives(screen);
  WriteLastScreen(screen);
}

}  // namespace cv
