// The texts of the macro screens: a nickname as the macro list shows it, a key as the steps
// list shows it, and the line of one step. Texts are CP437 bytes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "database/macro_catalogue.h"
#include "platform/keycode.h"

namespace cv {

// Nine characters: "   ctrl-A", "  alt-F10", " ctrl-F 3", "shift-F 1", "      F 5"; empty
// for no nickname (or a key that is none).
std::string NicknameText(KeyCode nickname);
// A character key as itself, any other key as "<", its name, ">" ("<???>" when it has none).
std::string KeyText(KeyCode key);

// What a step's line names besides the step itself.
struct StepContext {
  // For a call: the called macro's name, none when its header is gone.
  std::optional<std::string> calledName;
};

// The line of a stored step, indented two blanks a level, at most `width` characters.
std::string StepText(const MacroStep& step, const StepContext& context, size_t width);
// What the step list shows for a snapshot step whose kind is missing or not known: the
// screen's own word for a stored Find pattern, Sort order or layout choice.
inline constexpr std::string_view kUnknownSnapshotName = "(specification)";

// The line of a snapshot step: its kind's name ("(Restore Find pattern)", ...), or
// kUnknownSnapshotName when the kind is missing or not known.
std::string SnapshotStepText(std::optional<MacroStep> kind, size_t width);
// An empty entry: ten middle dots.
std::string EmptyStepText(size_t width);

// The name of a header that does not decode.
inline constexpr std::string_view kBrokenMacroName = "???";

}  // namespace cv
