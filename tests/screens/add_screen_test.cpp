// The Add screen: new records counted and stored before anything is typed, kept or dropped
// by Esc, finished by F10 with their indexes, presets copied in, and the refusals.
#include "screens/add_screen.h"

#include <gtest/gtest.h>

#include "screens/entry_fixture.h"
#include "screens/fake_plugs.h"
#include "screens/record_steps.h"

namespace cv::test {
namespace {

// Two text fields on a layout, Name on row 1 and City on row 2. The constructor runs before each
// test body, so the layout is in place when Open is called.
class AddTest : public EntryTest {
 protected:
  AddTest() {
    name = Field("Name", FieldType::Text);
    city = Field("City", FieldType::Text);
    Put(FieldItem(1, 10, 20, FieldType::Text, name));
    Put(FieldItem(2, 10, 20, FieldType::Text, city));
  }
  // Layout row 1, column 10 is screen row 2, column 9, so this reads the Name field as drawn,
  // padded to its width of 20.
  std::string Shown() { return Cells(2, 9, 20); }

  FieldKey name, city;
};

TEST_F(AddTest, EscWithoutTypingDropsTheNewRecordAndShowsThePreviousOne) {
  // Ann is there so that the final check can tell the previous record, Bob, from the first one.
  const RecordKey ann = Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Open();
  StartAdd(rc, es);
  ASSERT_EQ(rc.state.screenMode, ScreenMode::Add);
  const RecordKey added = rc.state.currentRecordKey;
  EXPECT_TRUE(RecordExists(added));  // stored and counted before anything is typed
  EXPECT_EQ(StoredCount(), 3u);
  EXPECT_EQ(Cells(0, 55, 9), "3 Records");
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_FALSE(RecordExists(added));
  // The stored counter and the records themselves are checked apart, since dropping the record has
  // to undo both.
  EXPECT_EQ(StoredCount(), 2u);
  EXPECT_EQ(RecordsInFile(), 2);
  EXPECT_EQ(Shown().substr(0, 3), "Bob");
  (void)ann;
}

// Typing is what makes the difference to the test above: Esc now keeps the record and must also
// write its index entries.
TEST_F(AddTest, EscAfterTypingKeepsTheRecordIndexed) {
  Open();
  StartAdd(rc, es);
  const RecordKey added = rc.state.currentRecordKey;
  console.Type("Zoe Smith");
  Keys({key::Tab, key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(Stored(added, name), "Zoe Smith");
  EXPECT_EQ(StoredCount(), 1u);
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{added, "Zoe Smith"}}));
  EXPECT_EQ(Shown(), "Zoe Smith           ");
  EXPECT_EQ(Cells(0, 57, 8), "1 Record");
}

TEST_F(AddTest, F10AddsTheRecordAndTheNextOneFollows) {
  Record({{name, "Ann"}});
  Open();
  rc.screens->MenuAdd(rc);  // the main menu's Add
  // Read before any key is handled: the new record already exists when MenuAdd returns. After F10
  // the current key belongs to the next record.
  const RecordKey first = rc.state.currentRecordKey;
  std::string message;
  // Runs at each read and overwrites the last value, so what remains is the message on screen when
  // the final Esc was read, after F10.
  console.onRead = [&](const Screen&) { message = Message(); };
  console.Type("Bob");
  console.Keys({key::Tab});
  console.Type("Paris");
  console.Keys({key::F10, key::Esc});
  Drive();
  EXPECT_EQ(message, "Record added.");
  EXPECT_EQ(Stored(first, name), "Bob");
  EXPECT_EQ(Stored(first, city), "Paris");
  EXPECT_EQ(rc.state.dittoSource, first);
  EXPECT_EQ(IndexOf(city), ExpectedIndex(FieldType::Text, {{first, "Paris"}}));
  EXPECT_EQ(StoredCount(), 2u);  // the next new record was dropped by Esc
  EXPECT_EQ(RecordsInFile(), 2);
}

TEST_F(AddTest, PgDnAddsLikeF10) {
  Open();
  StartAdd(rc, es);
  const RecordKey first = rc.state.currentRecordKey;
  console.Type("Eve");
  Keys({key::PgDn});
  EXPECT_NE(rc.state.currentRecordKey, first);
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{first, "Eve"}}));
}

// What counts is whether the record holds a value, not whether anything was typed.
TEST_F(AddTest, EmptyRecordIsRefusedUnlessPresetsFillIt) {
  Open();
  StartAdd(rc, es);
  Keys({key::F10});
  EXPECT_EQ(Message(), "Empty records cannot be added.  To stop adding records, press Esc.");
  Keys({key::Esc});
  EXPECT_EQ(RecordsInFile(), 0);
  EXPECT_EQ(StoredCount(), 0u);

  // Stores a preset for City under a key that ends with the field's own key. The next StartAdd
  // copies it into the new record and shows it on layout row 2, which is screen row 3.
  s().StorePut(1, KeyByte(17) + KeyByte(254) + city, "Oslo");
  StartAdd(rc, es);
  const RecordKey added = rc.state.currentRecordKey;
  EXPECT_EQ(Stored(added, city), "Oslo");
  EXPECT_EQ(Cells(3, 9, 4), "Oslo");
  Keys({key::F10});
  EXPECT_EQ(IndexOf(city), ExpectedIndex(FieldType::Text, {{added, "Oslo"}}));
}

TEST_F(AddTest, MustEnterRulesHoldTheRecordOnTheScreen) {
  int refusals = 1;
  FakeValidation validation;
  // Refuses once, then accepts: the first call compares 1 <= 0 and lowers the counter to 0, and
  // the second finds 0 <= 0.
  validation.checkMustEnter = [&](const RecordKey&) { return refusals-- <= 0; };
  rc.plugs.validation = &validation;
  Open();
  StartAdd(rc, es);
  console.Type("Kim");
  Keys({key::F10});
  EXPECT_TRUE(rc.state.invalidValue);
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Add);
  Keys({key::F10});
  EXPECT_EQ(StoredCount(), 2u);  // added, and the next one counted
}

TEST_F(AddTest, RefusedWhereThereIsNothingToAddTo) {
  FakeValidation validation;
  validation.mustEnterOnLayout = [] { return false; };
  rc.plugs.validation = &validation;
  Open();
  StartAdd(rc, es);
  EXPECT_EQ(Message(),
            "To add or modify, every field defined as \"Must Enter\" must be on the layout.");
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  // The refusal has to come before the new record is stored and counted.
  EXPECT_EQ(StoredCount(), 0u);
}

TEST_F(AddTest, AddStepKeysSayHowToFinish) {
  Open();
  StartAdd(rc, es);
  Keys({key::PgUp});
  EXPECT_EQ(Message(), "To finish adding records and return to browsing, press Esc.");
}

TEST_F(AddTest, AnAddCutShortIsIndexedWhenTheFileIsOpenedAgain) {
  Open();
  StartAdd(rc, es);
  const RecordKey added = rc.state.currentRecordKey;
  console.Type("Uma");
  Keys({key::Tab});
  EXPECT_TRUE(IndexOf(name).empty());  // not finished yet
  // A second context on the same store stands in for opening the file again while the first add
  // was never finished.
  RecordContext again(dialog, s(), 1);
  RecordScreenSet screensAgain(again);
  OpenRecordSets(again);
  // Opening the record sets must find the unfinished record and index the value that Tab had
  // already stored.
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{added, "Uma"}}));
  EXPECT_FALSE(s().StoreHas(1, KeyByte(2) + KeyByte(3)));
}

TEST_F(AddTest, NumberingGoesOnFromTheCounter) {
  const RecordKey a = Record({{name, "Ann"}});
  Open();
  StartAdd(rc, es);
  EXPECT_GT(rc.state.currentRecordKey, a);
  // One record exists, so the next number is 2.
  EXPECT_EQ(rc.state.currentRecordKey, KeyByte(2));
}

}  // namespace
}  // namespace cv::test
