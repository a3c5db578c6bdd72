// The macro catalogue (16) of a database file and the stored forms of its parts: headers,
// steps, nicknames and the frames of the play stack; the four ready-made macros every file
// gets; the conversion of steps written before steps had a level.
//
//   (16)(0)                 the macro identifier counter (NextId)
//   (16)(1)(nickname)       the MacroKey of the macro with that nickname; the component is
//                           the KeyCode, high byte first
//   (16)(3)(MacroKey)       the MacroHeader
//   (16)(5)(MacroKey)()     MacroSteps: one entry a step, keyed by StepKey (2 bytes, the
//                           step number high byte first); a snapshot step is a group
//                           holding (2) its kind as a one-key step and (5)() the recorded
//                           snapshot group
//   (16)(11)(depth)         the PlayStack: one PlayFrame a calling macro, depth 2 bytes
//
// Values below are without the store's own length byte. A MacroKey is a one-component
// StoreKey ("\x01\x01" for the first macro). Decoders take any bytes and answer false for
// what is not of the form, never crash.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keycode.h"

namespace cv {

class Store;

namespace macro {
constexpr uint8_t Counter = 0;
constexpr uint8_t Nicknames = 1;
constexpr uint8_t Headers = 3;
constexpr uint8_t Steps = 5;
constexpr uint8_t PlayStack = 11;
// Inside a snapshot step's group.
constexpr uint8_t SnapshotKindStep = 2;
constexpr uint8_t SnapshotGroup = 5;
// The only key of the kind step: what the recorded group is a copy of. A Find pattern is
// the whole find group (6): its counter (0) and its pages (5)(page)(field); a Sort order
// the entries of (14); a layout choice a group whose (5) holds the layout identifier.
constexpr KeyCode FindPatternKind = 0;
constexpr KeyCode SortOrderKind = 1;
constexpr KeyCode LayoutChoiceKind = 2;
}  // namespace macro

using MacroKey = std::string;  // a one-component StoreKey

constexpr size_t kMaxMacroName = 20;
constexpr size_t kMaxMacroKeyBytes = 5;  // the component with its length byte
constexpr size_t kMaxStepKeys = 48;
constexpr size_t kMaxStepText = 80;
// A step is read into a buffer of 100 bytes, its length byte included.
constexpr size_t kMaxStepValue = 99;
constexpr int kMaxStepLevel = 10;

// The special functions of a SpecialStep (its second key).
enum class MacroFunction : uint8_t {
  Playback = 0,
  MessageToUser = 1,
  KeystrokesByUser = 2,
  Beep = 3,
  DateFromSystem = 4,
  TimeFromSystem = 5,
  CopyToClipboard = 6,
  PasteFromClipboard = 7,
  RepeatForEachPage = 8,
  NextPage = 9,
  EndOfMacro = 10,
  EscapeKey = 11,
  StartOfField = 12,
  EndOfField = 13,
};

struct MacroHeader {
  KeyCode nickname = 0;  // 0: none
  MacroKey key;
  std::string name;  // 1 to 20 characters
  bool operator==(const MacroHeader&) const = default;
};

// bytes 0-1 nickname (low byte first), 2-7 the MacroKey length-prefixed in 6 bytes, 8.. the
// name length-prefixed.
std::string EncodeMacroHeader(const MacroHeader& header);
// False for a value shorter than 9 bytes or whose parts do not fit it (shown as "???").
bool DecodeMacroHeader(std::string_view bytes, MacroHeader& out);

struct MacroStep {
  uint8_t level = 0;
  std::vector<KeyCode> keys;
  std::string text;      // SpecialStep only
  bool hasText = false;  // a SpecialStep carries a text, empty or not
  bool operator==(const MacroStep&) const = default;
};

// byte 0 the level, 1 the count, then the keys low byte first, then (SpecialStep) the text
// length-prefixed.
std::string EncodeMacroStep(const MacroStep& step);
// False when the count or a text does not fit the bytes, or the value is longer than the
// step buffer.
bool DecodeMacroStep(std::string_view bytes, MacroStep& out);

// The kinds of step, told by their keys.
bool IsMenuChoiceStep(const MacroStep& step);  // F2, menu, item
bool IsSpecialStep(const MacroStep& step);     // F9, function
MacroStep SpecialStep(MacroFunction function, std::string_view text = {}, uint8_t level = 0);
MacroStep MenuChoiceStep(int menu, int item, uint8_t level = 0);

// The StepKey of step number n: one component of two bytes, high byte first.
std::string StepKey(uint16_t number);
// The step number of a StepKey; false when it is not one.
bool StepNumber(std::string_view stepKey, uint16_t& number);

// The nickname range: Ctrl-letters, F3 to F8, Shift-F1 to Alt-F10.
bool IsNicknameKey(KeyCode key);
// The NicknameIndex component of a nickname key.
std::string NicknameComponent(KeyCode key);

struct PlayFrame {
  uint8_t keyPosition = 0;
  bool paused = false;
  std::string stepKey;  // a StepKey
  MacroKey macro;
  bool operator==(const PlayFrame&) const = default;
};

// byte 0 key position, 1 paused, 2-5 the StepKey length-prefixed, 6.. the MacroKey
// length-prefixed.
std::string EncodePlayFrame(const PlayFrame& frame);
bool DecodePlayFrame(std::string_view bytes, PlayFrame& out);
// The PlayStack component of a depth (1 ..): two bytes, high byte first.
std::string DepthComponent(uint16_t depth);

// Paths of the catalogue.
std::string MacroCataloguePath();
std::string MacroPartPath(uint8_t part);  // (16)(part)

// Creates (16) with its parts (16)(1), (16)(3) and (16)(5) as empty groups, and the four
// ready-made macros: "Copy to Clipboard" (Ctrl-C), "Paste from Clipboard" (Ctrl-P), "Date
// from System" (Ctrl-D), "Time from System" (Ctrl-T), each of step 1, its special step, and
// step 12, "<end of macro>". Nothing happens when (16) exists.
void CreateMacroCatalogue(Store& store, int db);

// Adds a macro to the catalogue (made first when missing): a new MacroKey, the header, the
// nickname in the index (a nickname in use elsewhere, or out of range, is refused: false),
// and its steps numbered 1, 2, ... Returns the key through `key`.
struct MacroDefinition {
  std::string name;
  KeyCode nickname = 0;
  std::vector<std::pair<uint16_t, MacroStep>> steps;  // step number, step
};
bool AddMacro(Store& store, int db, const MacroDefinition& macro, MacroKey& key);

// Steps of the older format have no level byte. When the first step of the first macro
// (in key order) has a first byte above 0 (as a signed byte), a 0 is put in front of every
// entry of every macro's steps (values of at most 160 bytes). True when it converted.
bool ConvertOlderMacroSteps(Store& store, int db);

}  // namespace cv
