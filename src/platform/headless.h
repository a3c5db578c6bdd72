// The headless console: keys come from a parsed key script, the screen is never drawn to a
// terminal. "<screen>" and "<attrs>" items write the current screen to the output when the
// program next waits for a key. When the script is used up while the program waits for a
// key, the screen is written once more and ScriptEnded is thrown; so it is when the program
// ends by itself with the script used up. Beeps are counted.
// The output stream must outlive the console.
#pragma once
#include <chrono>
#include <cstddef>
#include <ostream>
#include <vector>

#include "platform/console.h"
#include "platform/keyscript.h"

namespace cv {

class HeadlessConsole : public Console {
 public:
  HeadlessConsole(std::vector<ScriptItem> items, std::ostream& screenOut);

  void Refresh(const Screen&) override {}
  KeyCode ReadKey(const Screen& screen) override;
  bool KeyPressed() override { return keysLeft_ > 0; }
  bool InputEnded() const override { return keysLeft_ == 0; }
  void Beep() override { ++beeps_; }
  void Pause(int) override {}
  // Each reading is one millisecond after the one before.
  std::chrono::steady_clock::time_point PollClock() override {
    return pollTime_ += std::chrono::milliseconds(1);
  }
  // Script keys are answers, not typing ahead: nothing is thrown away.
  void DiscardTypeAhead(const Screen&) override {}
  // With no key left: carries out the directives left over, then writes the screen once
  // more. With keys left, writes nothing (they are reported as unused).
  void EndOfProgram(const Screen& screen) override;

  int beeps() const { return beeps_; }
  // Keys of the script not yet read.
  size_t keysLeft() const { return keysLeft_; }
  // True once the script was used up and the last screen written.
  bool ended() const { return ended_; }

 private:
  void RunDirectives(const Screen& screen);
  void WriteLastScreen(const Screen& screen);

  std::vector<ScriptItem> items_;
  size_t next_ = 0;
  size_t keysLeft_ = 0;
  std::ostream& out_;
  int beeps_ = 0;
  bool ended_ = false;
  std::chrono::steady_clock::time_point pollTime_{};
};

}  // namespace cv
