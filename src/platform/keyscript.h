// Key scripts for the headless mode: UTF-8 text turned into a list of items, each a key
// to type or a directive to dump the screen. Every character is typed as itself (in
// CP437); line ends are ignored; "<Name>" is a named key (names are case-insensitive);
// "<<" types "<"; "<screen>" and "<attrs>" dump the screen or its attributes.
// ParseKeyScript never throws on bad input: it returns an error naming the unknown key,
// the position of a character CP437 lacks, or an unclosed "<".
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keycode.h"

namespace cv {

struct ScriptItem {
  enum Kind : uint8_t { Key, DumpScreen, DumpAttrs };
  Kind kind = Key;
  KeyCode code = 0;  // Key only
  bool operator==(const ScriptItem&) const = default;
};

struct KeyScript {
  std::vector<ScriptItem> items;
  std::string error;  // empty when the script parsed
  bool ok() const { return error.empty(); }
};

KeyScript ParseKeyScript(std::string_view text);

// The code of a key name as written between "<" and ">" (case-insensitive), if it is one.
std::optional<KeyCode> KeyNameCode(std::string_view name);
// A name KeyNameCode gives `code` for ("F10", "Ctrl-A", "PgDn"), if the key has one.
std::optional<std::string> KeyCodeName(KeyCode code);

}  // namespace cv
