// The plug point of the macro unit: what the key reader, the menus, the error reports and the
// screens that restore recorded snapshots ask of macro playback. The key reader feeds
// keys and menu answers from a playing macro, hands F9 and the nickname keys over, and
// resumes a paused macro on F10; reports and closing a file stop playback.
//
// NoMacros is what the program has while the unit is not built: nothing plays or pauses, no
// key is a nickname, and every screen keeps its own snapshot.
#pragma once
#include <cstdint>

#include "platform/keycode.h"

namespace cv {

// The kinds of snapshot a macro step restores.
enum class SnapshotKind : uint8_t { FindPattern = 0, SortOrder = 1, LayoutChoice = 2 };

class MacroPlayer {
 public:
  virtual ~MacroPlayer() = default;

  // A macro delivers keys; a macro is paused (then it does not deliver keys).
  virtual bool Playing() const = 0;
  virtual bool Paused() const = 0;
  // The next key of the played macro. Called only while Playing(); the key counts only if
  // Playing() still holds afterwards (else the reader reads the keyboard).
  virtual KeyCode NextKey() = 0;
  // The recorded answer to menu `menu` while playing: the item number, 0 for Esc or an error.
  virtual int PlayChoice(int menu) = 0;
  // F10 while paused.
  virtual void Resume() = 0;
  // A key that may be a macro's nickname (in use or not).
  virtual bool IsNicknameKey(KeyCode key) const = 0;
  // F9 (the macro screen), F1 (the error menu) or a nickname key (plays its macro). True
  // when it did: F9 and F1 always, a nickname key when a macro with steps has it (its
  // playback started, or was refused with a message). False leaves the key to the reader.
  virtual bool RunNicknameKey(KeyCode key) = 0;
  // Playback stops, calling macros included: a report is shown, a file is closed.
  virtual void StopMacros() = 0;

  // While playing, a snapshot step may replace the group of `destinationSlot` (the
  // screen's own snapshot) by the one recorded; otherwise nothing changes.
  virtual void RestoreSnapshot(SnapshotKind kind, int destinationSlot) = 0;
  // While playing, the layout chosen (a layout identifier, (4)(5)(layout)) may be replaced by
  // the one the macro recorded.
  virtual void LayoutChoice(uint8_t& layout) = 0;
};

class NoMacros final : public MacroPlayer {
 public:
  bool Playing() const override { return false; }
  bool Paused() const override { return false; }
  KeyCode NextKey() override { return 0; }
  int PlayChoice(int) override { return 0; }
  void Resume() override {}
  bool IsNicknameKey(KeyCode) const override { return false; }
  bool RunNicknameKey(KeyCode) override { return false; }
  void StopMacros() override {}
  void RestoreSnapshot(SnapshotKind, int) override {}
  void LayoutChoice(uint8_t&) override {}
};

}  // namespace cv
