// BrowseFile and the record key loop: closing the file, the recovery point, the first
// messages, keys the Browse screen refuses, the main menu, copying a field.
#include "screens/browse_screen.h"

#include <gtest/gtest.h>

#include "screens/fake_plugs.h"
#include "screens/record_keys.h"
#include "screens/record_paint.h"
#include "screens/record_screen_fixture.h"
#include "ui/error_reports.h"

namespace cv::test {
namespace {

class BrowseTest : public RecordScreenTest {
 protected:
  BrowseTest() {
    name = Field("Name", FieldType::Text);
    Put(FieldItem(1, 1, 10, FieldType::Text, name));
  }
  // Runs BrowseFile until the queued keys are used up; false when it ended by itself.
  bool RunUntilKeysEnd() {
    try {
      BrowseFile(rc);
    } catch (const ScriptEnded&) {
      return true;
    }
    return false;
  }
  bool Has(int group) { return s().StoreHas(1, KeyByte(static_cast<uint8_t>(group))); }
  FieldKey name;
};

TEST_F(BrowseTest, EscThenEnterClosesAfterDroppingUnusedSets) {
  Record({{name, "Ann"}});
  std::string prompt;
  console.onRead = [&](const Screen&) { prompt = Prompt(); };
  console.Keys({key::Esc, key::Enter});
  EXPECT_FALSE(RunUntilKeysEnd());
  EXPECT_EQ(prompt, "To close this file, press \x11\xC4\xC4\xD9.  To continue, press Esc.");
  EXPECT_FALSE(Has(7));  // all records were browsed
  EXPECT_FALSE(Has(8));  // not sorted
}

TEST_F(BrowseTest, EscAtTheCloseQuestionGoesOnWhereTheCursorWas) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  console.Keys({key::Right, key::Right, key::Esc, key::Esc, key::PgDn});
  bool foundSet = false, sortedMark = false;
  console.onRead = [&](const Screen&) {
    foundSet = Has(7);
    sortedMark = Has(8);
  };
  EXPECT_TRUE(RunUntilKeysEnd());
  EXPECT_EQ(Cells(2, 0, 10), "Bob       ");
  EXPECT_EQ(rc.state.cursorCol, 3);
  EXPECT_EQ(screen.cursorCol(), 2);
  EXPECT_EQ(screen.cursorRow(), 2);
  // The sorted mark the Esc dropped is there again for the rest of the session; the found
  // set is not, as all records are browsed. The end of the keys drops them as closing the
  // file does.
  EXPECT_FALSE(foundSet);
  EXPECT_TRUE(sortedMark);
  EXPECT_FALSE(Has(7));
  EXPECT_FALSE(Has(8));
  EXPECT_EQ(Cells(24, 0, 7), " _ Find");
}

TEST_F(BrowseTest, SortedFoundSetIsKeptWhenTheFileIsClosed) {
  const RecordKey ann = Record({{name, "Ann"}});
  s().StorePutEmpty(1, KeyByte(7) + ann);
  s().StorePutEmpty(1, KeyByte(8) + KeyByte(1) + '\0');  // a sort's root node
  std::string message;
  console.onRead = [&](const Screen&) {
    if (message.empty()) message = Message();
  };
  console.Keys({key::Esc, key::F10});
  EXPECT_FALSE(RunUntilKeysEnd());
  EXPECT_EQ(message, "Now browsing the found record.");
  EXPECT_TRUE(Has(7));
  EXPECT_TRUE(Has(8));
}

TEST_F(BrowseTest, EscapeInsideACommandComesBackToAllRecords) {
  const RecordKey ann = Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  s().StorePutEmpty(1, KeyByte(7) + ann);
  s().StorePutEmpty(1, KeyByte(7) + KeyByte(9));
  int calls = 0;
  FakeScreens screens;
  rc.screens = &screens;
  screens.menuFind = [&](RecordContext& r) {
    ++calls;
    r.state.screenMode = ScreenMode::Find;
    Escape();
  };
  console.Keys({key::F2, key::Enter});
  EXPECT_TRUE(RunUntilKeysEnd());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Message(), "Operation cancelled.");
  EXPECT_EQ(rc.state.browseSet, slots::RecordsCursor);
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_FALSE(rc.state.sortedFlag);
  EXPECT_EQ(Cells(0, 49, 15), "      2 Records");
  EXPECT_EQ(Cells(2, 0, 10), "Ann       ");
}

TEST_F(BrowseTest, BrowseRefusesTypingAndBeepsAtUnusedKeys) {
  Record({{name, "Ann"}});
  std::vector<std::string> messages;
  console.onRead = [&](const Screen&) { messages.push_back(Message()); };
  console.Keys({'x', key::F10, key::Ctrl('q'), key::BkSpc});
  EXPECT_TRUE(RunUntilKeysEnd());
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], "To type in this record, first select Modify.");
  EXPECT_EQ(messages[2], "");
  EXPECT_EQ(Message(), "To type in this record, first select Modify.");
  EXPECT_EQ(console.beeps, 2);  // Ctrl-Q and the BkSpc given back by the refusal
  EXPECT_EQ(Cells(2, 0, 10), "Ann       ");
}

TEST_F(BrowseTest, TypedCharactersAndTheirEditorKeyGoToTheFieldEditor) {
  Record({{name, "Ann"}});
  std::vector<KeyCode> seen;
  FakeScreens screens;
  rc.screens = &screens;
  screens.editField = [&](RecordContext& r) {
    seen.push_back(r.state.lastKey);
    EXPECT_TRUE(r.state.recordChanged);
    r.state.lastKey = r.state.lastKey == 'b' ? key::Tab : key::UsedUp;
  };
  console.Keys({'a', key::Del, 'b', key::PasteField, key::Up});
  EXPECT_TRUE(RunUntilKeysEnd());
  EXPECT_EQ(seen, (std::vector<KeyCode>{'a', key::Del, 'b', key::PasteField}));
  EXPECT_EQ(console.beeps, 0);
}

TEST_F(BrowseTest, MainMenuItemsNotBuiltSaySoUntilTheNextKey) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  // Sort and Output are not built, and without the link unit Zoom finds no lookup file:
  // each says so and leaves the record where it was.
  for (char item : {'S', 'O', 'Z'}) console.Keys({key::F2, key::Char(item), key::Enter});
  console.Keys({key::PgDn});
  std::vector<std::string> messages;
  console.onRead = [&](const Screen&) { messages.push_back(Message()); };
  EXPECT_TRUE(RunUntilKeysEnd());
  const std::string none(kNotAvailableText);
  const std::string noLinks = "There are no lookup files defined.";
  // The reads: F2, letter, Enter of each item, then PgDn; the message shows until a key.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"", "", "", none, "", "", none, "", "", noLinks}));
  EXPECT_EQ(console.beeps, 0);
  EXPECT_EQ(Cells(2, 0, 10), "Bob       ");
}

TEST_F(BrowseTest, MainMenuVersionShowsItsLineUntilEnter) {
  Record({{name, "Ann"}});
  console.Keys({key::F2, 'V', key::Enter, key::Enter});
  std::string prompt;
  console.onRead = [&](const Screen&) {
    if (console.reads == 4) prompt = Prompt();
  };
  EXPECT_TRUE(RunUntilKeysEnd());
  EXPECT_EQ(prompt, std::string(kVersionText));
  EXPECT_EQ(Cells(24, 0, 7), " _ Find");
}

TEST_F(RecordScreenTest, FileWithoutFieldsSaysSo) {
  console.Keys({key::Esc, key::Enter});
  std::string message;
  console.onRead = [&](const Screen&) {
    if (message.empty()) message = Message();
  };
  BrowseFile(rc);
  EXPECT_EQ(message,
            "There are no fields defined for this file, press Esc, then select another.");
  EXPECT_EQ(rc.state.noRecordsMessage, message);
  EXPECT_EQ(dialog.helpTopic, help::NoFields);
}

TEST_F(BrowseTest, EmptyLayoutSaysSo) {
  PutLayoutChoice(s(), 1, 1, CreateLayout(s(), 1));
  std::string message;
  console.onRead = [&](const Screen&) {
    if (message.empty()) message = Message();
  };
  console.Keys({key::Esc, key::Enter});
  BrowseFile(rc);
  EXPECT_EQ(message,
            "The layout is empty.  To include fields and text, press F2, then select Layout.");
}

TEST_F(BrowseTest, CopyPutsTheFieldUnderTheCursorOnTheClipboard) {
  const FieldKey notes = Field("Notes", FieldType::Text);
  Put(FieldItem(3, 1, 8, FieldType::Text, notes, 2));
  Text(6, 1, "Label");
  const RecordKey r = Record({{name, "Ann"}});
  Lines(r, notes, {"one ", "two"});
  const std::string clip = KeyByte(18) + KeyByte(5);
  std::vector<std::vector<std::string>> copies;
  std::vector<std::string> messages;
  auto clipboard = [&] {
    std::vector<std::string> out;
    const int slot = s().OpenSubtree(1, clip);
    std::string k, v;
    while (s().StoreNext(slot, k, v)) out.push_back(v);
    s().CloseSlot(slot);
    return out;
  };
  console.onRead = [&](const Screen&) {
    if (console.reads > 1) {
      copies.push_back(clipboard());
      messages.push_back(Message());
    }
  };
  console.Keys({key::CopyField, key::Down, key::Down, key::CopyField, key::Down, key::Down,
                key::Down, key::CopyField});
  EXPECT_TRUE(RunUntilKeysEnd());
  ASSERT_EQ(copies.size(), 7u);
  EXPECT_EQ(copies[0], std::vector<std::string>{"Ann"});
  EXPECT_EQ(messages[0], "Field copied.");
  EXPECT_EQ(copies[3], (std::vector<std::string>{"one ", "two"}));
  EXPECT_EQ(clipboard(), std::vector<std::string>{"Label"});
}

}  // namespace
}  // namespace cv::test

namespace cv::test {
namespace {

TEST_F(BrowseTest, ReadRecordKeyFeedsPendingTextThenClearsMessageAndInvalidFlag) {
  Record({{name, "Ann"}});
  Open();
  console.Keys({'z', key::F2, key::Tab});
  rc.state.pendingText = "ab";
  EXPECT_EQ(ReadRecordKey(rc), 'a');
  EXPECT_EQ(rc.state.pendingLengthBefore, 2u);
  // The last character of the pending text comes as Right.
  EXPECT_EQ(ReadRecordKey(rc), key::Right);
  EXPECT_EQ(rc.state.pendingLengthBefore, 1u);
  EXPECT_EQ(console.reads, 0);

  // A message lasts until the next key; it also stops the pending text.
  rc.state.pendingText = "cd";
  RecordMessage(rc, "Field copied.");
  EXPECT_EQ(rc.state.pendingText, "");
  rc.state.screenMode = ScreenMode::Modify;
  rc.state.invalidValue = true;
  ShowScreenMenu(rc);
  EXPECT_EQ(ReadRecordKey(rc), 'z');
  EXPECT_EQ(rc.state.lastKey, 'z');
  EXPECT_EQ(rc.state.pendingLengthBefore, 0u);
  EXPECT_EQ(Message(), "");
  // The invalid flag (and "Override") goes with any key but F2.
  EXPECT_FALSE(rc.state.invalidValue);
  EXPECT_EQ(Prompt().find("Override"), std::string::npos);
  rc.state.invalidValue = true;
  ShowScreenMenu(rc);
  EXPECT_EQ(ReadRecordKey(rc), key::F2);
  EXPECT_TRUE(rc.state.invalidValue);
  EXPECT_NE(Prompt().find("Override"), std::string::npos);
}

TEST_F(BrowseTest, RecordCountIsKeptAsFiveBytes) {
  rc.state.recordCount = 300;
  SaveRecordCount(rc);
  std::string v;
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(4), v));
  EXPECT_EQ(Hex(v), "00 2C 01 00 00");
  uint32_t n = 0;
  EXPECT_TRUE(DecodeRecordCount(v, n));
  EXPECT_EQ(n, 300u);
  EXPECT_FALSE(DecodeRecordCount("\x00\x01", n));
}

TEST_F(BrowseTest, DamagedSettingsAreReportedAtOpen) {
  Record({{name, "Ann"}});
  w_.events.continueOnError = true;
  // No browsing layout named: reported, then the first layout is taken and named.
  s().StoreDelete(1, KeyByte(2) + KeyByte(1));
  Open();
  EXPECT_EQ(w_.events.errorsInFile, 1);
  EXPECT_EQ(StoredLayoutChoice(s(), 1, 1), 1);
  EXPECT_EQ(Cells(2, 0, 3), "Ann");
  // A count that is not five bytes: reported and counted again.
  s().StorePut(1, KeyByte(2) + KeyByte(4), "x");
  Open();
  EXPECT_EQ(w_.events.errorsInFile, 2);
  EXPECT_EQ(rc.state.recordCount, 1u);
  // No records group: reported, and the file cannot be browsed.
  s().StoreDelete(1, KeyByte(5));
  EXPECT_THROW(OpenRecordSets(rc), EscapeSignal);
  EXPECT_EQ(w_.events.errorsInFile, 3);
}

TEST_F(BrowseTest, AMissingCountIsWrittenAsZeroAtOpen) {
  s().StoreDelete(1, KeyByte(2) + KeyByte(4));
  Open();
  EXPECT_EQ(rc.state.recordCount, 0u);
  std::string v;
  ASSERT_TRUE(s().StoreGet(1, KeyByte(2) + KeyByte(4), v));
  EXPECT_EQ(Hex(v), "00 00 00 00 00");
}

}  // namespace
}  // namespace cv::test
