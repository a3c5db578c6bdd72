// The macro catalogue (16): the stored forms byte for byte, the ready-made macros, nicknames
// and the conversion of steps without a level byte.
#include "database/macro_catalogue.h"

#include <gtest/gtest.h>

#include "support/store_fixture.h"

namespace cv::test {
namespace {

using namespace std::string_literals;

// Stored values put two-byte numbers low byte first, while key components lead with their length
// and put the high byte first. Ctrl+D is therefore 04 02 inside a header, but Ctrl+C is 02 02 03
// as a nickname component.
TEST(MacroForms, BytesOfEachForm) {
  // The macro key takes a length byte and five bytes padded with zeros, so the name length stands
  // at offset 8 whatever the key. The literal is split before "Date" because D and a are hex
  // digits and would run on into \x04; the s suffix keeps the zero bytes.
  EXPECT_EQ(EncodeMacroHeader({key::Ctrl('D'), "\x01\x03", "Date"}),
            "\x04\x02\x02\x01\x03\0\0\0\x04"
            "Date"s);
  // Level 2, then a count of 2 keys, which are the words 0143 and 0001, then the text length and
  // the text. The count is in keys, not bytes.
  EXPECT_EQ(EncodeMacroStep(SpecialStep(MacroFunction::MessageToUser, "Hi", 2)),
            "\x02\x02\x43\x01\x01\x00\x02Hi"s);
  EXPECT_EQ(EncodeMacroStep(MenuChoiceStep(1, 3)), "\0\x03\x3C\x01\x01\0\x03\0"s);
  // Two leading bytes and three keys of two bytes make 8: unlike a special step, a menu choice has
  // no text length byte at the end.
  EXPECT_EQ(EncodeMacroStep(MenuChoiceStep(1, 3)).size(), 8u);
  // The step key carries its own length byte, so StepKey(12) is the three bytes 02 00 0C and gets
  // a further 03 in front of it.
  EXPECT_EQ(EncodePlayFrame({3, true, StepKey(12), "\x01\x02"}),
            "\x03\x01\x03\x02\x00\x0C\x02\x01\x02"s);
  EXPECT_EQ(StepKey(0x0102), "\x02\x01\x02");
  EXPECT_EQ(NicknameComponent(key::Ctrl('C')), "\x02\x02\x03");
}

TEST(MacroForms, DecodersGiveBackWhatWasEncoded) {
  // A name of 20 characters is the longest that decodes; one of 21 is refused in
  // DecodersRefuseWhatDoesNotFit.
  const MacroHeader header{key::AltFn(10), "\x02\x80\x81", std::string(20, 'n')};
  MacroHeader h;
  ASSERT_TRUE(DecodeMacroHeader(EncodeMacroHeader(header), h));
  EXPECT_EQ(h, header);

  MacroStep keys;
  keys.level = 1;
  keys.keys.assign(kMaxStepKeys, key::Enter);
  for (const MacroStep& step :
       {keys, SpecialStep(MacroFunction::Playback, "\x01\x04"), MenuChoiceStep(7, 0)}) {
    MacroStep s;
    ASSERT_TRUE(DecodeMacroStep(EncodeMacroStep(step), s));
    EXPECT_EQ(s, step);
  }
  const PlayFrame frame{0, false, StepKey(1), "\x01\x7F"};
  PlayFrame f;
  ASSERT_TRUE(DecodePlayFrame(EncodePlayFrame(frame), f));
  EXPECT_EQ(f, frame);
}

TEST(MacroForms, DecodersRefuseWhatDoesNotFit) {
  MacroHeader h;
  // Each header breaks one rule. The last has all 21 characters its length byte 15 promises, so
  // only the limit on the name can refuse it.
  for (const std::string& bad : {""s, "\0\0\x02\x01\x01\0\0\0"s,  // shorter than 9
                                 "\0\0\x09\x01\x01\0\0\0\x01x"s,  // key longer than 5
                                 "\0\0\x02\x01\x01\0\0\0\x05"
                                 "abc"s,  // name past the end
                                 "\0\0\x02\x01\x01\0\0\0\x15" + std::string(21, 'a')})
    EXPECT_FALSE(DecodeMacroHeader(bad, h)) << testing::PrintToString(bad);
  MacroStep s;
  // The step with 49 keys is complete, 2 + 49 * 2 = 100 bytes, so it must fail on size and not on
  // missing keys. The last one, also 100 bytes, counts no keys at all, which shows that the whole
  // length is checked too.
  for (const std::string& bad : {"\0"s, "\0\x02\x01\x01"s,         // keys past the end
                                 "\0\x31" + std::string(98, 'k'),  // 49 keys
                                 "\0\x02\x43\x01\x01\0\x05"
                                 "ab"s,                           // text past the end
                                 "\0\0" + std::string(98, 'x')})  // longer than the buffer
    EXPECT_FALSE(DecodeMacroStep(bad, s)) << testing::PrintToString(bad);
  PlayFrame f;
  for (const std::string& bad : {""s, "\0\0\x03\x02\0\x01\x02\x01"s,  // key past the end
                                 "\0\0\x02\x01\0\0\x02\x01\x01"s,     // step key of 1 byte
                                 "\0\0\x03\x02\0\x01\x01\x05"s})      // not a macro key
    EXPECT_FALSE(DecodePlayFrame(bad, f)) << testing::PrintToString(bad);
}

// The cases sit on both sides of the range ends: 021B is the code right after Ctrl+Z, and F2 and
// F9 enclose F3 to F8.
TEST(MacroForms, NicknameRange) {
  const struct {
    KeyCode key;
    bool nickname;
  } cases[] = {{key::Ctrl('A'), true},  {key::Ctrl('Z'), true}, {0x021B, false},
               {key::F2, false},        {key::F3, true},        {key::F8, true},
               {key::F9, false},        {key::ShiftF1, true},   {key::AltFn(10), true},
               {key::CtrlPrtSc, false}, {'a', false},           {key::F1, false}};
  for (const auto& c : cases) EXPECT_EQ(IsNicknameKey(c.key), c.nickname) << c.key;
}

// Each macro is spread over three places that must agree: the header under (16, 3), the nickname
// under (16, 1) that leads back to the macro key, and the steps under (16, 5).
TEST(MacroCatalogue, ReadyMadeMacrosByteForByte) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  CreateMacroCatalogue(s, 1);
  const struct {
    int id;
    const char* name;
    char letter;
    MacroFunction function;
  } readyMade[] = {{1, "Copy to Clipboard", 'C', MacroFunction::CopyToClipboard},
                   {2, "Paste from Clipboard", 'P', MacroFunction::PasteFromClipboard},
                   {3, "Date from System", 'D', MacroFunction::DateFromSystem},
                   {4, "Time from System", 'T', MacroFunction::TimeFromSystem}};
  for (const auto& m : readyMade) {
    const std::string key = K({m.id});
    EXPECT_EQ(s.StoreValue(1, K({16, 3, m.id})),
              EncodeMacroHeader({key::Ctrl(m.letter), key, m.name}));
    EXPECT_EQ(s.StoreValue(1, K({16, 1}) + NicknameComponent(key::Ctrl(m.letter))), key);
    // Level 0, two keys and an empty text: the function code is the low byte of the second key,
    // and the last zero is the text length.
    EXPECT_EQ(s.StoreValue(1, K({16, 5, m.id}) + StepKey(1)),
              "\0\x02\x43\x01"s + static_cast<char>(m.function) + "\0\0"s);
    EXPECT_EQ(s.StoreValue(1, K({16, 5, m.id}) + StepKey(12)), "\0\x02\x43\x01\x0A\0\0"s);
  }
  EXPECT_EQ(s.StoreValue(1, K({16, 0})), "\x01\x04");  // the counter
  EXPECT_FALSE(s.StoreHas(1, K({16, 3, 5})));
  CreateMacroCatalogue(s, 1);  // a second time changes nothing
  EXPECT_FALSE(s.StoreHas(1, K({16, 3, 5})));
  EXPECT_EQ(s.poolCount(), 0);
}

TEST(MacroCatalogue, AddMacroRefusesANicknameInUseOrOutOfRange) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  CreateMacroCatalogue(s, 1);
  MacroKey key;
  // Ctrl+D already belongs to the ready-made "Date from System"; F9 is free but not a nickname
  // key.
  for (KeyCode nickname : {key::Ctrl('D'), key::F9})
    EXPECT_FALSE(AddMacro(s, 1, {"Other", nickname, {}}, key)) << nickname;
  EXPECT_FALSE(AddMacro(s, 1, {std::string(21, 'x'), 0, {}}, key));
  ASSERT_TRUE(AddMacro(s, 1, {"Mine", key::F5, {{1, SpecialStep(MacroFunction::Beep)}}}, key));
  // The counter stood at 01 04 after the ready-made macros, so the next key is 01 05. The refused
  // calls before it used up no key.
  EXPECT_EQ(key, "\x01\x05");
  EXPECT_EQ(s.StoreValue(1, K({16, 1}) + NicknameComponent(key::F5)), key);
}

TEST(MacroCatalogue, StepsOfTheOlderFormGetALevelByte) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  CreateMacroCatalogue(s, 1);
  EXPECT_FALSE(ConvertOlderMacroSteps(s, 1));  // already of the new form
  // Take away the level bytes, as a file of the older program holds them.
  std::vector<std::pair<std::string, std::string>> older;
  // The full value is saved before its first byte is cut off, so 00 02 43 01 ... is stored as 02
  // 43 01 ... and the saved copy says what the conversion must restore.
  for (int m = 1; m <= 4; ++m)
    for (uint16_t n : {1, 12}) {
      const std::string k = K({16, 5, m}) + StepKey(n);
      older.emplace_back(k, s.StoreValue(1, k));
      s.StorePut(1, k, older.back().second.substr(1));
    }
  s.StorePutEmpty(1, K({16, 5, 4}) + StepKey(5) + '\0');  // a group stays as it is
  EXPECT_TRUE(ConvertOlderMacroSteps(s, 1));
  for (const auto& [k, v] : older) EXPECT_EQ(s.StoreValue(1, k), v);
  // The result tells whether anything was converted. A second run has to find nothing, or steps
  // would gain another level byte each time.
  EXPECT_FALSE(ConvertOlderMacroSteps(s, 1));
  EXPECT_EQ(s.poolCount(), 0);
}

}  // namespace
}  // namespace cv::test
