#include "screens/macro_texts.h"

#include <array>
#include <utility>

#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr char kMiddleDot = '\xFA';

// F2 and F9 have no entry: they begin menu and special steps, which get their own wording.
constexpr std::array<std::pair<KeyCode, std::string_view>, 27> kKeyNames{{
    {key::F10, "F10"},
    {key::Tab, "Tab"},
    {key::BkTab, "BkTab"},
    {key::Esc, "Esc"},
    {key::Enter, kEnterKey},
    {key::Up, "Up"},
    {key::Down, "Down"},
    {key::Left, "Left"},
    {key::Right, "Right"},
    {key::CtrlUp, "Ctrl-Up"},
    {key::CtrlDown, "Ctrl-Down"},
    {key::CtrlLeft, "Ctrl-Left"},
    {key::CtrlRight, "Ctrl-Right"},
    {key::CtrlPgUp, "Ctrl-PgUp"},
    {key::CtrlPgDn, "Ctrl-PgDn"},
    {key::PgUp, "PgUp"},
    {key::PgDn, "PgDn"},
    {key::F1, "F1"},
    {key::CtrlHome, "Ctrl-Home"},
    {key::CtrlEnd, "Ctrl-End"},
    {key::Home, "Home"},
    {key::End, "End"},
    {key::CtrlDel, "Ctrl-Del"},
    {key::Del, "Del"},
    {key::BkSpc, "BkSpc"},
    {key::CtrlPrtSc, "Ctrl-PrtSc"},
    {key::Ins, "Ins"},
}};

// Indexed by the function code in keys[1], so the order is fixed. The blank after Playback
// separates the macro name added to it.
constexpr std::string_view kFunctionNames[] = {
    "Playback ",
    "Message to user",
    "Keystrokes by user",
    "Beep",
    "Date from System",
    "Time from System",
    "Copy to Clipboard",
    "Paste from Clipboard",
    "Repeat for each page",
    "Next page",
    "<end of macro>",
    "Escape Key",
    "Start of Field(Data)",
    "End of Field(Data)",
};

// Indexed by the recorded snapshot kind.
constexpr std::string_view kSnapshotNames[] = {"(Restore Find pattern)", "(Restore Sort order)",
                                               "(Restore Layout)"};

std::string TwoColumns(int n) { return (n < 10 ? " " : "") + std::to_string(n); }

std::string Indented(std::string text, uint8_t level, size_t width) {
  // Level 3 in width 50 gives 6 blanks and at most 44 characters. Holding indent to width keeps
  // the subtraction from wrapping below zero.
  const size_t indent = std::min<size_t>(2u * level, width);
  if (text.size() > width - indent) text.resize(width - indent);
  return std::string(indent, ' ') + text;
}

std::string KeysText(const MacroStep& step, size_t width) {
  std::string text = "\"";
  for (KeyCode k : step.keys) text += KeyText(k);
  text += '"';
  // The room is worked out as in Indented, so that the dots survive its cut: with room 44, a
  // longer text keeps 41 characters and "...".
  const size_t room = width > 2u * step.level ? width - 2u * step.level : 0;
  if (text.size() > room) text = text.substr(0, room > 3 ? room - 3 : 0) + "...";
  return text;
}

std::string SpecialText(const MacroStep& step, const StepContext& context) {
  const KeyCode code = step.keys[1];
  if (code >= std::size(kFunctionNames)) return std::string(kBrokenMacroName);
  std::string text(kFunctionNames[code]);
  if (code == static_cast<KeyCode>(MacroFunction::Playback))
    text += context.calledName ? *context.calledName : "<a deleted macro>";
  if (code == static_cast<KeyCode>(MacroFunction::MessageToUser)) text += ": " + step.text;
  return text;
}

std::string MenuText(const MacroStep& step) {
  // Item 0 is a recorded Esc. Items count from 1, so item 1 is items[0], and the size check must
  // come before the lookup.
  if (step.keys[2] == 0) return "<F2><Esc>";
  const auto items = MenuTables(step.keys[1]);
  if (step.keys[2] > items.size()) return "<F2><" + std::string(kBrokenMacroName) + ">";
  return std::string(items[step.keys[2] - 1]);
}

}  // namespace

std::string NicknameText(KeyCode k) {
  if (k >= key::Ctrl('A') && k <= key::Ctrl('Z'))
    return "   ctrl-" + std::string(1, static_cast<char>('A' + (k - key::Ctrl('A'))));
  if (k >= key::AltFn(1) && k <= key::AltFn(10))
    return "  alt-F" + TwoColumns(k - key::AltFn(1) + 1);
  if (k >= key::CtrlFn(1) && k <= key::CtrlFn(10))
    return " ctrl-F" + TwoColumns(k - key::CtrlFn(1) + 1);
  if (k >= key::ShiftFn(1) && k <= key::ShiftFn(10))
    return "shift-F" + TwoColumns(k - key::ShiftFn(1) + 1);
  // F5 is four codes after F1 and so gives 5. The other plain function keys get no text.
  if (k >= key::F3 && k <= key::F8) return "      F" + TwoColumns(k - key::F1 + 1);
  return {};
}

std::string KeyText(KeyCode k) {
  if (k <= 0xFF) return std::string(1, static_cast<char>(k));
  for (const auto& [code, name] : kKeyNames)
    if (code == k) return "<" + std::string(name) + ">";
  return "<" + std::string(kBrokenMacroName) + ">";
}

std::string StepText(const MacroStep& step, const StepContext& context, size_t width) {
  // Tested first, since some of the texts below read keys by index.
  if (step.keys.empty()) return EmptyStepText(width);
  if (IsMenuChoiceStep(step)) return Indented(MenuText(step), step.level, width);
  if (IsSpecialStep(step)) return Indented(SpecialText(step, context), step.level, width);
  return Indented(KeysText(step, width), step.level, width);
}

// A kind that decoded but is not known keeps its level; a missing one starts at the margin.
std::string SnapshotStepText(std::optional<MacroStep> kind, size_t width) {
  if (!kind || kind->keys.size() != 1 || kind->keys[0] >= std::size(kSnapshotNames))
    return Indented(std::string(kUnknownSnapshotName), kind ? kind->level : 0, width);
  return Indented(std::string(kSnapshotNames[kind->keys[0]]), kind->level, width);
}

std::string EmptyStepText(size_t width) {
  return std::string(std::min<size_t>(10, width), kMiddleDot);
}

}  // namespace cv
