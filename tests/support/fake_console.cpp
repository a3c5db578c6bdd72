/*
 * Plays a test's queued keys back to the code that reads them, first in, first out.
 */
#include "support/fake_console.h"

namespace cv::test {

FakeConsole& FakeConsole::Keys(std::initializer_list<KeyCode> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  return *this;
}

FakeConsole& FakeConsole::Type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back(key::Char(c));
  return *this;
}

KeyCode FakeConsole::ReadKey(const Screen& screen) {
  // Thrown before the count and the callback, so `reads` covers only reads that delivered a key.
  if (keys_.empty()) throw ScriptEnded{};
  ++reads;
  if (onRead) onRead(screen);
  shapeAtRead = screen.cursorShape();
  KeyCode k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace cv::test
