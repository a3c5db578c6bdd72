#include "platform/headless.h"

#include <algorithm>

#include "platform/screendump.h"

namespace cv {

HeadlessConsole::HeadlessConsole(std::vector<ScriptItem> items, std::ostream& screenOut)
    : items_(std::move(items)), out_(screenOut) {
  keysLeft_ = static_cast<size_t>(std::count_if(
      items_.begin(), items_.end(), [](const ScriptItem& i) { return i.kind == ScriptItem::Key; }));
}

KeyCode HeadlessConsole::ReadKey(const Screen& screen) {
  while (next_ < items_.size()) {
    const ScriptItem& item = items_[next_++];
    switch (item.kind) {
      case ScriptItem::DumpScreen:
        out_ << DumpScreenText(screen);
        break;
      case ScriptItem::DumpAttrs:
        out_ << DumpScreenAttrs(screen);
        break;
      case ScriptItem::Key:
        --keysLeft_;
        return item.code;
    }
  }
  // A console whose script ended once stays ended: every further wait ends again, but the
  // screen is written only the first time.
  if (!ended_) {
    ended_ = true;
    out_ << DumpScreenText(screen);
    out_.flush();
  }
  throw ScriptEnded{};
}

}  // namespace cv
