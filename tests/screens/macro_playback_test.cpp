// Macro playback: the keys and answers a macro gives, the special functions, calls through
// the play stack, pausing and resuming, and the macros that must be stopped or reported
// rather than played for ever.
#include "screens/macro_playback.h"

#include <gtest/gtest.h>

#include "database/layout_model.h"
#include "database/macro_catalogue.h"
#include "support/fake_console.h"
#include "support/store_fixture.h"
#include "values/value_format.h"

namespace cv::test {
namespace {

using namespace std::string_literals;

MacroStep Keys(std::string_view text) {
  MacroStep s;
  for (char c : text) s.keys.push_back(static_cast<uint8_t>(c));
  return s;
}
MacroStep Call(const MacroKey& k) { return SpecialStep(MacroFunction::Playback, k); }
MacroStep End() { return SpecialStep(MacroFunction::EndOfMacro); }

class MacroPlaybackTest : public ::testing::Test {
 protected:
  MacroPlaybackTest() {
    w.Create();
    CreateMacroCatalogue(*w.store, 1);
    d.keys.PlugMacros(player);
    d.keys.fileIsOpen = [] { return true; };
  }
  // Adds a macro of these steps (numbered 1, 2, ...) and returns its key.
  MacroKey Add(const std::vector<MacroStep>& steps, KeyCode nickname = 0) {
    MacroDefinition m{"m" + std::to_string(++added), nickname, {}};
    uint16_t n = 0;
    for (const MacroStep& s : steps) m.steps.emplace_back(++n, s);
    MacroKey k;
    EXPECT_TRUE(AddMacro(*w.store, 1, m, k));
    return k;
  }
  // Plays `k` from the start: the keys that count, until playback stops or pauses.
  std::vector<KeyCode> Play(const MacroKey& k) {
    player.RunNicknameKey(key::F9);  // the catalogue file becomes the file shown
    EXPECT_TRUE(player.StartPlayback(k));
    return Played();
  }
  std::vector<KeyCode> Played() {
    std::vector<KeyCode> out;
    while (player.Playing() && out.size() < 500) {
      const KeyCode key = player.NextKey();
      if (player.Playing()) out.push_back(key);
    }
    return out;
  }
  static std::vector<KeyCode> Chars(std::string_view text) { return cv::test::Keys(text).keys; }
  std::string Message() { return screen.RowText(23); }

  StoreWorld w;
  Screen screen;
  FakeConsole console;
  Dialog d{screen, console};
  Clock clock{CalendarDate{1990, 3, 4}, TimeOfDay{13, 30, 5}};
  MacroPlayback player{d, *w.store, clock};
  int added = 0;
};

TEST_F(MacroPlaybackTest, SpecialFunctionsGiveTheirKeys) {
  const struct {
    MacroStep step;
    std::vector<KeyCode> keys;
  } cases[] = {
      {Keys("ab\r"), Chars("ab\r")},
      {SpecialStep(MacroFunction::DateFromSystem), Chars("3/04/90")},
      {SpecialStep(MacroFunction::TimeFromSystem), Chars(TimeText(TimeOfDay{13, 30, 5}))},
      {SpecialStep(MacroFunction::CopyToClipboard), {0x0105}},
      {SpecialStep(MacroFunction::PasteFromClipboard), {0x0106}},
      {SpecialStep(MacroFunction::EscapeKey), {0x001B}},
      {SpecialStep(MacroFunction::StartOfField), {0x0197}},
      {SpecialStep(MacroFunction::EndOfField), {0x019C}},
      {SpecialStep(MacroFunction::RepeatForEachPage), {}},
      {SpecialStep(MacroFunction::Beep), {}},
      {SpecialStep(static_cast<MacroFunction>(99)), {}},
  };
  for (const auto& c : cases) {
    const MacroKey k = Add({c.step, Keys("z"), End()});
    std::vector<KeyCode> expected = c.keys;
    expected.push_back('z');
    EXPECT_EQ(Play(k), expected) << testing::PrintToString(c.step.keys);
    EXPECT_FALSE(player.Playing());
    EXPECT_FALSE(player.Paused());
  }
  EXPECT_EQ(console.beeps, 1);
  EXPECT_EQ(w.store->poolCount(), 0);
}

TEST_F(MacroPlaybackTest, MessageAndTheReadyMadeDateMacro) {
  EXPECT_EQ(Play(Add({SpecialStep(MacroFunction::MessageToUser, "Hello there"), End()})),
            std::vector<KeyCode>{});
  EXPECT_NE(Message().find("Hello there"), std::string::npos);
  // The ready-made macros came with the catalogue: Ctrl-D types the date.
  EXPECT_TRUE(player.RunNicknameKey(key::Ctrl('D')));
  EXPECT_EQ(Played(), Chars("3/04/90"));
  EXPECT_FALSE(player.RunNicknameKey(key::Ctrl('Q')));  // not a nickname in use: nothing plays
  EXPECT_FALSE(player.Playing());
  // A nickname whose macro has lost its steps starts nothing either.
  w.store->StoreDelete(1, K({16, 5, 3}));
  EXPECT_FALSE(player.RunNicknameKey(key::Ctrl('D')));
  EXPECT_FALSE(player.Playing());
}

TEST_F(MacroPlaybackTest, CallsReturnToTheStepAfterThem) {
  const MacroKey inner = Add({Keys("b"), End()});
  const MacroKey outer = Add({Keys("a"), Call(inner), Keys("c"), End()});
  EXPECT_EQ(Play(outer), Chars("abc"));
  PlayFrame frame;
  ASSERT_TRUE(DecodePlayFrame(w.store->StoreValue(1, K({16, 11}) + DepthComponent(1)), frame));
  EXPECT_EQ(frame.macro, outer);
  EXPECT_EQ(frame.stepKey, StepKey(3));

  // The call as the last step before "<end of macro>" still pushes a frame; a call with no
  // step after it pushes none.
  w.store->StoreDelete(1, K({16, 11}));
  EXPECT_EQ(Play(Add({Call(inner), End()})), Chars("b"));
  EXPECT_TRUE(w.store->StoreHas(1, K({16, 11}) + DepthComponent(1)));
  w.store->StoreDelete(1, K({16, 11}));
  EXPECT_EQ(Play(Add({Keys("a"), Call(inner)})), Chars("ab"));
  EXPECT_FALSE(w.store->StoreHas(1, K({16, 11})));
  // A call of a macro that is not there is passed over.
  EXPECT_EQ(Play(Add({Call("\x01\x70"), Keys("d"), End()})), Chars("d"));
}

TEST_F(MacroPlaybackTest, PauseForTheUserAndResumeAfterIt) {
  const MacroKey k =
      Add({Keys("a"), SpecialStep(MacroFunction::KeystrokesByUser), Keys("b"), End()});
  EXPECT_EQ(Play(k), Chars("a"));
  EXPECT_TRUE(player.Paused());
  player.Resume();
  EXPECT_EQ(Played(), Chars("b"));
}

TEST_F(MacroPlaybackTest, NextPageRepeatsTheBlockWhileThereIsMoreBelow) {
  MacroStep repeat = SpecialStep(MacroFunction::RepeatForEachPage, StepKey(3));
  MacroStep next = SpecialStep(MacroFunction::NextPage, StepKey(1));
  MacroStep inBlock = Keys("x");
  inBlock.level = 1;
  const MacroKey k = Add({repeat, inBlock, next, Keys("e"), End()});
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(k));
  std::vector<KeyCode> keys;
  for (int pages = 3; player.Playing() && keys.size() < 20;) {
    d.pageMarks.below = pages > 1;
    const KeyCode key = player.NextKey();
    if (key == key::PgDn) --pages;
    if (player.Playing()) keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<KeyCode>{'x', key::PgDn, 'x', key::PgDn, 'x', 'e'}));
}

TEST_F(MacroPlaybackTest, MenuAnswers) {
  const MacroKey k = Add({MenuChoiceStep(1, 3), MenuChoiceStep(1, 0), Keys("a"), End()});
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(k));
  EXPECT_EQ(player.NextKey(), key::F2);
  EXPECT_EQ(player.PlayChoice(1), 3);
  EXPECT_EQ(player.PlayChoice(1), 0);  // a menu opened without waiting for F2: answered Esc
  EXPECT_TRUE(player.Playing());
  EXPECT_EQ(player.PlayChoice(1), 0);  // a key where a menu was expected
  EXPECT_TRUE(player.Paused());
  EXPECT_NE(Message().find(kInvalidStepMessage), std::string::npos);
  // Resuming replays the failed step from its first key.
  player.Resume();
  EXPECT_EQ(Played(), Chars("a"));
  // A menu of another number pauses too.
  player.StartPlayback(Add({MenuChoiceStep(7, 1), End()}));
  EXPECT_EQ(player.PlayChoice(8), 0);
  EXPECT_TRUE(player.Paused());
  player.StopMacros();
  EXPECT_FALSE(player.Paused());
}

// Makes step `n` of macro `k` a snapshot step of `kind` recording the entries given.
void PutSnapshot(Store& s, const MacroKey& k, uint16_t n, SnapshotKind kind,
                 const std::vector<std::pair<std::string, std::string>>& recorded) {
  const std::string step = K({16, 5}) + k + StepKey(n);
  s.StorePutEmpty(1, step + '\0');
  MacroStep kindStep;
  kindStep.keys = {static_cast<KeyCode>(kind)};
  s.StorePut(1, step + KeyByte(2), EncodeMacroStep(kindStep));
  s.StorePutEmpty(1, step + KeyByte(5) + '\0');
  for (const auto& [key, value] : recorded) s.StorePut(1, step + KeyByte(5) + key, value);
}

TEST_F(MacroPlaybackTest, SnapshotStepsReplaceTheScreensOwn) {
  Store& s = *w.store;
  const MacroKey k = Add({Keys("a"), Keys("placeholder"), Keys("b"), End()});
  PutSnapshot(s, k, 2, SnapshotKind::SortOrder, {{K({1}), "first"}, {K({2}), "second"}});
  s.StorePut(1, K({14, 0}), "counter");
  s.StorePut(1, K({14, 7}), "old");
  const int order = s.OpenSubtree(1, K({14}));
  ASSERT_GE(order, 0);
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(k));
  player.RestoreSnapshot(SnapshotKind::SortOrder, order);  // a key step: no change
  EXPECT_EQ(s.StoreValue(1, K({14, 7})), "old");
  EXPECT_EQ(player.NextKey(), 'a');
  player.RestoreSnapshot(SnapshotKind::SortOrder, order);
  EXPECT_TRUE(player.Playing());
  EXPECT_FALSE(s.StoreHas(1, K({14, 0})));
  EXPECT_FALSE(s.StoreHas(1, K({14, 7})));
  EXPECT_EQ(s.StoreValue(1, K({14, 1})), "first");
  EXPECT_EQ(s.StoreValue(1, K({14, 2})), "second");
  EXPECT_EQ(player.NextKey(), 'b');
  s.CloseSlot(order);

  // A step of another kind pauses the macro at it.
  const MacroKey other = Add({Keys("x"), End()});
  PutSnapshot(s, other, 2, SnapshotKind::FindPattern, {{K({1}), "p"}});
  player.StopMacros();
  ASSERT_TRUE(player.StartPlayback(other));
  EXPECT_EQ(player.NextKey(), 'x');
  const int finds = s.CreateSubtree(1, K({6}) + '\0');
  player.RestoreSnapshot(SnapshotKind::SortOrder, finds);
  EXPECT_TRUE(player.Paused());
  EXPECT_NE(Message().find(kInvalidStepMessage), std::string::npos);
  s.CloseSlot(finds);
  player.StopMacros();
  EXPECT_EQ(s.poolCount(), 0);
}

TEST_F(MacroPlaybackTest, ARecordedLayoutChoice) {
  Store& s = *w.store;
  s.StorePutEmpty(1, LayoutPath(3) + '\0');
  const MacroKey k =
      Add({Keys("a"), Keys("placeholder"), Keys("b"), Keys("placeholder"), End()});
  PutSnapshot(s, k, 2, SnapshotKind::LayoutChoice, {{KeyByte(5), KeyByte(3)}});
  PutSnapshot(s, k, 4, SnapshotKind::LayoutChoice, {{KeyByte(5), KeyByte(9)}});
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(k));
  uint8_t layout = 1;
  player.LayoutChoice(layout);  // a key step: the choice stands
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(player.NextKey(), 'a');
  player.LayoutChoice(layout);
  EXPECT_EQ(layout, 3);
  EXPECT_EQ(player.NextKey(), 'b');
  player.LayoutChoice(layout);  // layout 9 is gone
  EXPECT_EQ(layout, 3);
  EXPECT_TRUE(player.Paused());
  EXPECT_NE(Message().find(kLayoutGoneMessage), std::string::npos);
  EXPECT_FALSE(s.StoreHas(1, KeyByte(254)));  // the scratch group is gone
  player.StopMacros();

  // An identifier of two bytes names no layout, whatever its last byte is.
  const MacroKey wide = Add({Keys("c"), Keys("placeholder"), End()});
  PutSnapshot(s, wide, 2, SnapshotKind::LayoutChoice, {{KeyByte(5), "\x02\x80\x03"s}});
  ASSERT_TRUE(player.StartPlayback(wide));
  EXPECT_EQ(player.NextKey(), 'c');
  layout = 1;
  player.LayoutChoice(layout);
  EXPECT_EQ(layout, 1);
  EXPECT_TRUE(player.Paused());
  EXPECT_NE(Message().find(kLayoutGoneMessage), std::string::npos);
  player.StopMacros();
  EXPECT_EQ(s.poolCount(), 0);
}

TEST_F(MacroPlaybackTest, KeyTypedDuringPlaybackBeepsAndIsLost) {
  console.Type("q");
  const MacroKey k = Add({Keys(std::string(kPollEvery + 5, 'a')), End()});
  EXPECT_EQ(Play(k).size(), kPollEvery + 5u);
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(console.beeps, 1);
}

TEST_F(MacroPlaybackTest, EndlessMacrosStopAndDamageIsReported) {
  // A macro calling itself before its end: the play stack has a limit.
  MacroKey self = "\x01\x05";
  EXPECT_EQ(Add({Keys("x"), Call(self), End()}), self);
  EXPECT_EQ(Play(self).size(), size_t{kMaxPlayDepth} + 1);
  EXPECT_FALSE(player.Playing());
  EXPECT_FALSE(player.Paused());
  EXPECT_NE(Message().find(kMacroStoppedMessage), std::string::npos);
  // Calling itself as its only step: no key ever comes, so it is paused with the error.
  self = "\x01\x06";
  EXPECT_EQ(Add({Call(self)}), self);
  EXPECT_EQ(Play(self), std::vector<KeyCode>{});
  EXPECT_TRUE(player.Paused());
  player.StopMacros();
  // A step longer than its buffer is an error in the file.
  const MacroKey longStep = Add({Keys("a"), End()});
  w.store->StorePut(1, K({16, 5}) + longStep + StepKey(2), "\0\x02"s + std::string(98, 'k'));
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(longStep));
  EXPECT_EQ(player.NextKey(), 'a');
  EXPECT_THROW(player.NextKey(), StoreFault);
  EXPECT_FALSE(player.Playing());
  // A missing frame is too.
  const MacroKey inner = Add({Keys("b"), End()});
  const MacroKey outer = Add({Call(inner), Keys("c"), End()});
  player.RunNicknameKey(key::F9);
  ASSERT_TRUE(player.StartPlayback(outer));
  EXPECT_EQ(player.NextKey(), 'b');
  w.store->StoreDelete(1, K({16, 11}) + DepthComponent(1));
  EXPECT_THROW(player.NextKey(), StoreFault);
  EXPECT_FALSE(player.Playing());
  EXPECT_FALSE(player.Paused());
}

}  // namespace
}  // namespace cv::test
