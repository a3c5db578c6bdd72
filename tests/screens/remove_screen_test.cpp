// Remove: one record, all records (the identifier counter reset), all found records, with
// the confirmations and messages of each case.
#include "screens/remove_screen.h"

#include <gtest/gtest.h>

#include "screens/add_screen.h"
#include "screens/entry_fixture.h"

namespace cv::test {
namespace {

// Runs the main menu's Remove with scripted keys and checks the questions asked, then the records,
// the stored count, the index and the set being browsed. The prompt is noted at each key read, so
// prompts[i] is what stood on the screen when key i was wanted. One record takes a menu choice and
// one question; all records or the found records take Right, Enter and two questions. A found set
// has to be stored before Open(), which decides what is browsed.
class RemoveTest : public EntryTest {
 protected:
  RemoveTest() {
    name = Field("Name", FieldType::Text);
    Put(FieldItem(1, 10, 20, FieldType::Text, name));
  }
  std::string Shown() { return Cells(2, 9, 3); }
  // The records of the found set (7).
  void Found(const std::vector<RecordKey>& records) {
    s().StorePutEmpty(1, KeyByte(7) + '\0');
    for (const RecordKey& r : records) s().StorePutEmpty(1, KeyByte(7) + r);
  }
  // The main menu's Remove with the keys that answer its menu and questions; returns
  // the prompt shown at each key.
  std::vector<std::string> Remove(std::initializer_list<KeyCode> keys) {
    std::vector<std::string> prompts;
    // Notes the prompt before the key is delivered. The lambda refers to the local vector, so it
    // must be taken off the console before this method returns.
    console.onRead = [&](const Screen&) { prompts.push_back(Prompt()); };
    console.Keys(keys);
    // A menu that wants more keys than the script holds ends with ScriptEnded. That is a normal
    // end here, and the prompts noted so far are still returned.
    try {
      rc.screens->MenuRemove(rc);
    } catch (const ScriptEnded&) {
    }
    console.onRead = nullptr;
    return prompts;
  }
  FieldKey name;
};

TEST_F(RemoveTest, OneRecordAfterItsConfirmation) {
  const RecordKey a = Record({{name, "Ann"}});
  const RecordKey b = Record({{name, "Bob"}});
  Open();
  // Enter chooses "One record", Enter answers the question.
  const auto prompts = Remove({key::Enter, key::Enter});
  // Stops the test before prompts[1] is read if fewer prompts were noted. prompts[0] belongs to
  // the menu itself.
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts[1],
            "To remove this record, press \x11\xC4\xC4\xD9.  To cancel, press Esc.");
  EXPECT_EQ(Message(), "Record removed.");
  EXPECT_FALSE(RecordExists(a));
  EXPECT_EQ(StoredCount(), 1u);
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{b, "Bob"}}));
  // The record after the removed one becomes the current one and is painted.
  EXPECT_EQ(rc.state.currentRecordKey, b);
  EXPECT_EQ(Shown(), "Bob");
}

TEST_F(RemoveTest, EscAtTheQuestionRemovesNothing) {
  const RecordKey a = Record({{name, "Ann"}});
  Open();
  Remove({key::Enter, key::Esc});
  EXPECT_TRUE(RecordExists(a));
  EXPECT_EQ(StoredCount(), 1u);
}

TEST_F(RemoveTest, AllRecordsResetsTheNumbering) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Open();
  const auto prompts = Remove({key::Right, key::Enter, key::Enter, key::Enter});
  ASSERT_GE(prompts.size(), 4u);
  EXPECT_EQ(
      prompts[2],
      "To remove ALL RECORDS IN THIS FILE, press \x11\xC4\xC4\xD9.  To cancel, press Esc.");
  EXPECT_EQ(
      prompts[3],
      "To confirm the removal of ALL RECORDS, press \x11\xC4\xC4\xD9.  To cancel, press Esc.");
  EXPECT_EQ(RecordsInFile(), 0);
  EXPECT_EQ(StoredCount(), 0u);
  EXPECT_TRUE(s().StoreHas(1, FieldIndexPath(name)));  // the index group is there, empty
  EXPECT_TRUE(IndexOf(name).empty());
  // With the counter (0) gone, numbering starts afresh, which is why the record begun by StartAdd
  // below gets identifier 1 again.
  EXPECT_FALSE(s().StoreHas(1, KeyByte(0)));
  EXPECT_EQ(Message(), "There are no records.  To add records, select Add.");
  StartAdd(rc, es);
  EXPECT_EQ(rc.state.currentRecordKey, KeyByte(1));
}

TEST_F(RemoveTest, SecondQuestionOfAllRecordsCancels) {
  Record({{name, "Ann"}});
  Open();
  // The first question is accepted and Esc answers the second, so nothing may be removed before
  // both are confirmed.
  Remove({key::Right, key::Enter, key::Enter, key::Esc});
  EXPECT_EQ(RecordsInFile(), 1);
}

TEST_F(RemoveTest, FoundRecordsAskWithTheirCount) {
  const std::string second =
      "To confirm removal of 12 records, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";
  EXPECT_EQ(ConfirmRemoveFoundQuestion(12), second);
  // Twelve found of thirteen records.
  std::vector<RecordKey> found;
  // The one record outside the found set. It must outlive the removal, keep its index terms and
  // become the current record once all records are browsed again.
  const RecordKey keep = Record({{name, "Keep"}});
  for (int i = 0; i < 12; ++i) found.push_back(Record({{name, "Gone" + std::to_string(i)}}));
  Found(found);
  Open();
  ASSERT_EQ(rc.state.browseSet, slots::FoundSet);
  const auto prompts = Remove({key::Right, key::Enter, key::Enter, key::Enter});
  ASSERT_GE(prompts.size(), 4u);
  EXPECT_EQ(prompts[2],
            "To remove the found records, press \x11\xC4\xC4\xD9. To cancel, press Esc.");
  EXPECT_EQ(prompts[3], second);
  EXPECT_EQ(RecordsInFile(), 1);
  EXPECT_EQ(StoredCount(), 1u);
  EXPECT_EQ(rc.state.browseSet, slots::RecordsCursor);
  EXPECT_EQ(rc.state.currentRecordKey, keep);
  EXPECT_EQ(IndexOf(name), ExpectedIndex(FieldType::Text, {{keep, "Keep"}}));
}

TEST_F(RemoveTest, OneFoundRecordAsksAboutThisRecord) {
  Record({{name, "Keep"}});
  const RecordKey gone = Record({{name, "Gone"}});
  Found({gone});
  Open();
  // With a single found record the second question says "this record" instead of giving a count.
  // Esc there keeps the record.
  const auto prompts = Remove({key::Right, key::Enter, key::Enter, key::Esc});
  ASSERT_GE(prompts.size(), 4u);
  EXPECT_EQ(
      prompts[3],
      "To confirm the removal of this record, press \x11\xC4\xC4\xD9.  To cancel, press Esc.");
  EXPECT_TRUE(RecordExists(gone));
}

TEST_F(RemoveTest, RemovingTheOnlyFoundRecordBrowsesAllRecords) {
  const RecordKey keep = Record({{name, "Keep"}});
  const RecordKey gone = Record({{name, "Gone"}});
  Found({gone});
  Open();
  // Uses the "One record" choice while a found set is browsed. The set is empty afterwards, so the
  // screen falls back to all records and says so.
  Remove({key::Enter, key::Enter});
  EXPECT_EQ(Message(), "Record removed.  Now browsing all records in the file.");
  EXPECT_EQ(rc.state.browseSet, slots::RecordsCursor);
  EXPECT_FALSE(RecordExists(gone));
  // The record's entry in the found set has to go along with the record.
  EXPECT_FALSE(s().StoreHas(1, KeyByte(7) + gone));
  EXPECT_EQ(rc.state.currentRecordKey, keep);
  EXPECT_EQ(Cells(0, 57, 8), "1 Record");
}

TEST_F(RemoveTest, NothingToRemove) {
  Open();
  // No keys are given: the message has to appear without an answer from the user.
  Remove({});
  EXPECT_EQ(Message(), "There are no records.  To add records, select Add.");
}

}  // namespace
}  // namespace cv::test
