/*
 * Feeds the stored steps of a macro to the program as if they were typed. NextKey hands out the
 * keys of the current step, PlayChoice answers a menu from it, and RestoreSnapshot and
 * LayoutChoice take steps that are groups. They share one position: the open slot steps_,
 * stepKey_, the decoded step_ and keyPosition_, which LoadNextStep moves on. A call between macros
 * saves that position as a frame in the catalogue, and EndOfMacro brings it back. Key checks,
 * errors and damage can stop or pause playback, so playing_ is tested again after them.
 */
#include "screens/macro_playback.h"

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "store/copy_group.h"
#include "store/page_format.h"
#include "ui/screen_frame.h"
#include "values/value_format.h"

namespace cv {

// The kinds the stored steps carry.
static_assert(static_cast<KeyCode>(SnapshotKind::FindPattern) == macro::FindPatternKind);
static_assert(static_cast<KeyCode>(SnapshotKind::SortOrder) == macro::SortOrderKind);
static_assert(static_cast<KeyCode>(SnapshotKind::LayoutChoice) == macro::LayoutChoiceKind);

namespace {

// Keys a special function puts in place of its step.
constexpr KeyCode kCopyFieldKey = 0x0105;
constexpr KeyCode kPasteFieldKey = 0x0106;
constexpr KeyCode kEscapeCharacter = 0x001B;
constexpr KeyCode kStartOfFieldKey = 0x0197;
constexpr KeyCode kEndOfFieldKey = 0x019C;

std::string StepsPath(const MacroKey& k) { return MacroPartPath(macro::Steps) + k; }
std::string FramePath(uint16_t depth) {
  return MacroPartPath(macro::PlayStack) + DepthComponent(depth);
}

}  // namespace

MacroPlayback::MacroPlayback(Dialog& d, Store& store, const Clock& clock)
    : d_(d), store_(store), clock_(clock) {}

// ---- steps ----

void MacroPlayback::NoStep() {
  hasStep_ = false;
  stepIsGroup_ = false;
  step_ = {};
}

bool MacroPlayback::AllKeysDelivered() const {
  return !hasStep_ || stepIsGroup_ || keyPosition_ >= step_.keys.size();
}

// A group is taken without decoding; RestoreSnapshot looks inside it later. After false, Damaged
// has already closed steps_ and ended all macros, so the caller must leave the position alone.
bool MacroPlayback::ReadStep(const std::string& key, const std::string& value, ValueKind kind) {
  stepKey_ = key;
  hasStep_ = true;
  stepIsGroup_ = kind == ValueKind::Group;
  step_ = {};
  if (stepIsGroup_ || DecodeMacroStep(value, step_)) return true;
  Damaged();
  return false;
}

void MacroPlayback::LoadNextStep() {
  keyPosition_ = 0;
  if (steps_ < 0) return NoStep();
  if (stepKey_.empty())
    store_.StoreRewind(steps_);
  else
    store_.StoreSeek(steps_, stepKey_);
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store_.StoreNext(steps_, key, value, &kind)) {
    // Playing removes empty entries from the stored macro; the seek sets the position again, since
    // the entry it stood on is gone.
    if (kind == ValueKind::Entry && value.empty()) {
      store_.StoreDelete(steps_, key);
      store_.StoreSeek(steps_, key);
      continue;
    }
    ReadStep(key, value, kind);
    return;
  }
  NoStep();
}

// ---- starting and ending ----

bool MacroPlayback::StartPlayback(const MacroKey& k) {
  if (catalogue_ < 0 || k.empty() || !store_.StoreHas(catalogue_, StepsPath(k))) {
    if (playing_) LoadNextStep();
    return false;
  }
  if (playing_ || paused_) {
    // The frame must be pushed before anything is replaced: it saves played_ and stepKey_, and
    // reads the caller's next step through steps_.
    if (!PushPlayFrame()) return false;
    CloseSteps();
  }
  played_ = k;
  steps_ = store_.OpenSubtree(catalogue_, StepsPath(k));
  playing_ = steps_ >= 0;
  paused_ = false;
  stepKey_.clear();
  LoadNextStep();
  return playing_;
}

bool MacroPlayback::PushPlayFrame() {
  // A playing caller saves the step after its call and goes on there. A paused one saves the step
  // it stopped on, for Resume to judge.
  if (!paused_) LoadNextStep();
  // With no step left there is nothing to return to, so a call in last place uses no depth.
  if (!paused_ && !hasStep_) return true;
  // depth_ counts saved frames: the 100th is still stored, a call that needs the 101st ends the
  // whole chain.
  if (depth_ >= kMaxPlayDepth) {
    StopPlayback();
    d_.Beep();
    ShowMessage(d_, kMacroStoppedMessage);
    return false;
  }
  if (depth_ == 0) store_.StorePutEmpty(catalogue_, MacroPartPath(macro::PlayStack) + '\0');
  ++depth_;
  // keyPosition_ is 0 here, after a load as after a pause, so the byte loses nothing. Popped
  // frames are not deleted: depth_ alone says which ones count.
  store_.StorePut(
      catalogue_, FramePath(depth_),
      EncodePlayFrame({static_cast<uint8_t>(keyPosition_), paused_, stepKey_, played_}));
  return true;
}

void MacroPlayback::CloseSteps() {
  if (steps_ >= 0) store_.CloseSlot(steps_);
  steps_ = -1;
}

void MacroPlayback::EndOfMacro() {
  CloseSteps();
  // The outermost macro ends here, and StopPlayback comes this way too by setting depth_ to 0
  // first. That also keeps Damaged, called below, from coming back to the frames.
  if (depth_ == 0) {
    playing_ = paused_ = false;
    played_.clear();
    stepKey_.clear();
    NoStep();
    return;
  }
  std::string value;
  PlayFrame frame;
  if (!store_.StoreGet(catalogue_, FramePath(depth_), value) || !DecodePlayFrame(value, frame))
    return Damaged();
  --depth_;
  played_ = frame.macro;
  paused_ = frame.paused;
  ValueKind kind = ValueKind::None;
  if (!store_.StoreHas(catalogue_, StepsPath(played_))) return Damaged();
  steps_ = store_.OpenSubtree(catalogue_, StepsPath(played_));
  if (steps_ < 0 || !store_.StoreGet(steps_, frame.stepKey, value, &kind)) return Damaged();
  if (!ReadStep(frame.stepKey, value, kind)) return;
  keyPosition_ = frame.keyPosition;
  // A macro started during a pause returns to that pause, so NextKey then gives 0 until Resume.
  playing_ = !paused_;
}

void MacroPlayback::StopPlayback() {
  depth_ = 0;
  EndOfMacro();
}

void MacroPlayback::StopMacros() {
  if (playing_ || paused_) StopPlayback();
}

void MacroPlayback::Damaged() {
  StopPlayback();
  store_.ReportErrorInFile();
}

// ---- keys ----

void MacroPlayback::Poll() {
  // untilPoll_ starts at 20, so the keyboard is looked at on every 20th call. A typed key other
  // than F9 is used up with a beep; F9 may stop playback before Poll returns.
  if (--untilPoll_ > 0) return;
  untilPoll_ = kPollEvery;
  if (!d_.console.KeyPressed()) return;
  const KeyCode k = d_.console.ReadKey(d_.screen);
  if (k == key::F9)
    RunNicknameKey(k);
  else
    d_.Beep();
}

KeyCode MacroPlayback::NextKey() {
  Poll();
  for (int keyless = 0; playing_; ++keyless) {
    if (keyless > kMaxKeylessSteps) {
      MacroError(kInvalidStepMessage);
      return 0;
    }
    if (AllKeysDelivered()) {
      LoadNextStep();
      while (playing_ && hasStep_ && stepIsGroup_) LoadNextStep();
      if (!playing_) return 0;
    }
    if (!hasStep_ || step_.keys.empty()) {
      EndOfMacro();
      continue;
    }
    const KeyCode k = step_.keys[keyPosition_++];
    if (k == key::F9) {
      PlaySpecialStep();
      continue;
    }
    // Only the F2 of a menu step may go out as a key. For F2, menu 4, item 2, asking for a second
    // key means that no menu took the answer, and the numbers must not pass as typed characters.
    if (keyPosition_ > 1 && step_.keys[0] == key::F2) {
      MacroError(kInvalidStepMessage);
      return 0;
    }
    return k;
  }
  return 0;
}

int MacroPlayback::PlayChoice(int menu) {
  Poll();
  if (!playing_) return 0;
  // A menu may open by the F2 already handed out or without it. In the second case NextKey must
  // bring the F2 of the next step.
  const bool f2Delivered = keyPosition_ == 1 && hasStep_ && !stepIsGroup_ &&
                           !step_.keys.empty() && step_.keys[0] == key::F2;
  if (!f2Delivered) {
    NextKey();
    if (!playing_) return 0;
  }
  if (stepIsGroup_ || !IsMenuChoiceStep(step_) || step_.keys[1] != menu) {
    MacroError(kInvalidStepMessage);
    return 0;
  }
  // Copied before LoadNextStep overwrites step_. A recorded Esc is item 0, the same result as for
  // no answer.
  const int item = step_.keys[2];
  LoadNextStep();
  return item;
}

void MacroPlayback::ReplaceKeys(std::string_view characters) {
  step_.keys.clear();
  for (char c : characters) step_.keys.push_back(static_cast<uint8_t>(c));
  keyPosition_ = 0;
}

void MacroPlayback::PlaySpecialStep() {
  if (step_.keys.size() < 2) return LoadNextStep();
  const auto function = static_cast<MacroFunction>(step_.keys[1]);
  switch (function) {
    case MacroFunction::Playback:
      // A copy: pushing the frame reads the next step over this one.
      StartPlayback(MacroKey(step_.text));  // a missing macro is passed over
      return;
    case MacroFunction::MessageToUser:
      ShowMessage(d_, step_.text);
      return LoadNextStep();
    case MacroFunction::KeystrokesByUser:
      keyPosition_ = 0;
      paused_ = true;
      playing_ = false;
      return;
    case MacroFunction::Beep:
      d_.Beep();
      return LoadNextStep();
    case MacroFunction::DateFromSystem:
      return ReplaceKeys(DateText(clock_.Today()));
    case MacroFunction::TimeFromSystem:
      return ReplaceKeys(TimeText(clock_.Now()));
    case MacroFunction::CopyToClipboard:
      step_.keys = {kCopyFieldKey};
      break;
    case MacroFunction::PasteFromClipboard:
      step_.keys = {kPasteFieldKey};
      break;
    case MacroFunction::NextPage:
      // With no page below, the repetition ends and play goes on after this step. Otherwise
      // stepKey_ is set back, so the load after the PgDn reads the step that follows the one named
      // in text.
      if (!d_.pageMarks.below) return LoadNextStep();
      step_.keys = {key::PgDn};
      stepKey_ = step_.text;  // the block runs again after the PgDn
      break;
    case MacroFunction::EscapeKey:
      step_.keys = {kEscapeCharacter};
      break;
    case MacroFunction::StartOfField:
      step_.keys = {kStartOfFieldKey};
      break;
    case MacroFunction::EndOfField:
      step_.keys = {kEndOfFieldKey};
      break;
    default:  // "Repeat for each page", "<end of macro>" and codes not known
      return LoadNextStep();
  }
  keyPosition_ = 0;
}

void MacroPlayback::Resume() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
  // A pause asked for by the macro, or a snapshot that did not fit, is passed over. A step that
  // failed is played again from its first key.
  if (!hasStep_ || stepIsGroup_ || step_.keys.empty() ||
      (IsSpecialStep(step_) &&
       step_.keys[1] == static_cast<KeyCode>(MacroFunction::KeystrokesByUser)))
    LoadNextStep();
  else
    keyPosition_ = 0;
}

void MacroPlayback::MacroError(std::string_view message) {
  d_.Beep();
  ShowMessage(d_, message);
  // The pause is set before the screens open, so they see a paused macro, and Esc there leaves it
  // ready for Resume.
  keyPosition_ = 0;
  paused_ = true;
  playing_ = false;
  RunNicknameKey(key::F1);
}

// ---- snapshots ----

void MacroPlayback::RestoreSnapshot(SnapshotKind kind, int destinationSlot) {
  if (!playing_) return;
  // A step whose keys are all out gives way to the next. If that is no group, the screen gets
  // nothing and the step waits for NextKey.
  if (!stepIsGroup_ && hasStep_ && AllKeysDelivered()) LoadNextStep();
  if (!playing_ || !hasStep_ || !stepIsGroup_) return;
  const int decl = store_.OpenSubtree(steps_, stepKey_);
  if (decl < 0) return;
  std::string value;
  MacroStep kindStep;
  const std::string group = KeyByte(macro::SnapshotGroup);
  // All is checked before the destination is emptied, so a snapshot of another kind leaves it as
  // it was.
  const bool fits = store_.StoreGet(decl, KeyByte(macro::SnapshotKindStep), value) &&
                    DecodeMacroStep(value, kindStep) && kindStep.keys.size() == 1 &&
                    kindStep.keys[0] == static_cast<KeyCode>(kind) &&
                    store_.StoreHas(decl, group);
  if (fits) {
    store_.StoreDelete(destinationSlot, KeyByte(0));
    std::string key;
    store_.StoreRewind(destinationSlot);
    while (store_.StoreNextKey(destinationSlot, key)) {
      store_.StoreDelete(destinationSlot, key);
      store_.StoreRewind(destinationSlot);
    }
    const int source = store_.OpenSubtree(decl, group);
    if (source >= 0) {
      CopyGroup(store_, source, destinationSlot);
      store_.CloseSlot(source);
    }
  }
  store_.CloseSlot(decl);
  if (fits)
    LoadNextStep();
  else
    MacroError(kInvalidStepMessage);
}

void MacroPlayback::LayoutChoice(uint8_t& layout) {
  if (!playing_) return;
  const std::string scratchKey = KeyByte(cat::Scratch2);
  const int scratch = store_.CreateSubtree(currentFile, scratchKey + '\0');
  RestoreSnapshot(SnapshotKind::LayoutChoice, scratch);
  std::string value;
  const bool restored = store_.StoreGet(scratch, KeyByte(cat::Members), value);
  store_.CloseSlot(scratch);
  store_.StoreDelete(currentFile, scratchKey);
  if (!restored) return;
  // The recorded identifier, length-prefixed: one byte names a layout; anything else (a
  // step of a damaged or foreign file) names none of this file.
  const auto id = static_cast<LayoutId>(value.size() == 2 && value[0] == 1 ? value[1] : 0);
  // The bytes 1, 7 name layout 7; 2, 0, 7 give 0, which is refused. The caller's layout changes
  // only if the file still holds the recorded one.
  if (id != 0 && store_.StoreHas(currentFile, LayoutPath(id)))
    layout = id;
  else
    MacroError(kLayoutGoneMessage);
}

// ---- the nickname keys and F9 ----

bool MacroPlayback::OpenCatalogue() {
  if (!playing_ && !paused_) catalogue_ = currentFile;
  if (!store_.StoreHas(catalogue_, MacroCataloguePath())) {
    CreateMacroCatalogue(store_, catalogue_);
  }
  ConvertOlderMacroSteps(store_, catalogue_);
  return true;
}

bool MacroPlayback::RunNicknameKey(KeyCode key) {
  auto fileIsOpen = std::move(d_.keys.fileIsOpen);
  // A moved-from std::function is unspecified, so it is emptied by hand. Restore puts the saved
  // one back on every return.
  d_.keys.fileIsOpen = nullptr;
  struct Restore {
    KeyReader& keys;
    std::function<bool()>& saved;
    ~Restore() { keys.fileIsOpen = std::move(saved); }
  } restore{d_.keys, fileIsOpen};
  OpenCatalogue();
  if (key != key::F9 && key != key::F1) {
    std::string macroKey;
    if (!store_.StoreGet(catalogue_, MacroPartPath(macro::Nicknames) + NicknameComponent(key),
                         macroKey))
      return false;
    // A nickname whose macro has lost its steps starts nothing.
    const bool hasSteps = !macroKey.empty() && store_.StoreHas(catalogue_, StepsPath(macroKey));
    StartPlayback(macroKey);
    return hasSteps;
  }
  if (!openScreens) return true;
  const bool wasPlaying = playing_;
  playing_ = false;
  if (!openScreens(key, wasPlaying)) playing_ = wasPlaying;
  return true;
}

}  // namespace cv
