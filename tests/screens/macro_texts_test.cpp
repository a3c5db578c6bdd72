// The texts of the macro screens: nicknames, keys and step lines, byte for byte.
#include "screens/macro_texts.h"

#include <gtest/gtest.h>

namespace cv::test {
namespace {

// Compares three kinds of text with tables of expected bytes: nicknames, single keys, and step
// lines, which put key texts between quotes. Step lines also depend on the step's level, the width
// allowed and a context holding the called macro's name.
TEST(MacroTexts, Nicknames) {
  // A nickname in use is right-aligned to nine characters, its function number to two, so 1 gives
  // "F 1" and 10 gives "F10". Code 0 and F9 give an empty text, not nine blanks.
  const struct {
    KeyCode key;
    const char* text;
  } cases[] = {{0, ""},
               {key::Ctrl('A'), "   ctrl-A"},
               {key::Ctrl('Z'), "   ctrl-Z"},
               {key::AltFn(1), "  alt-F 1"},
               {key::AltFn(10), "  alt-F10"},
               {key::CtrlFn(3), " ctrl-F 3"},
               {key::ShiftFn(10), "shift-F10"},
               {key::F3, "      F 3"},
               {key::F8, "      F 8"},
               {key::F9, ""}};
  for (const auto& c : cases) EXPECT_EQ(NicknameText(c.key), c.text) << c.key;
}

TEST(MacroTexts, Keys) {
  const struct {
    KeyCode key;
    const char* text;
  } cases[] = {{'a', "a"},
               {0x00FA, "\xFA"},
               {key::Enter, "<\x11\xC4\xC4\xD9>"},
               {key::F10, "<F10>"},
               {key::CtrlPgUp, "<Ctrl-PgUp>"},
               {key::BkTab, "<BkTab>"},
               {key::F5,
                "<??"
                "?>"},
               {key::Ctrl('B'),
                "<??"
                "?>"}};
  for (const auto& c : cases) EXPECT_EQ(KeyText(c.key), c.text) << c.key;
}

TEST(MacroTexts, StepLines) {
  // Each level indents by two blanks, and the width includes them: level 2 at width 8 leaves four
  // blanks, the quote and "...". At width 20, 30 keys become the quote, 16 keys and "...".
  MacroStep keys;
  keys.keys = {'a', 'b', key::Tab};
  MacroStep inBlock = keys;
  inBlock.level = 2;
  MacroStep longKeys;
  longKeys.keys.assign(30, 'x');
  const StepContext none;
  // The name after Playback comes from the context, not from the key in the step; without one the
  // macro counts as deleted.
  const StepContext called{std::string("Other")};
  const struct {
    MacroStep step;
    StepContext context;
    size_t width;
    std::string text;
  } cases[] = {
      {keys, none, 50, "\"ab<Tab>\""},
      {inBlock, none, 50, "    \"ab<Tab>\""},
      {inBlock, none, 8, "    \"..."},
      {longKeys, none, 20, "\"xxxxxxxxxxxxxxxx..."},
      {MacroStep{}, none, 50, std::string(10, '\xFA')},
      {MenuChoiceStep(5, 2), none, 50, "Add"},
      {MenuChoiceStep(5, 0), none, 50, "<F2><Esc>"},
      {SpecialStep(MacroFunction::MessageToUser, "Hi"), none, 50, "Message to user: Hi"},
      {SpecialStep(MacroFunction::Playback, "\x01\x02"), called, 50, "Playback Other"},
      {SpecialStep(MacroFunction::Playback, "\x01\x09"), none, 50,
       "Playback <a deleted macro>"},
      {SpecialStep(MacroFunction::NextPage, "", 1), none, 50, "  Next page"},
      {SpecialStep(MacroFunction::EndOfMacro), none, 50, "<end of macro>"},
  };
  for (const auto& c : cases) EXPECT_EQ(StepText(c.step, c.context, c.width), c.text) << c.text;

  MacroStep sortKind;
  sortKind.keys = {1};
  sortKind.level = 1;
  EXPECT_EQ(SnapshotStepText(sortKind, 50), "  (Restore Sort order)");
  EXPECT_EQ(SnapshotStepText(std::nullopt, 50), "(specification)");
}

}  // namespace
}  // namespace cv::test
