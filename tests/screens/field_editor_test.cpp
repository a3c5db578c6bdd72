// Typing into fields: overwrite and insert, the refusals, word wrap and paragraphs in
// multi-line items, the checks on leaving a field, and the old values kept on Modify.
#include "screens/field_editor.h"

#include <gtest/gtest.h>

#include "screens/add_screen.h"
#include "screens/entry_fixture.h"
#include "screens/fake_plugs.h"
#include "screens/modify_screen.h"
#include "screens/record_paint.h"

namespace cv::test {
namespace {

// Runs scripted keys through the record key loop on one fixed layout and checks the stored values,
// the painted cells, the cursor, the messages and the beeps. A test usually makes its record with
// ModifyRecord or ModifyLines, which also open the file and start Modify, then places the cursor
// and sends keys. console.Type and console.Keys only queue keys; the fixture's own Type, Keys and
// Drive run the loop until the queue is empty, so text queued first is used up by the next Keys
// call.
class FieldEditTest : public EntryTest {
 protected:
  // The arguments are row, column, width, type, field and, for multi-line items, the number of
  // lines. Layout positions count from 1 below the top screen line, while Cells and Screen::At
  // count columns from 0: the item at row 1, column 10 is read as Cells(2, 9, 10).
  FieldEditTest() {
    name = Field("Name", FieldType::Text);
    five = Field("Five", FieldType::Text);
    notes = Field("Notes", FieldType::Text);
    wide = Field("Wide", FieldType::Text);
    para = Field("Para", FieldType::Text);
    tiny = Field("Tiny", FieldType::Text);
    date = Field("When", FieldType::Date);
    num = Field("Count", FieldType::Number);
    calc = Field("Twice", FieldType::CalcNumber);
    Put(FieldItem(1, 10, 10, FieldType::Text, name));
    Put(FieldItem(2, 10, 5, FieldType::Text, five));
    Put(FieldItem(4, 10, 10, FieldType::Text, notes, 3));  // rows 4..6
    Put(FieldItem(8, 10, 20, FieldType::Text, wide, 3));   // rows 8..10
    Put(FieldItem(12, 10, 10, FieldType::Text, para, 4));  // rows 12..15
    Put(FieldItem(17, 10, 5, FieldType::Text, tiny, 2));   // rows 17..18
    Put(FieldItem(20, 10, 10, FieldType::Date, date));
    Put(FieldItem(21, 10, 5, FieldType::Number, num));
    Put(FieldItem(21, 30, 5, FieldType::CalcNumber, calc));
  }

  // A record with the values, shown on the Modify screen.
  void ModifyRecord(const std::vector<std::pair<FieldKey, std::string>>& values) {
    // The record has to be in the store before Open, and Open has to come before StartModify,
    // which works on the record being shown.
    rec = Record(values);
    Open();
    StartModify(rc, es);
    // A failed ASSERT returns from this helper only; the calling test still runs on.
    ASSERT_EQ(rc.state.screenMode, ScreenMode::Modify);
  }
  void ModifyLines(const FieldKey& f, const std::vector<std::string>& lines) {
    // The count value just gives the record some content. The lines are then written straight to
    // the store, with '|' turned into the paragraph mark, before the file is opened, so the editor
    // starts from exactly these lines.
    rec = Record({{num, "1"}});
    std::vector<std::string> marked;
    for (const auto& l : lines) marked.push_back(Marks(l));
    Lines(rec, f, marked);
    Open();
    StartModify(rc, es);
  }
  void Insert(bool on) { dialog.keys.insertToggle = on; }

  FieldKey name, five, notes, wide, para, tiny, date, num, calc;
  RecordKey rec;
};

TEST_F(FieldEditTest, OverwriteStoresTypedTextAndBackspacesDeleteTheEntry) {
  ModifyRecord({{num, "1"}});
  CursorAt(1, 10);
  console.Type("abc");
  Keys({key::Tab});
  EXPECT_EQ(Stored(rec, name), "abc");
  // Tab moved the cursor away, so it is put back just right of "abc" (columns 10 to 12), where
  // three BkSpc delete c, b and a.
  CursorAt(1, 13);
  Keys({key::BkSpc, key::BkSpc, key::BkSpc, key::Tab});
  EXPECT_EQ(Stored(rec, name), "");
  EXPECT_EQ(Cells(2, 9, 10), std::string(10, '\xFA'));  // an empty data field on Modify
}

TEST_F(FieldEditTest, InsertIntoAFullSingleLineFieldIsRefusedUnlessItEndsInABlank) {
  struct Case {
    const char* before;
    const char* after;
    const char* message;
    int beeps;
  } cases[] = {
      {"abcde", "abcde", "Characters cannot be inserted because this field is full.", 1},
      {"abcd ", "xabcd", "", 0},
  };
  ModifyRecord({{num, "1"}});
  Insert(true);
  for (const Case& c : cases) {
    // Both cases share one record, so each starts by writing its own value. "abcd " also fills all
    // five columns, but its last blank gives way to the inserted x.
    PutFieldValue(s(), 1, rec, five, c.before);
    CursorAt(2, 10);
    // The console's count keeps running across the cases, so only the difference belongs to this
    // one.
    const int beeps = console.beeps;
    std::string message;
    // Runs before each key is taken, so the last call, at Tab, sees the message that the x left.
    // Tab itself would clear it.
    console.onRead = [&](const Screen&) { message = Message(); };
    console.Type("x");
    Keys({key::Tab});
    EXPECT_EQ(message, c.message) << c.before;
    EXPECT_EQ(console.beeps - beeps, c.beeps) << c.before;
    EXPECT_EQ(Stored(rec, five), c.after) << c.before;
  }
}

TEST_F(FieldEditTest, FifthCharacterLeavesTheCursorRightOfTheItem) {
  ModifyRecord({{num, "1"}});
  CursorAt(2, 10);
  Type("abcde");
  // The five characters fill columns 10 to 14, so the cursor now stands at 15, outside the item,
  // and the next x is refused there.
  EXPECT_EQ(rc.state.cursorCol, 15);
  EXPECT_EQ(Stored(rec, five), "abcde");
  const int beeps = console.beeps;
  Type("x");
  EXPECT_EQ(Message(), "Position the cursor within a modifiable field before typing.");
  EXPECT_EQ(console.beeps - beeps, 1);
  EXPECT_EQ(Stored(rec, five), "abcde");
  // BkSpc just right of the field deletes its last character.
  Keys({key::BkSpc, key::Tab});
  EXPECT_EQ(Stored(rec, five), "abcd");
}

TEST_F(FieldEditTest, TypingPastTheWidthWrapsTheWordToTheNextLine) {
  ModifyRecord({{num, "1"}});
  CursorAt(4, 10);
  int row = 0, col = 0;
  console.onRead = [&](const Screen&) {
    // One key left means that Tab is still waiting, so this is the cursor as the final "d" left
    // it.
    if (console.keysLeft() == 1) row = rc.state.cursorRow, col = rc.state.cursorCol;
  };
  console.Type("hello world");
  Keys({key::Tab});
  EXPECT_EQ(row, 5);  // the cursor followed the word onto line 2
  EXPECT_EQ(col, 15);
  EXPECT_EQ(Stored(rec, notes), "1:hello ;2:world;");
  EXPECT_EQ(Cells(5, 9, 10), "hello \xFA\xFA\xFA\xFA");
  EXPECT_EQ(Cells(6, 9, 10), "world\xFA\xFA\xFA\xFA\xFA");
}

TEST_F(FieldEditTest, EnterEndsAParagraphAndBackspaceJoinsItAgain) {
  ModifyLines(wide, {"hello world"});
  CursorAt(8, 15);  // on the blank
  Keys({key::Enter});
  EXPECT_EQ(rc.state.cursorRow, 9);
  EXPECT_EQ(rc.state.cursorCol, 10);
  Keys({key::Tab});
  // Enter splits in front of the blank under the cursor, so the blank begins the second paragraph.
  // BkSpc at the start of that line later removes the mark, and the 11 characters fit one
  // 20-column line again.
  EXPECT_EQ(Stored(rec, wide), Marks("1:hello|;2: world;"));
  EXPECT_EQ(Cells(9, 9, 6), Marks("hello|"));  // the mark shows on Modify
  CursorAt(9, 10);
  Keys({key::BkSpc, key::Tab});
  EXPECT_EQ(Stored(rec, wide), "1:hello world;");
}

TEST_F(FieldEditTest, TypingBelowTheTextLeavesEmptyParagraphsAbove) {
  ModifyRecord({{num, "1"}});
  CursorAt(14, 10);  // line 3 of the 4-line item
  console.Type("x");
  Keys({key::Tab});
  EXPECT_EQ(Stored(rec, para), Marks("1:|;2:|;3:x;"));
}

TEST_F(FieldEditTest, FullMultiLineItemRefusesAndKeepsItsLines) {
  ModifyLines(tiny, {"aaaa ", "bbbb "});
  Insert(true);
  CursorAt(17, 10);
  console.Type("x");
  Keys({key::Tab});
  EXPECT_EQ(Message(), "Characters cannot be inserted because this field is full.");
  // Both lines take the full five columns. Unlike in a single-line field, the blank at the end
  // does not give way to the inserted character.
  EXPECT_EQ(Stored(rec, tiny), "1:aaaa ;2:bbbb ;");
}

TEST_F(FieldEditTest, InsertInsideAParagraphPushesWordsDown) {
  ModifyLines(notes, {"one two ", "three four"});
  Insert(true);
  CursorAt(4, 10);
  console.Type("zero ");
  Keys({key::Tab});
  EXPECT_EQ(Stored(rec, notes), "1:zero one ;2:two three ;3:four;");
}

TEST_F(FieldEditTest, DeletingPullsWordsUp) {
  ModifyLines(notes, {"alpha ", "beta ", "gamma"});
  Insert(true);
  CursorAt(4, 10);
  Keys({key::Del, key::Del, key::Del, key::Del, key::Del, key::Del, key::Tab});
  // Six Del remove "alpha " with its blank. "beta gamma" would take all ten columns, and the
  // expected result keeps "gamma" on a line of its own.
  EXPECT_EQ(Stored(rec, notes), "1:beta ;2:gamma;");
}

TEST_F(FieldEditTest, LeavingADateChecksItAndKeepsTheCursorInTheField) {
  ModifyRecord({{num, "1"}});
  CursorAt(20, 10);
  console.Type("13/45/90");
  Keys({key::Tab});
  EXPECT_EQ(Message(), "The date in this field should look like 12/25/88 or 12/25/1988.");
  EXPECT_EQ(rc.state.cursorRow, 20);
  // Corrected, the value passes and Tab moves on.
  Keys({key::Home});
  // Typing overwrites here, and both dates have eight characters, so nothing of the bad one is
  // left over.
  console.Type("12/25/90");
  Keys({key::Tab});
  EXPECT_EQ(Stored(rec, date), "12/25/90");
  EXPECT_EQ(rc.state.cursorRow, 21);
}

TEST_F(FieldEditTest, DateComparisonSignsAndAnEmptyDatePass) {
  ModifyRecord({{date, "1/2/90"}});
  for (const char* value : {"=", "<>="}) {
    CursorAt(20, 10);
    // Without the cut, "=" would replace only the first character and leave "=/2/90".
    Keys({key::CtrlDel});
    console.Type(value);
    Keys({key::Tab});
    EXPECT_EQ(Stored(rec, date), value);
    EXPECT_EQ(rc.state.cursorRow, 21) << value;
  }
  CursorAt(20, 10);
  Keys({key::CtrlDel, key::Tab});
  EXPECT_EQ(Stored(rec, date), "");
  EXPECT_EQ(rc.state.cursorRow, 21);
}

TEST_F(FieldEditTest, F2InABadDatePostponesTheCheckAndEditingResumes) {
  ModifyRecord({{num, "1"}});
  CursorAt(20, 10);
  console.Type("13/45/90");
  console.Keys({key::F2, key::Esc});  // the Modify menu, left with Esc
  Drive();
  EXPECT_TRUE(rc.state.continueEditing);
  // The bad date is already in the store although its check is still to come.
  EXPECT_EQ(Stored(rec, date), "13/45/90");
  Keys({key::Tab});  // the editor resumes and checks again
  EXPECT_EQ(Message(), "The date in this field should look like 12/25/88 or 12/25/1988.");
  EXPECT_EQ(rc.state.cursorRow, 20);
}

TEST_F(FieldEditTest, ScreensAndFieldsThatTakeNoTyping) {
  rec = Record({{num, "1"}});
  Open();
  CursorAt(1, 10);
  Type("a");
  EXPECT_EQ(Message(), "To type in this record, first select Modify.");
  EXPECT_EQ(Stored(rec, name), "");

  StartModify(rc, es);
  CursorAt(21, 30);  // a calculation field
  // Counted from here, so that the refusal on Browse above is not included.
  const int beeps = console.beeps;
  Type("5");
  EXPECT_EQ(Message(), "Position the cursor within a modifiable field before typing.");
  EXPECT_EQ(console.beeps - beeps, 1);
  EXPECT_EQ(Stored(rec, calc), "");
}

TEST_F(FieldEditTest, AValueThatDoesNotFitItsItemIsRefused) {
  ModifyRecord({{num, "1"}});
  // Put in directly as one plain entry where this item keeps separate lines. Its 34 characters are
  // more than the 30 that three lines of ten can hold.
  s().StorePut(1, RecordPath(rec) + notes, "a plain value on a multi-line item");
  CursorAt(4, 10);
  Type("x");
  EXPECT_EQ(Message(),
            "To modify this field, first select Layout, then make the field larger.");
  EXPECT_EQ(Stored(rec, notes), "a plain value on a multi-line item");
}

TEST_F(FieldEditTest, PasteTypesTheClipboardIntoTheField) {
  ModifyRecord({{num, "1"}});
  // This is the group that CopyField fills, here given a single entry by hand.
  s().StorePut(1, KeyByte(18) + KeyByte(5) + KeyByte(5), "pasted");
  CursorAt(1, 10);
  Keys({key::PasteField, key::Tab});
  EXPECT_EQ(Stored(rec, name), "pasted");
}

TEST_F(FieldEditTest, ModifyKeepsTheOldValueOnceAndFinishingUpdatesTheIndex) {
  ModifyRecord({{name, "red blue"}});
  CursorAt(1, 10);
  console.Keys({key::CtrlDel});
  console.Type("blue green");
  Keys({key::Tab});
  // The old value is in (2)(7) until the record is finished.
  std::string old;
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(7) + name, old));
  EXPECT_EQ(old, "red blue");
  CursorAt(1, 10);
  console.Type("x");
  Keys({key::Tab});
  // The second edit started from "blue green"; the kept value must still be the one from before
  // the first edit.
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(7) + name, old));
  EXPECT_EQ(old, "red blue");
  LeaveModify(rc, es);
  EXPECT_FALSE(s().StoreHas(1, KeyByte(2) + KeyByte(7)));
  EXPECT_EQ(Stored(rec, name), "xlue green");
  // The whole index is compared, so a term left over from "red blue" or from the passing "blue
  // green" would fail here.
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{rec, "xlue green"}}));
}

TEST_F(FieldEditTest, CharactersInsideALineCostNoStoreAccess) {
  ModifyRecord({{name, "abcdefgh"}});
  auto operations = [&](const std::string& typed) {
    CursorAt(1, 12);
    const int before = w_.events.busyOn;
    console.Type(typed);
    Keys({key::Tab});
    return w_.events.busyOn - before;
  };
  operations("q");  // the first change also keeps the old value
  // One typed character and five must cost the same: what entering and leaving the field costs is
  // in both counts, so any difference would come from the characters themselves.
  EXPECT_EQ(operations("x"), operations("xyzzy"));
}

TEST_F(FieldEditTest, RefusedValueIsInvertedAndTheMenuOffersOverride) {
  FakeValidation validation;
  validation.checkField = [&](const FieldKey& f) {
    // Reads the value back from the store, so the test also relies on the editor storing it before
    // it asks for the check.
    return f == num && Stored(rec, num) == "13" ? RuleBroken::Range : RuleBroken::None;
  };
  rc.plugs.validation = &validation;
  ModifyRecord({{num, "1"}});
  CursorAt(21, 10);
  console.Keys({key::CtrlDel});
  console.Type("13");
  std::string menuLine;
  uint8_t attribute = 0;
  console.onRead = [&](const Screen& sc) {
    // Home is still waiting at this point, so the menu line and the colour are those that the
    // refused Tab left.
    if (console.keysLeft() == 1) {
      menuLine = Prompt();
      attribute = sc.At(22, 9).attr;
    }
  };
  Keys({key::Tab, key::Home});
  EXPECT_TRUE(rc.state.invalidValue);
  EXPECT_EQ(rc.state.cursorRow, 21);  // held in the field
  EXPECT_NE(menuLine.find("Override"), std::string::npos);
  EXPECT_EQ(attribute, InvertedAttribute(kFieldAttribute, true));
}

TEST_F(FieldEditTest, CtrlDelCutsTheLineAndDelJoinsTheNextParagraph) {
  ModifyLines(wide, {"one two|", "three"});
  CursorAt(8, 13);  // the blank after "one"
  Keys({key::CtrlDel, key::Del, key::Tab});
  // Cut to "one", the mark went with it: "three" flows up; Del then takes its "t".
  EXPECT_EQ(Stored(rec, wide), "1:onehree;");
}

}  // namespace
}  // namespace cv::test
