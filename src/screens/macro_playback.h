// Macro playback: the macro player the key reader, the menus, the reports and the screens
// with snapshots are plugged to. It plays the steps of a macro of the catalogue (16)
// (database/macro_catalogue.h): keys into GetKey, recorded answers into MenuChoose, the
// special functions, recorded snapshots into the Find and Sort screens and the layout
// choice; calls between macros through the play stack (16)(11); pausing, resuming, stopping.
//
// The catalogue file is the file shown when a macro is started while none plays or is
// paused; it stays while any plays. Damage (a step that does not decode, a frame or a step
// missing where one must be) stops every macro and is reported as an error in the file. A
// macro that calls itself, or plays on without giving a key, is stopped: never an endless
// loop, never a stack without end.
//
// REQUIRES: the dialogue, the store and the clock outlive the player; the player outlives
// the key reader's use of it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "database/macro_catalogue.h"
#include "platform/clock.h"
#include "store/store.h"
#include "ui/dialog.h"
#include "ui/macro_player.h"

namespace cv {

constexpr std::string_view kInvalidStepMessage =
    "This step is not valid on this screen.  To resume, first press Esc.";
constexpr std::string_view kLayoutGoneMessage =
    "The recorded layout no longer exists.  To resume, first press Esc.";
constexpr std::string_view kMacroStoppedMessage = "Macro stopped.";
// The deepest chain of calls played; a deeper call stops playback.
constexpr uint16_t kMaxPlayDepth = 100;
// Calls of MacroNextKey in a row that give no key before playback is taken as endless.
constexpr int kMaxKeylessSteps = 10000;
// Typed keys are looked for before every this many keys of a macro.
constexpr int kPollEvery = 20;

class MacroPlayback final : public MacroPlayer {
 public:
  MacroPlayback(Dialog& d, Store& store, const Clock& clock);

  bool Playing() const override { return playing_; }
  bool Paused() const override { return paused_; }
  KeyCode NextKey() override;
  int PlayChoice(int menu) override;
  void Resume() override;
  bool IsNicknameKey(KeyCode key) const override { return cv::IsNicknameKey(key); }
  bool RunNicknameKey(KeyCode key) override;
  void StopMacros() override;
  void RestoreSnapshot(SnapshotKind kind, int destinationSlot) override;
  void LayoutChoice(uint8_t& layout) override;

  // ---- for the macro screens ----
  // Plays macro `k` (a call of the one that plays or is paused); false when it is missing.
  bool StartPlayback(const MacroKey& k);
  // Every macro stops, calling macros included.
  void StopPlayback();
  int catalogueFile() const { return catalogue_; }
  const MacroKey& playedMacro() const { return played_; }
  const std::string& currentStepKey() const { return stepKey_; }

  // The slot of the file shown (CurrentFile).
  int currentFile = 1;
  // F9 and F1 open the macro screens (screens/macro_screen.h), told whether a macro was
  // playing; MacroPlaying is clear while they run, and comes back unless they answer that
  // they started or stopped playback. Nothing happens while empty.
  std::function<bool(KeyCode, bool playing)> openScreens;

 private:
  void LoadNextStep();
  bool ReadStep(const std::string& key, const std::string& value, ValueKind kind);
  void NoStep();
  bool AllKeysDelivered() const;
  void EndOfMacro();
  bool PushPlayFrame();
  void PlaySpecialStep();
  void ReplaceKeys(std::string_view characters);
  void MacroError(std::string_view message);
  void Poll();
  void CloseSteps();
  void Damaged();
  bool OpenCatalogue();

  Dialog& d_;
  Store& store_;
  const Clock& clock_;
  bool playing_ = false;
  bool paused_ = false;
  int catalogue_ = -1;
  MacroKey played_;
  int steps_ = -1;
  std::string stepKey_;
  bool hasStep_ = false;
  bool stepIsGroup_ = false;
  MacroStep step_;
  size_t keyPosition_ = 0;
  uint16_t depth_ = 0;
  int untilPoll_ = kPollEvery;
};

}  // namespace cv
