/*
 * Feeds script text to ParseKeyScript and checks the items that come back. A name in angle
 * brackets becomes a key or a dump directive, and other text becomes one code page 437 character
 * per item. AllNames puts together the names with their expected codes, and Keys reduces a parsed
 * script to its codes for comparison. Failed scripts must leave an error text and no items, which
 * the last test also tries with random bytes.
 */
#include "platform/keyscript.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cv {
namespace {

// The key codes are written out as numbers: they are stored in files and must not move.
struct NameCase {
  const char* name;
  KeyCode code;
};

// Names whose codes follow no simple count; the regular families are computed in AllNames. Codes
// need not be unique: GreyPlus is 0x0144, and so is F10 below. A code can therefore not always be
// turned back into one name.
const NameCase kFixedNames[] = {
    {"Enter", 0x0101},      {"Esc", 0x0102},        {"Tab", 0x0103},
    {"BkTab", 0x010F},      {"BkSpc", 0x0104},      {"Up", 0x0148},
    {"Down", 0x0150},       {"Left", 0x014B},       {"Right", 0x014D},
    {"Home", 0x0147},       {"End", 0x014F},        {"PgUp", 0x0149},
    {"PgDn", 0x0151},       {"Ins", 0x0152},        {"Del", 0x0153},
    {"Space", 0x0020},      {"Ctrl-Left", 0x0173},  {"Ctrl-Right", 0x0174},
    {"Ctrl-Up", 0x010A},    {"Ctrl-Down", 0x010B},  {"Ctrl-Home", 0x0177},
    {"Ctrl-End", 0x0175},   {"Ctrl-PgUp", 0x0184},  {"Ctrl-PgDn", 0x0176},
    {"Ctrl-Del", 0x010C},   {"Ctrl-PrtSc", 0x0172}, {"Ctrl-Enter", 0x020A},
    {"Ctrl-BkSpc", 0x0208}, {"Ctrl-Tab", 0x0010},   {"GreyPlus", 0x0144},
    {"Alt-Q", 0x0110},      {"Alt-P", 0x0119},      {"Alt-A", 0x011E},
    {"Alt-L", 0x0126},      {"Alt-Z", 0x012C},      {"Alt-M", 0x0132},
    {"Alt-W", 0x0111},      {"Alt-S", 0x011F},      {"Alt-X", 0x012D},
};

// Every name the script accepts, with its code: the fixed ones and the numbered families.
std::vector<std::pair<std::string, KeyCode>> AllNames() {
  std::vector<std::pair<std::string, KeyCode>> all;
  for (const NameCase& c : kFixedNames) all.emplace_back(c.name, c.code);
  // Each family is a run of ten codes counted from the value before its first key: F1 is 0x013A +
  // 1 = 0x013B and F10 is 0x0144. Shift, Ctrl and Alt follow one another without gaps, from 0x0154
  // for Shift-F1 to 0x0171 for Alt-F10.
  for (int n = 1; n <= 10; ++n) {
    const std::string num = std::to_string(n);
    all.emplace_back("F" + num, static_cast<KeyCode>(0x013A + n));
    all.emplace_back("Shift-F" + num, static_cast<KeyCode>(0x0153 + n));
    all.emplace_back("Ctrl-F" + num, static_cast<KeyCode>(0x015D + n));
    all.emplace_back("Alt-F" + num, static_cast<KeyCode>(0x0167 + n));
  }
  // Ctrl-A is 0x0201 and Ctrl-Z 0x021A. The high byte 2 keeps Ctrl-I (0x0209) apart from Tab and
  // Ctrl-M (0x020D) apart from Enter. Ctrl-H and Ctrl-J do share their codes with Ctrl-BkSpc and
  // Ctrl-Enter.
  for (char c = 'A'; c <= 'Z'; ++c)
    all.emplace_back(std::string("Ctrl-") + c, static_cast<KeyCode>(0x0201 + (c - 'A')));
  // Codes follow the keyboard row, not the alphabet, so the index in this string is the offset: P
  // is at 9 and gives 0x0119. Q, W and P are in the fixed table too, which only tests them twice.
  const std::string alt = "QWERTYUIOP";  // the top letter row: Alt-Q 0x0110 on
  for (size_t i = 0; i < alt.size(); ++i)
    all.emplace_back(std::string("Alt-") + alt[i], static_cast<KeyCode>(0x0110 + i));
  return all;
}

std::string Upper(std::string s) {
  // The cast is needed because toupper is undefined for negative values other than EOF, which a
  // signed char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A directive among the items fails the calling test but does not stop the loop, so the returned
// list always has one code per item.
std::vector<KeyCode> Keys(const KeyScript& s) {
  std::vector<KeyCode> keys;
  for (const ScriptItem& i : s.items) {
    EXPECT_EQ(i.kind, ScriptItem::Key);
    keys.push_back(i.code);
  }
  return keys;
}

TEST(KeyScript, EveryNamedKeyInAnyCase) {
  for (const auto& [name, code] : AllNames()) {
    for (const std::string& spelling : {name, Upper(name), Lower(name)}) {
      const KeyScript s = ParseKeyScript("<" + spelling + ">");
      // Must stop the test here: items is empty after an error, and items[0] is read below.
      ASSERT_TRUE(s.ok()) << spelling << ": " << s.error;
      ASSERT_EQ(s.items.size(), 1u) << spelling;
      EXPECT_EQ(s.items[0], (ScriptItem{ScriptItem::Key, code})) << spelling;
    }
  }
}

// Covers the letters that AllNames leaves out. Their exact codes are not fixed here, only that the
// 26 differ and lie between Alt-Q (0x0110) and Alt-M (0x0132), a range of 35 codes with gaps.
TEST(KeyScript, AllAltLettersAreDistinctExtendedKeys) {
  std::vector<KeyCode> seen;
  for (char c = 'a'; c <= 'z'; ++c) {
    const KeyScript s = ParseKeyScript(std::string("<alt-") + c + ">");
    ASSERT_TRUE(s.ok()) << c;
    const KeyCode k = s.items.at(0).code;
    EXPECT_GE(k, 0x0110);
    EXPECT_LE(k, 0x0132);
    for (KeyCode other : seen) EXPECT_NE(k, other) << c;
    seen.push_back(k);
  }
}

TEST(KeyScript, DirectivesInAnyCase) {
  const KeyScript s = ParseKeyScript("a<screen><ATTRS><Screen>b");
  ASSERT_TRUE(s.ok()) << s.error;
  // Directives keep their place between the keys, so a dump shows the screen as it is at that
  // point of the script. They carry code 0.
  const std::vector<ScriptItem> want = {{ScriptItem::Key, 'a'},
                                        {ScriptItem::DumpScreen, 0},
                                        {ScriptItem::DumpAttrs, 0},
                                        {ScriptItem::DumpScreen, 0},
                                        {ScriptItem::Key, 'b'}};
  EXPECT_EQ(s.items, want);
}

// Brackets pair up from the left: in a<<<Esc> the first two give a typed <, and the third opens
// the name. A lone > is plain text. CR and LF give no key, so a script may be broken into lines,
// and Enter has to be written by name.
TEST(KeyScript, TypedTextBecomesCp437Characters) {
  struct Case {
    const char* script;
    std::vector<KeyCode> keys;
  } cases[] = {
      {"abc", {'a', 'b', 'c'}},
      {"a b", {'a', ' ', 'b'}},
      {"<<", {'<'}},
      {"<<Enter>", {'<', 'E', 'n', 't', 'e', 'r', '>'}},
      {"a<<<Esc>", {'a', '<', 0x0102}},
      {">", {'>'}},
      {"x\ny\r\nz\r", {'x', 'y', 'z'}},
      {"<Enter>\n<Esc>", {0x0101, 0x0102}},
      {"\xC3\xA9", {0x82}},                                                            // é
      {"\xE2\x97\x84\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98", {0x11, 0xC4, 0xC4, 0xD9}},  // ◄──┘
      {"\xE2\x96\x88\xC2\xA0", {0xDB, 0xFF}},  // full block, no-break space
      {"", {}},
  };
  for (const Case& c : cases) {
    const KeyScript s = ParseKeyScript(c.script);
    ASSERT_TRUE(s.ok()) << c.script << ": " << s.error;
    EXPECT_EQ(Keys(s), c.keys) << c.script;
  }
}

TEST(KeyScript, ErrorsSayWhatAndWhere) {
  struct Case {
    std::string script;
    std::vector<std::string> mentions;
  } cases[] = {
      {"ab<Entr>", {"unknown key name", "\"Entr\"", "position 3"}},
      {"<F11>", {"\"F11\""}},
      {"<F0>", {"\"F0\""}},
      {"<Ctrl-1>", {"\"Ctrl-1\""}},
      {"<Alt-AB>", {"\"Alt-AB\""}},
      {"<>", {"unknown key name", "\"\""}},
      {"< Enter>", {"\" Enter\""}},
      {"abc<Enter", {"not closed", "position 4"}},
      {"a<Ent\ner>", {"not closed", "position 2"}},
      {"ab\xD0\x90z", {"U+0410", "position 3", "line 1, column 3"}},              // Cyrillic A
      {"x\n\xC3\xA9\xE2\x82\xAC", {"U+20AC", "position 4", "line 2, column 2"}},  // €
      {"a\tb", {"U+0009", "position 2"}},
      {"a\xFF"
       "b",
       {"malformed UTF-8", "position 2"}},
      {"\xE2\x94", {"malformed UTF-8", "position 1"}},
  };
  for (const Case& c : cases) {
    const KeyScript s = ParseKeyScript(c.script);
    EXPECT_FALSE(s.ok()) << c.script;
    // Keys read before the error must not be returned, or a caller could play half a script.
    EXPECT_TRUE(s.items.empty()) << c.script;
    for (const std::string& m : c.mentions)
      EXPECT_NE(s.error.find(m), std::string::npos) << c.script << " -> " << s.error;
  }
}

// Any bytes at all give either keys or an error, never a crash or a half list.
TEST(KeyScript, ArbitraryBytesAreHandled) {
  std::mt19937 rng(12345);
  // The length 14 counts the bytes of the literal. NUL is added separately, so that it too can
  // turn up in the middle of a script.
  const std::string alphabet =
      std::string("<>aZ-\n\r\xE2\x94\x80\xC3\xA9\xFF\x80", 14) + std::string(1, '\0');
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i)
      text += (rng() % 3 == 0) ? static_cast<char>(rng() & 0xFF)
                               : alphabet[rng() % alphabet.size()];
    const KeyScript s = ParseKeyScript(text);
    if (!s.ok()) {
      EXPECT_TRUE(s.items.empty());
    }
    // Each item takes at least one byte of script, so there can never be more items than bytes.
    EXPECT_LE(s.items.size(), text.size());
  }
}

}  // namespace
}  // namespace cv
