// A macro player for the tests of the key reader, the reports and the screens that restore
// snapshots: the flags are the test's,
// and each call goes to the function the test gives (none given: as NoMacros).
#pragma once
#include <functional>

#include "ui/macro_player.h"

namespace cv::test {

class FakeMacros final : public MacroPlayer {
 public:
  bool Playing() const override { return playing; }
  bool Paused() const override { return paused; }
  KeyCode NextKey() override { return nextKey ? nextKey() : 0; }
  int PlayChoice(int menu) override { return playChoice ? playChoice(menu) : 0; }
  void Resume() override {
    if (resume) resume();
  }
  bool IsNicknameKey(KeyCode key) const override { return isNickname && isNickname(key); }
  bool RunNicknameKey(KeyCode key) override { return runNickname && runNickname(key); }
  void StopMacros() override {
    if (stop) stop();
  }
  void RestoreSnapshot(SnapshotKind kind, int slot) override {
    if (restore) restore(kind, slot);
  }
  void LayoutChoice(uint8_t& layout) override {
    if (layoutChoice) layoutChoice(layout);
  }

  bool playing = false;
  bool paused = false;
  std::function<KeyCode()> nextKey;
  std::function<int(int)> playChoice;
  std::function<void()> resume;
  std::function<bool(KeyCode)> isNickname;
  std::function<bool(KeyCode)> runNickname;  // whether it ran (a macro has the key)
  std::function<void()> stop;
  std::function<void(SnapshotKind, int)> restore;
  std::function<void(uint8_t&)> layoutChoice;
};

}  // namespace cv::test
