// The Modify screen: the change set (2)(7) of old values, the indexes brought up to date
// when the record is left, the Ditto source, and the Must Enter hold on Esc.
#include "screens/modify_screen.h"

#include <gtest/gtest.h>

#include "screens/entry_fixture.h"
#include "screens/fake_plugs.h"

namespace cv::test {
namespace {

// Plays scripted keys to the Modify screen over an in-memory store and compares what is stored
// with what was typed. A new value is stored when the cursor leaves its field, while the old value
// waits in the change set (2)(7) until the record is left and the index is brought up to date. The
// tests look at the store on both sides of that moment. The last test calls CopyValue directly on
// a bare store, without a screen.
class ModifyTest : public EntryTest {
 protected:
  ModifyTest() {
    name = Field("Name", FieldType::Text);
    notes = Field("Notes", FieldType::Text);
    Put(FieldItem(1, 10, 20, FieldType::Text, name));
    Put(FieldItem(3, 10, 10, FieldType::Text, notes, 3));
  }
  std::string ChangeSet() {
    std::string out;
    LentSlot set(s(), OpenGroupIfThere(s(), 1, KeyByte(2) + KeyByte(7)));
    if (!set.ok()) return "<none>";
    std::string k;
    while (s().StoreNextKey(set.get(), k)) out += Hex(k) + ";";
    return out;
  }
  FieldKey name, notes;
};

TEST_F(ModifyTest, PgDnFinishesTheRecordLeftAndBeginsAFreshChangeSet) {
  const RecordKey a = Record({{name, "red blue"}});
  const RecordKey b = Record({{name, "blue"}});
  Open();
  rc.screens->MenuModify(rc);
  ASSERT_EQ(rc.state.screenMode, ScreenMode::Modify);
  EXPECT_EQ(rc.state.dittoSource, "");
  CursorAt(1, 10);
  console.Keys({key::CtrlDel});
  console.Type("blue green");
  Keys({key::PgDn});
  EXPECT_EQ(rc.state.currentRecordKey, b);
  EXPECT_EQ(rc.state.dittoSource, a);
  EXPECT_EQ(ChangeSet(), "");  // empty again for the next record
  // For record a, "blue" stands in both the old and the new value and must stay, while "red" goes
  // and "green" comes. Comparing the whole index shows a term left behind as well as one removed
  // by mistake.
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{a, "blue green"}, {b, "blue"}}));
  // A record left unchanged does not become the Ditto source.
  Keys({key::PgUp});
  EXPECT_EQ(rc.state.dittoSource, a);
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(ChangeSet(), "<none>");
}

TEST_F(ModifyTest, ALineGroupChangeReachesTheIndex) {
  const RecordKey a = Record({{name, "x"}});
  Lines(a, notes, {"alpha ", "beta"});
  // Record() indexed a before Lines() stored the notes, so it is indexed again. Otherwise "beta"
  // would not be in the index and its removal would go untested.
  AddRecordToIndexes(s(), 1, a);
  Open();
  StartModify(rc, es);
  CursorAt(4, 10);  // line 2
  console.Keys({key::CtrlDel});
  console.Type("gamma");
  Keys({key::Tab, key::Esc});
  EXPECT_EQ(Stored(a, notes), "1:alpha ;2:gamma;");
  EXPECT_EQ(IndexOf(notes), ExpectedIndex(FieldType::Text, {{a, "alpha gamma"}}));
}

TEST_F(ModifyTest, EscWithAFailingMustEnterStaysThenLeaves) {
  Record({{name, "Ann"}});
  int refusals = 1;
  FakeValidation validation;
  // The comparison uses the count before the decrement: the first call sees 1 and refuses, the
  // second sees 0 and passes.
  validation.checkMustEnter = [&](const RecordKey&) { return refusals-- <= 0; };
  rc.plugs.validation = &validation;
  Open();
  StartModify(rc, es);
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Modify);
  EXPECT_TRUE(rc.state.invalidValue);
  EXPECT_EQ(Cells(24, 0, 80).find("Override") != std::string::npos, true);
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
}

TEST_F(ModifyTest, NoRecordToModify) {
  Open();
  StartModify(rc, es);
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(Message(), "There are no records.  To add records, select Add.");
}

TEST_F(ModifyTest, TheOldValueOfAFieldWithoutOneIsAnEmptyEntry) {
  const RecordKey a = Record({{name, "Ann"}});
  Open();
  StartModify(rc, es);
  CursorAt(3, 10);
  console.Type("new");
  Keys({key::Tab});
  std::string old;
  ValueKind kind;
  // Must be read before Esc, because leaving Modify deletes the group. The empty entry records
  // that Notes had no value before the change.
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(7) + notes, old, &kind));
  EXPECT_EQ(kind, ValueKind::Entry);
  EXPECT_EQ(old, "");
  Keys({key::Esc});
  EXPECT_EQ(IndexOf(notes), ExpectedIndex(FieldType::Text, {{a, "new"}}));
}

TEST_F(ModifyTest, AModifyCutShortIsFinishedWhenTheFileIsOpenedAgain) {
  const RecordKey a = Record({{name, "red blue"}});
  Open();
  StartModify(rc, es);
  CursorAt(1, 10);
  console.Keys({key::CtrlDel});
  console.Type("green");
  Keys({key::Tab});
  // The program stops here (the idle flush may have committed this state): the value is
  // stored, the index still holds the old terms, (2)(3) names the record.
  std::string owed;
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(3), owed));
  EXPECT_EQ(owed, a);
  RecordContext again(dialog, s(), 1);
  RecordScreenSet screensAgain(again);
  // Opening the sets finishes the index for the record named in (2)(3) and removes both (2)(3) and
  // (2)(7), so nothing is owed at the next opening.
  OpenRecordSets(again);
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{a, "green"}}));
  EXPECT_FALSE(s().StoreHas(1, KeyByte(2) + KeyByte(3)));
  EXPECT_FALSE(s().StoreHas(1, KeyByte(2) + KeyByte(7)));
}

TEST(CopyValueTest, PlainGroupAndMissingValues) {
  StoreWorld w;
  w.Create();
  Store& s = *w.store;
  s.StorePutEmpty(1, G({1}));
  s.StorePutEmpty(1, G({2}));
  const int from = s.OpenSubtree(1, K({1}));
  const int to = s.OpenSubtree(1, K({2}));
  s.StorePut(from, K({7}), "plain");
  FieldLines(s, from, K({8})).Write(1, "one ");
  FieldLines(s, from, K({8})).Write(2, "two");
  // Gives the copy of the missing (9) something to delete at the target.
  s.StorePut(to, K({9}), "stale");

  CopyValue(s, from, to, K({7}), true);
  CopyValue(s, from, to, K({8}), true);
  CopyValue(s, from, to, K({9}), false);  // no value, not marked: deleted
  CopyValue(s, from, to, K({6}), true);   // no value, marked: an empty entry
  std::string v;
  ASSERT_TRUE(s.StoreGet(to, K({7}), v));
  EXPECT_EQ(v, "plain");
  EXPECT_EQ(FieldLines(s, to, K({8})).ReadAll(),
            (std::vector<std::pair<uint16_t, std::string>>{{1, "one "}, {2, "two"}}));
  EXPECT_FALSE(s.StoreHas(to, K({9})));
  ValueKind kind;
  ASSERT_TRUE(s.StoreGet(to, K({6}), v, &kind));
  EXPECT_EQ(kind, ValueKind::Entry);
  EXPECT_EQ(v, "");
  s.CloseSlot(from);
  s.CloseSlot(to);
}

}  // namespace
}  // namespace cv::test
