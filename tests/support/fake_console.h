// A scripted console for tests: keys come from a queue, beeps and reads are counted, the
// screen is never shown. When the queue is empty ReadKey throws ScriptEnded, as the
// headless console does, so a test that runs out of keys fails visibly instead of hanging.
#pragma once
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/console.h"

namespace cv::test {

class FakeConsole : public Console {
 public:
  FakeConsole() = default;
  explicit FakeConsole(std::initializer_list<KeyCode> keys) : keys_(keys) {}

  // Queues keys; Type queues each CP437 byte of a text as a character key.
  FakeConsole& Keys(std::initializer_list<KeyCode> keys);
  FakeConsole& Type(std::string_view text);

  void Refresh(const Screen&) override {}
  KeyCode ReadKey(const Screen& screen) override;
  bool KeyPressed() override { return !keys_.empty(); }
  void Beep() override { ++beeps; }
  void Pause(int) override {}

  size_t keysLeft() const { return keys_.size(); }

  int beeps = 0;
  int reads = 0;
  // Called with the screen just before each key is taken (to look at what the user sees).
  std::function<void(const Screen&)> onRead;
  // The cursor shape seen at the last ReadKey.
  CursorShape shapeAtRead = CursorHidden;

 private:
  std::deque<KeyCode> keys_;
};

}  // namespace cv::test
