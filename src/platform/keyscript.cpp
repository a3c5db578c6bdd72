/*
 * Turns script text into key and dump items, and maps key names to codes and back. ParseKeyScript
 * walks the bytes once, appending one item per character or bracketed name and asking KeyNameCode
 * about names that are not dump directives. KeyNameCode and KeyCodeName share one table of fixed
 * names and work out function, Ctrl and Alt keys by rule. A parse error discards the items
 * gathered so far, so a caller sees either the whole script or a message that gives the place in
 * characters, not bytes.
 */
#include "platform/keyscript.h"

#include <cctype>
#include <cstdio>

#include "platform/cp437.h"

namespace cv {
namespace {

struct NamedKey {
  std::string_view name;  // lower case
  KeyCode code;
};

// Names here must be lower case, because KeyNameCode lowers its input before comparing.
// KeyCodeName returns the first row that matches, so order matters if two rows share a code.
constexpr NamedKey kFixedNames[] = {
    {"enter", key::Enter},
    {"esc", key::Esc},
    {"tab", key::Tab},
    {"bktab", key::BkTab},
    {"bkspc", key::BkSpc},
    {"up", key::Up},
    {"down", key::Down},
    {"left", key::Left},
    {"right", key::Right},
    {"home", key::Home},
    {"end", key::End},
    {"pgup", key::PgUp},
    {"pgdn", key::PgDn},
    {"ins", key::Ins},
    {"del", key::Del},
    {"space", key::Char(' ')},
    {"ctrl-left", key::CtrlLeft},
    {"ctrl-right", key::CtrlRight},
    {"ctrl-up", key::CtrlUp},
    {"ctrl-down", key::CtrlDown},
    {"ctrl-home", key::CtrlHome},
    {"ctrl-end", key::CtrlEnd},
    {"ctrl-pgup", key::CtrlPgUp},
    {"ctrl-pgdn", key::CtrlPgDn},
    {"ctrl-del", key::CtrlDel},
    {"ctrl-prtsc", key::CtrlPrtSc},
    {"ctrl-enter", key::CtrlEnter},
    {"ctrl-bkspc", key::CtrlBkSpc},
    {"ctrl-tab", key::CtrlTab},
    {"greyplus", key::GreyPlus},
};
// Function keys and Ctrl-/Alt-letters are matched by prefix in KeyNameCode.

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast is needed: std::tolower is undefined for negative values, which UTF-8 bytes become
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "1".."10" -> 1..10; 0 otherwise.
int FunctionNumber(std::string_view digits) {
  if (digits == "10") return 10;
  if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9') return digits[0] - '0';
  return 0;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  // substr clamps to the length of s, so an s shorter than the prefix just compares unequal.
  return s.substr(0, prefix.size()) == prefix;
}

// Counts UTF-8 characters (lead bytes) in text[0, end).
size_t CharIndex(std::string_view text, size_t end) {
  size_t n = 0;
  for (size_t i = 0; i < end && i < text.size(); ++i)
    if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) ++n;
  return n;
}

// "position P (line L, column C)", all 1-based, counted in characters.
std::string Where(std::string_view text, size_t bytePos) {
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < bytePos && i < text.size(); ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  const size_t column = CharIndex(text.substr(lineStart), bytePos - lineStart) + 1;
  return "position " + std::to_string(CharIndex(text, bytePos) + 1) + " (line " +
         std::to_string(line) + ", column " + std::to_string(column) + ")";
}

std::string CodePointName(char32_t cp) {
  // Large enough for any 32-bit value: "U+", eight hex digits and the terminator take 11 bytes.
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

}  // namespace

std::optional<KeyCode> KeyNameCode(std::string_view name) {
  const std::string n = Lower(name);
  if (n.empty()) return std::nullopt;
  for (const NamedKey& k : kFixedNames)
    if (k.name == n) return k.code;
  struct FnPrefix {
    std::string_view prefix;
    KeyCode (*make)(int);
  };
  static constexpr FnPrefix kFnPrefixes[] = {{"f", key::Fn},
                                             {"shift-f", key::ShiftFn},
                                             {"ctrl-f", key::CtrlFn},
                                             {"alt-f", key::AltFn}};
  // A prefix without a valid number after it falls through to the letter rules. So "ctrl-f5" is a
  // function key, while "ctrl-f" leaves an empty number, gets 0 and becomes a Ctrl letter below.
  for (const FnPrefix& p : kFnPrefixes)
    if (StartsWith(n, p.prefix))
      if (int f = FunctionNumber(std::string_view(n).substr(p.prefix.size())); f != 0)
        return p.make(f);
  if (n.size() == 6 && n[5] >= 'a' && n[5] <= 'z') {
    if (StartsWith(n, "ctrl-")) return key::Ctrl(n[5]);
  }
  if (n.size() == 5 && n[4] >= 'a' && n[4] <= 'z') {
    if (StartsWith(n, "alt-")) return key::Alt(n[4]);
  }
  return std::nullopt;
}

std::optional<std::string> KeyCodeName(KeyCode code) {
  constexpr std::pair<const char*, KeyCode (*)(int)> kFunctionKeys[] = {
      {"F", key::Fn},
      {"Shift-F", key::ShiftFn},
      {"Ctrl-F", key::CtrlFn},
      {"Alt-F", key::AltFn}};
  for (const auto& [prefix, make] : kFunctionKeys)
    for (int n = 1; n <= 10; ++n)
      if (make(n) == code) return prefix + std::to_string(n);
  // The arithmetic relies on the Ctrl codes running consecutively from A to Z. This test comes
  // before the table, so a code that also has a fixed name is reported as the Ctrl letter.
  if (code >= key::Ctrl('A') && code <= key::Ctrl('Z'))
    return "Ctrl-" + std::string(1, static_cast<char>('A' + code - key::Ctrl('A')));
  if (char letter = key::AltLetter(code)) return "Alt-" + std::string(1, letter);
  // Codes up to 0xFF get no name here even when the table lists one. Table names come back in
  // lower case, unlike the "F10" and "Ctrl-A" forms above.
  for (const NamedKey& k : kFixedNames)
    if (k.code == code && k.code > 0xFF) return std::string(k.name);
  return std::nullopt;
}

KeyScript ParseKeyScript(std::string_view text) {
  KeyScript script;
  auto fail = [&](std::string message) {
    script.items.clear();
    script.error = "key script: " + std::move(message);
    return script;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    if (c == '<') {
      // Tested before any name is looked for, so "<<enter>" types "<" and then the six characters
      // "enter>".
      if (pos + 1 < text.size() && text[pos + 1] == '<') {
        script.items.push_back({ScriptItem::Key, key::Char('<')});
        pos += 2;
        continue;
      }
      // The search stops at a line end too, so a name cannot span lines and a forgotten ">" is
      // reported at its own "<".
      const size_t close = text.find_first_of(">\n\r", pos + 1);
      if (close == std::string_view::npos || text[close] != '>')
        return fail("\"<\" at " + Where(text, pos) + " is not closed by \">\"");
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const std::string lower = Lower(name);
      if (lower == "screen") {
        script.items.push_back({ScriptItem::DumpScreen, 0});
      } else if (lower == "attrs") {
        script.items.push_back({ScriptItem::DumpAttrs, 0});
      } else if (auto code = KeyNameCode(name)) {
        script.items.push_back({ScriptItem::Key, *code});
      } else {
        return fail("unknown key name \"" + std::string(name) + "\" at " + Where(text, pos));
      }
      pos = close + 1;
      continue;
    }
    // DecodeUtf8 moves pos past the character, and nothing else advances the loop on this path.
    // The old position is kept for the error messages.
    const size_t start = pos;
    const std::optional<char32_t> cp = DecodeUtf8(text, pos);
    if (!cp) return fail("malformed UTF-8 at " + Where(text, start));
    const std::optional<uint8_t> ch = UnicodeToCp437(*cp);
    if (!ch)
      return fail("character " + CodePointName(*cp) + " at " + Where(text, start) +
                  " has no CP437 form");
    script.items.push_back({ScriptItem::Key, key::Char(*ch)});
  }
  return script;
}

}  // namespace cv
