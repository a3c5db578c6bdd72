/*
 * The reports that the store raises through ScreenStoreEvents are answered with scripted keys,
 * then checked for their text, beeps, help topic and outcome. Keys are queued first, because a
 * report reads its answer before it returns. The fixture records the prompt row, the message row
 * and the help topic while the question is up, so they can be checked after the screen has been
 * restored. Depending on the report, Esc throws EscapeSignal, is refused, or becomes a false
 * result for the store.
 */
#include "ui/store_reports.h"

#include <gtest/gtest.h>

#include "ui/dialog_fixture.h"
#include "ui/error_reports.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

// The events object is built on the dialog of the base fixture, so the scripted console answers
// the reports and the recorded rows belong to them.
class StoreReportsTest : public ReportDialogTest {
 protected:
  // The framed text as ShowPrompt/ShowMessage puts it at column 3.
  static std::string Framed(std::string_view text) { return " " + std::string(text) + " "; }

  ScreenStoreEvents events{dialog};
};

TEST_F(StoreReportsTest, BusyMarkAndKeyWaiting) {
  events.BusyMark(true);
  EXPECT_EQ(screen.At(0, 79).ch, 7);
  events.BusyMark(false);
  EXPECT_EQ(screen.At(0, 79).ch, ' ');
  EXPECT_FALSE(events.KeyWaiting());
  console.Keys({key::Esc});
  EXPECT_TRUE(events.KeyWaiting());
  // Asking whether a key waits must not consume it; the operation that stops for it still has to
  // read it.
  EXPECT_EQ(console.keysLeft(), 1u);
}

TEST_F(StoreReportsTest, ErrorInFileStopsMacrosButLeavesTheFlushToTheStore) {
  console.Keys({key::Enter});
  events.ErrorInFile();
  // The hooks log their calls here. The macro stop is present and a flush is not, since flushing
  // from inside a store error would enter the store again.
  EXPECT_EQ(hooks, "stop;");
  EXPECT_NE(promptRow.find("Error in file (Error code "), std::string::npos);
  // The flush hook is back for the reports of the program itself.
  ASSERT_TRUE(dialog.flushStore);
  console.Keys({key::Esc});
  // Enter let the first report return, while Esc leaves by an exception. The hook must be put back
  // on this path too, or later reports would run without a flush.
  EXPECT_THROW(events.ErrorInFile(), EscapeSignal);
  ASSERT_TRUE(dialog.flushStore);
}

TEST_F(StoreReportsTest, FatalReportsShowTheirTextsAndHelpTopics) {
  struct Case {
    void (ScreenStoreEvents::*report)();
    std::string_view text;
    int topic;
  };
  const std::vector<Case> cases = {
      {&ScreenStoreEvents::FileDamaged, kFileDamagedText, help::FileDamaged},
      {&ScreenStoreEvents::CompressFailed, kCompressFailedText, help::CompressFailed},
      {&ScreenStoreEvents::TooManyFiles, kTooManyFilesText, 0},
      {&ScreenStoreEvents::FileReplaced, kFileReplacedText, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dialog.helpTopic = 0;
    console.beeps = 0;
    // Enter is read but does not end these reports; Esc does, and the empty queue below shows that
    // both were taken. The beeps stay at three, so the Enter adds none.
    console.Keys({key::Enter, key::Esc});
    EXPECT_THROW((events.*c.report)(), EscapeSignal);
    EXPECT_EQ(promptRow.substr(3, c.text.size() + 2), Framed(c.text));
    EXPECT_EQ(topicAtRead, c.topic);
    EXPECT_EQ(console.beeps, 3);
    EXPECT_EQ(console.keysLeft(), 0u);
  }
  EXPECT_EQ(kFileDamagedText,
            "Warning: The file is damaged.        Press F1 for Help, or Esc to cancel.");
  EXPECT_EQ(kCompressFailedText,
            "The file could not be compressed.    Press F1 for Help, or Esc to cancel.");
}

TEST_F(StoreReportsTest, DiskFullAsksUntilEnterAndPutsTheScreenBackAfterCompression) {
  screen.PutText(attr::Frame, 0, 0, "Playing back macro         ");
  ShowMessage(dialog, "Record added.");
  ShowPrompt(dialog, "Some prompt");
  Screen before = screen;

  // Esc cannot cancel here: it brings the question up again, with a new round of beeps. Just Enter
  // lets the store go on.
  console.Keys({key::Esc, key::Char('x'), key::Enter});
  events.DiskFull();
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(console.beeps, 3 + 3 + 1);  // a round of three per question, one for the stray key
  EXPECT_EQ(topicAtRead, help::DiskFull);
  const std::string text =
      "Warning: The disk is full.  Press F1 for Help, or \x11\xC4\xC4\xD9 to compress the "
      "file.";
  EXPECT_EQ(kDiskFullText, text);
  ASSERT_EQ(text.size(), 76u);
  // The framed text is 76 + 2 = 78 columns wide. From the usual column 3 it would run past the
  // edge, so it starts at column 2.
  EXPECT_EQ(promptRow.substr(2), Framed(text));  // shifted left to end at column 79
  EXPECT_EQ(Text(24, 3, 15), " (Please wait) ");
  EXPECT_EQ(hooks, "");  // the store is in the middle of writing: nothing flushes here

  // Changes row 0 after the report. The rows must come back as they were before DiskFull, so the
  // saved copy has to be older than this line.
  screen.PutText(attr::Bright, 0, 0, "something else");
  events.CompressStarted();
  events.CompressFinished();
  for (int r : {0, 23, 24}) EXPECT_EQ(screen.RowText(r), before.RowText(r)) << r;
}

TEST_F(StoreReportsTest, InternalErrorsOfTheEngineAreLocatedByTheirText) {
  console.Keys({key::Esc});
  EXPECT_THROW(events.InternalError("operation on a closed slot"), EscapeSignal);
  // A copy is kept because the next report overwrites messageRow. The same text must give the same
  // location, and another text a different one.
  std::string first = messageRow;
  console.Keys({key::Esc});
  EXPECT_THROW(events.InternalError("operation on a closed slot"), EscapeSignal);
  EXPECT_EQ(messageRow, first);
  EXPECT_NE(first.find("Internal error (" +
                       FormatCallLocation(HashLocation("operation on a closed slot")) + ")."),
            std::string::npos);
  console.Keys({key::Esc});
  EXPECT_THROW(events.InternalError("slot number outside the pool"), EscapeSignal);
  EXPECT_NE(messageRow, first);
}

TEST_F(StoreReportsTest, DiskFullLetsTheOperationCompleteWhenTheProgramIsEnding) {
  // No keys: the console throws ScriptEnded, as at the end of a script or on SIGTERM.
  // Escaping from the middle of a page allocation would leave a half-done change to be
  // committed by the close.
  EXPECT_NO_THROW(events.DiskFull());
  EXPECT_EQ(Text(24, 3, 15), " (Please wait) ");
}

TEST_F(StoreReportsTest, ACommitThatFailsOnAFullDiskSaysSoAndAsksWhetherToTryAgain) {
  EXPECT_EQ(kCommitDiskFullText,
            "Warning: The disk is full.  Your last changes could not be saved.");
  EXPECT_EQ(
      kCommitDiskFullQuestion,
      "Make room on the disk and press \x11\xC4\xC4\xD9 to save them.  To cancel, press Esc.");
  struct Case {
    std::vector<KeyCode>
        keys;  // not an initializer_list: its array would not outlive the table
    bool retry;
    int beeps;
  };
  // Enter and F10 ask for another try. The stray letter adds one beep to the three of the
  // question, and Esc then gives up.
  const std::vector<Case> cases = {
      {{key::Enter}, true, 3},
      {{key::F10}, true, 3},
      {{'x', key::Esc}, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beeps);
    ShowMessage(dialog, "before");
    ShowPrompt(dialog, "the prompt before");
    const Screen before = screen;
    // An arbitrary topic that differs from the report's own, so both the switch and the return to
    // it can be seen.
    dialog.helpTopic = 7;
    console.beeps = 0;
    for (KeyCode k : c.keys) console.Keys({k});
    EXPECT_EQ(events.CommitFailed(true), c.retry);
    EXPECT_NE(messageRow.find(std::string(kCommitDiskFullText)), std::string::npos)
        << messageRow;
    EXPECT_EQ(promptRow.substr(3, kCommitDiskFullQuestion.size() + 2),
              Framed(kCommitDiskFullQuestion));
    EXPECT_EQ(topicAtRead, help::DiskFull);
    EXPECT_EQ(dialog.helpTopic, 7);
    EXPECT_EQ(console.beeps, c.beeps);
    EXPECT_EQ(hooks, "") << "the store is flushing: nothing flushes here";
    for (int r : {23, 24}) EXPECT_EQ(screen.RowText(r), before.RowText(r)) << r;
  }
}

TEST_F(StoreReportsTest, OtherFailedCommitsGoThroughTheCriticalErrorPrompt) {
  for (KeyCode answer : {key::Enter, key::Esc}) {
    console.Keys({answer});
    // The result tells the store whether to try again. An exception here would cut through its
    // commit, so Esc has to come back as false.
    EXPECT_EQ(events.CommitFailed(false), answer == key::Enter);  // Esc does not escape
    EXPECT_NE(messageRow.find(CriticalErrorMessage(critical::WriteFault, true)),
              std::string::npos)
        << messageRow;
    EXPECT_EQ(hooks, "");
  }
}

}  // namespace
}  // namespace cv::test
