/*
 * Converts macro headers, steps and play-stack frames to byte strings and back, and writes whole
 * macros into the (16) group of a database. The encoders check no lengths, so callers keep to the
 * limits; the decoders test lengths before they copy and fill their output only on success.
 * AddMacro makes missing groups, draws a new key and leaves the header, nickname entry and steps
 * to PutMacro; CreateMacroCatalogue goes through it for the ready-made macros.
 * ConvertOlderMacroSteps rewrites stored steps in place and has to run before DecodeMacroStep
 * meets values without a level byte.
 */
#include "database/macro_catalogue.h"

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "store/page_format.h"
#include "store/store.h"

namespace cv {

namespace {

constexpr size_t kHeaderKeyBytes = 6;
constexpr size_t kHeaderNameAt = 2 + kHeaderKeyBytes;
constexpr size_t kFrameStepBytes = 4;
constexpr size_t kOlderStepLimit = 160;

void PutKey(std::string& out, KeyCode key) {
  out += static_cast<char>(key & 0xFF);
  out += static_cast<char>(key >> 8);
}

KeyCode GetKey(std::string_view bytes, size_t at) {
  // The casts matter where char is signed: a low byte of 0xF0 would otherwise widen to a negative
  // number and set the whole high byte.
  return static_cast<KeyCode>(static_cast<uint8_t>(bytes[at]) |
                              (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// High byte first makes byte order equal number order: 255 is 02 00 FF and 256 is 02 01 00, so a
// walk in key order meets the steps in sequence.
std::string TwoByteComponent(uint16_t n) {
  std::string c = "\x02";
  c += static_cast<char>(n >> 8);
  c += static_cast<char>(n & 0xFF);
  return c;
}

// A one-component StoreKey of 1 to kMaxMacroKeyBytes bytes with its length byte.
bool IsMacroKey(std::string_view key) {
  return key.size() >= 2 && key.size() <= kMaxMacroKeyBytes &&
         static_cast<uint8_t>(key[0]) == key.size() - 1;
}

// A length-prefixed string in a zero-filled slot of `width` bytes.
void PutPadded(std::string& out, std::string_view text, size_t width) {
  // The text may be at most width - 1 bytes, as the fill count is unsigned and would wrap. In the
  // 6-byte header slot the key 01 01 becomes 02 01 01 00 00 00.
  out += static_cast<char>(text.size());
  out += text;
  out.append(width - 1 - text.size(), '\0');
}

void EnsureGroup(Store& store, int db, const std::string& path) {
  if (!store.StoreHas(db, path)) store.StorePutEmpty(db, path + '\0');
}

}  // namespace

std::string EncodeMacroHeader(const MacroHeader& header) {
  std::string out;
  PutKey(out, header.nickname);
  PutPadded(out, header.key, kHeaderKeyBytes);
  out += static_cast<char>(header.name.size());
  out += header.name;
  return out;
}

bool DecodeMacroHeader(std::string_view bytes, MacroHeader& out) {
  if (bytes.size() < kHeaderNameAt + 1) return false;
  const size_t keyLength = static_cast<uint8_t>(bytes[2]);
  const size_t nameLength = static_cast<uint8_t>(bytes[kHeaderNameAt]);
  if (keyLength > kHeaderKeyBytes - 1 || nameLength > kMaxMacroName ||
      bytes.size() < kHeaderNameAt + 1 + nameLength)
    return false;
  MacroHeader h;
  h.nickname = GetKey(bytes, 0);
  h.key = std::string(bytes.substr(3, keyLength));
  h.name = std::string(bytes.substr(kHeaderNameAt + 1, nameLength));
  out = std::move(h);
  return true;
}

std::string EncodeMacroStep(const MacroStep& step) {
  std::string out;
  out += static_cast<char>(step.level);
  out += static_cast<char>(step.keys.size());
  for (KeyCode k : step.keys) PutKey(out, k);
  // The length byte is written even for an empty text, since DecodeMacroStep takes a byte after
  // the keys as the sign of hasText.
  if (step.hasText) {
    out += static_cast<char>(step.text.size());
    out += step.text;
  }
  return out;
}

bool DecodeMacroStep(std::string_view bytes, MacroStep& out) {
  if (bytes.size() < 2 || bytes.size() > kMaxStepValue) return false;
  const size_t count = static_cast<uint8_t>(bytes[1]);
  // 48 keys take 2 + 96 = 98 bytes, which leaves one of the 99 for the length of an empty text.
  if (count > kMaxStepKeys || bytes.size() < 2 + 2 * count) return false;
  MacroStep step;
  step.level = static_cast<uint8_t>(bytes[0]);
  for (size_t i = 0; i < count; ++i) step.keys.push_back(GetKey(bytes, 2 + 2 * i));
  const size_t textAt = 2 + 2 * count;
  if (bytes.size() > textAt) {
    const size_t t = static_cast<uint8_t>(bytes[textAt]);
    if (bytes.size() < textAt + 1 + t) return false;
    step.hasText = true;
    step.text = std::string(bytes.substr(textAt + 1, t));
  }
  out = std::move(step);
  return true;
}

bool IsMenuChoiceStep(const MacroStep& step) {
  return step.keys.size() == 3 && step.keys[0] == key::F2 && !step.hasText;
}

bool IsSpecialStep(const MacroStep& step) {
  return step.keys.size() == 2 && step.keys[0] == key::F9;
}

MacroStep SpecialStep(MacroFunction function, std::string_view text, uint8_t level) {
  MacroStep s;
  s.level = level;
  s.keys = {key::F9, static_cast<KeyCode>(function)};
  s.hasText = true;
  // With the text cut to 80 bytes the step encodes to at most 2 + 4 + 1 + 80 = 87 bytes, within
  // kMaxStepValue.
  s.text = std::string(text.substr(0, kMaxStepText));
  return s;
}

MacroStep MenuChoiceStep(int menu, int item, uint8_t level) {
  MacroStep s;
  s.level = level;
  s.keys = {key::F2, static_cast<KeyCode>(menu), static_cast<KeyCode>(item)};
  return s;
}

std::string StepKey(uint16_t number) { return TwoByteComponent(number); }

bool StepNumber(std::string_view stepKey, uint16_t& number) {
  if (stepKey.size() != 3 || stepKey[0] != 2) return false;
  number = static_cast<uint16_t>((static_cast<uint8_t>(stepKey[1]) << 8) |
                                 static_cast<uint8_t>(stepKey[2]));
  return true;
}

bool IsNicknameKey(KeyCode key) {
  return (key >= key::Ctrl('A') && key <= key::Ctrl('Z')) ||
         (key >= key::F3 && key <= key::F8) || (key >= key::ShiftF1 && key <= key::AltFn(10));
}

// High byte first, unlike the same nickname inside a header: 0x1234 is 02 12 34 as a component and
// 34 12 in the header.
std::string NicknameComponent(KeyCode key) { return TwoByteComponent(key); }

std::string EncodePlayFrame(const PlayFrame& frame) {
  std::string out;
  out += static_cast<char>(frame.keyPosition);
  out += static_cast<char>(frame.paused ? 1 : 0);
  // A StepKey fills its slot exactly: step 12 gives 03 02 00 0C.
  PutPadded(out, frame.stepKey, kFrameStepBytes);
  out += static_cast<char>(frame.macro.size());
  out += frame.macro;
  return out;
}

bool DecodePlayFrame(std::string_view bytes, PlayFrame& out) {
  if (bytes.size() < 2 + kFrameStepBytes + 1) return false;
  const size_t stepLength = static_cast<uint8_t>(bytes[2]);
  const size_t keyLength = static_cast<uint8_t>(bytes[2 + kFrameStepBytes]);
  if (stepLength > kFrameStepBytes - 1 || bytes.size() < 2 + kFrameStepBytes + 1 + keyLength)
    return false;
  PlayFrame f;
  f.keyPosition = static_cast<uint8_t>(bytes[0]);
  f.paused = bytes[1] != 0;
  f.stepKey = std::string(bytes.substr(3, stepLength));
  f.macro = std::string(bytes.substr(2 + kFrameStepBytes + 1, keyLength));
  uint16_t n = 0;
  // The length test above lets a step key shorter than three bytes through; it is refused here,
  // before out is touched.
  if (!StepNumber(f.stepKey, n) || !IsMacroKey(f.macro)) return false;
  out = std::move(f);
  return true;
}

std::string DepthComponent(uint16_t depth) { return TwoByteComponent(depth); }

std::string MacroCataloguePath() { return KeyByte(cat::Macros); }
std::string MacroPartPath(uint8_t part) { return MacroCataloguePath() + KeyByte(part); }

namespace {

void PutMacro(Store& store, int db, const MacroKey& key, const MacroDefinition& macro) {
  store.StorePut(db, MacroPartPath(macro::Headers) + key,
                 EncodeMacroHeader({macro.nickname, key, macro.name}));
  if (macro.nickname != 0)
    store.StorePut(db, MacroPartPath(macro::Nicknames) + NicknameComponent(macro.nickname),
                   key);
  const std::string steps = MacroPartPath(macro::Steps) + key;
  // Gives a macro without steps its group too.
  store.StorePutEmpty(db, steps + '\0');
  for (const auto& [number, step] : macro.steps)
    store.StorePut(db, steps + StepKey(number), EncodeMacroStep(step));
}

MacroDefinition ReadyMade(const char* name, char letter, MacroFunction function) {
  return {name,
          key::Ctrl(letter),
          {{1, SpecialStep(function)}, {12, SpecialStep(MacroFunction::EndOfMacro)}}};
}

}  // namespace

void CreateMacroCatalogue(Store& store, int db) {
  const std::string root = MacroCataloguePath();
  // Going on with an existing catalogue would empty the counter at (16)(0), from which the keys of
  // new macros are drawn.
  if (store.StoreHas(db, root)) return;
  store.StorePutEmpty(db, root + '\0');
  for (uint8_t part : {macro::Nicknames, macro::Headers, macro::Steps})
    store.StorePutEmpty(db, MacroPartPath(part) + '\0');
  const MacroDefinition readyMade[] = {
      ReadyMade("Copy to Clipboard", 'C', MacroFunction::CopyToClipboard),
      ReadyMade("Paste from Clipboard", 'P', MacroFunction::PasteFromClipboard),
      ReadyMade("Date from System", 'D', MacroFunction::DateFromSystem),
      ReadyMade("Time from System", 'T', MacroFunction::TimeFromSystem),
  };
  MacroKey key;
  // The result is dropped, so each entry has to pass the checks of AddMacro; "Paste from
  // Clipboard" has exactly the 20 characters allowed.
  for (const MacroDefinition& m : readyMade) AddMacro(store, db, m, key);
}

bool AddMacro(Store& store, int db, const MacroDefinition& macro, MacroKey& key) {
  // These refusals come before the first write, so they leave the store and key as they were. A
  // nickname of 0 skips both nickname tests and gets no index entry.
  if (macro.name.empty() || macro.name.size() > kMaxMacroName) return false;
  if (macro.nickname != 0 &&
      (!IsNicknameKey(macro.nickname) ||
       store.StoreHas(db, MacroPartPath(macro::Nicknames) + NicknameComponent(macro.nickname))))
    return false;
  EnsureGroup(store, db, MacroCataloguePath());
  for (uint8_t part : {macro::Nicknames, macro::Headers, macro::Steps})
    EnsureGroup(store, db, MacroPartPath(part));
  const int root = store.OpenSubtree(db, MacroCataloguePath());
  if (root < 0) return false;
  key = NextId(store, root);
  store.CloseSlot(root);
  PutMacro(store, db, key, macro);
  return true;
}

namespace {

// The first value of the first macro's steps, if any.
bool FirstStepValue(Store& store, int stepsSlot, std::string& value) {
  std::string macroKey, ignored;
  ValueKind kind = ValueKind::None;
  store.StoreRewind(stepsSlot);
  if (!store.StoreNextKey(stepsSlot, macroKey, &kind) || kind != ValueKind::Group) return false;
  const int macroSlot = store.OpenSubtree(stepsSlot, macroKey);
  if (macroSlot < 0) return false;
  std::string stepKey;
  // A snapshot step is a group, not an entry; standing first, it makes the answer false and
  // nothing is converted.
  const bool found =
      store.StoreNext(macroSlot, stepKey, value, &kind) && kind == ValueKind::Entry;
  store.CloseSlot(macroSlot);
  return found;
}

void InsertLevelBytes(Store& store, int macroSlot) {
  std::string stepKey, value;
  ValueKind kind = ValueKind::None;
  store.StoreRewind(macroSlot);
  while (store.StoreNext(macroSlot, stepKey, value, &kind)) {
    // The added byte has to fit the limit: a value of 159 bytes grows to 160, one of 160 is left
    // as it is.
    if (kind != ValueKind::Entry || value.size() > kOlderStepLimit - 1) continue;
    store.StorePut(macroSlot, stepKey, std::string(1, '\0') + value);
    // Sets the walk back on the step just written, so that it goes on from there; meeting the step
    // again would add a second level byte.
    store.StoreSeek(macroSlot, stepKey);
  }
}

}  // namespace

bool ConvertOlderMacroSteps(Store& store, int db) {
  const std::string stepsPath = MacroPartPath(macro::Steps);
  if (!store.StoreHas(db, stepsPath)) return false;
  const int steps = store.OpenSubtree(db, stepsPath);
  if (steps < 0) return false;
  std::string first;
  // An older step starts with its key count, a current one with its level, so a first byte of 2
  // marks the older format and the value becomes 00 02 and so on. This relies on the first step of
  // current files having level 0. Once converted, a further run finds that 0 and changes nothing.
  // Bytes from 0x80 up are negative as int8_t and do not count as older.
  const bool older = FirstStepValue(store, steps, first) && !first.empty() &&
                     static_cast<int8_t>(first[0]) > 0;
  if (older) {
    std::string macroKey;
    ValueKind kind = ValueKind::None;
    store.StoreRewind(steps);
    while (store.StoreNextKey(steps, macroKey, &kind)) {
      if (kind != ValueKind::Group) continue;
      const int macroSlot = store.OpenSubtree(steps, macroKey);
      if (macroSlot < 0) continue;
      InsertLevelBytes(store, macroSlot);
      store.CloseSlot(macroSlot);
      store.StoreSeek(steps, macroKey);
    }
  }
  store.CloseSlot(steps);
  return older;
}

}  // namespace cv
