/*
 * Checks the texts of disk and file errors and the dialogues that report them, by scripting keys
 * into a fake console and looking at the screen, the beeps and the flags afterwards. The text
 * tests call the message functions directly. The dialogue tests must script their keys before the
 * call, and they capture the bottom rows while a key is being read, because the reports put those
 * rows back before they end. Abandoning a command shows up as an EscapeSignal, which
 * RunWithRecoveryPoint catches at the innermost point.
 */
#include "ui/error_reports.h"

#include <gtest/gtest.h>

#include <regex>

#include "ui/dialog_fixture.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

// The bytes by which the expected texts name the Enter key. Each byte takes one screen cell, so
// they count as four characters in the padded messages.
const std::string kEnter = "\x11\xC4\xC4\xD9";

// The fixed width makes the ending that follows start at the same column for each code. "Drive is
// not ready.  Close its door." has 36 characters, so four blanks fill it up.
TEST(CriticalTextsTest, EveryTextIsFortyCharacters) {
  for (int code = -1; code <= 20; ++code)
    EXPECT_EQ(CriticalErrorText(code).size(), 40u) << code;
}

// The second argument selects the ending: true offers Esc as a way to cancel, false offers only
// Enter. Code 13 has a text of forty blanks rather than the general failure. Code 15 names Enter
// within its own forty characters: 31 of text, 4 for the key and 5 blanks.
TEST(CriticalTextsTest, TextsAndEndings) {
  struct Case {
    int code;
    bool fail;
    std::string message;
  };
  const std::vector<Case> cases = {
      {critical::NotReady, true,
       "Drive is not ready.  Close its door.    Press " + kEnter + ".  To cancel, press Esc."},
      {critical::NotReady, false,
       "Drive is not ready.  Close its door.    To continue, press " + kEnter + "."},
      {critical::NotDiskError, false,
       "The printer is not responding.          To continue, press " + kEnter + "."},
      {critical::WriteProtect, true,
       "Remove the write protect tab.           Press " + kEnter + ".  To cancel, press Esc."},
      {13, true, std::string(40, ' ') + "Press " + kEnter + ".  To cancel, press Esc."},
      {15, false,
       "Insert disk in drive and Press " + kEnter + "     To continue, press " + kEnter + "."},
      // Codes without a text of their own show the general failure.
      {40, false, "PC-DOS error: General disk failure.     To continue, press " + kEnter + "."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CriticalErrorMessage(c.code, c.fail), c.message) << c.code;
}

// Codes 0 and 1 have no message, since there is nothing to tell the user. The casts of 11 and 255
// go past the last message and must give an empty text, so the lookup has to check its range.
TEST(FileErrorMessageTest, OneMessagePerCodeFrom2To10) {
  // The numbers are part of the contract: the message table is indexed by them.
  const struct {
    FileError error;
    int number;
    std::string message;
  } cases[] = {
      {FileError::None, 0, ""},
      {FileError::Cancelled, 1, ""},
      {FileError::InvalidName, 2,
       "This is not a valid filename.  Type another or press Esc to exit."},
      {FileError::CreateFailed, 3,
       "This device is full.  Type another filename or press Esc to exit."},
      {FileError::NotFound, 4,
       "This file was not found.  Type another filename or press Esc to exit."},
      {FileError::NotDatabase, 5,
       "This is not a Corvanta file.  Type another filename or press Esc to exit."},
      {FileError::OtherStoreVersion, 6,
       "This file was made by an old version.  Type another, or press Esc to exit."},
      {FileError::OldDatabase, 7,
       "This file was made by an old version.  Use another file, or press Esc to exit."},
      {FileError::PathNotFound, 8,
       "This path was not found.  Type a new path, or press Esc to exit."},
      {FileError::InUse, 9,
       "This file is in use by another program.  Type another or press Esc to exit."},
      {FileError::CannotChange, 10,
       "This file cannot be changed.  Type another filename or press Esc to exit."},
      {static_cast<FileError>(11), 11, ""},
      {static_cast<FileError>(255), 255, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.error), c.number);
    EXPECT_EQ(FileErrorMessage(c.error), c.message) << c.number;
  }
}

// Starts each test with known text on the two bottom rows, so that a prompt which fails to restore
// them is noticed.
class CriticalPromptTest : public DialogTest {
 protected:
  // The copy is taken after both old texts are shown, otherwise there would be nothing to compare
  // with. The hook keeps row 23 as it was at the last key read, since the prompt's message may be
  // gone when Retry returns.
  void SetUp() override {
    ShowMessage(dialog, "Old message");
    ShowPrompt(dialog, "Old prompt");
    before = screen;
    console.onRead = [&](const Screen& s) { messageRow = s.RowText(23); };
  }
  // Compares whole cells, so a wrong attribute counts as well as a wrong character. Pass false
  // when row 23 is expected to hold something new; the check then starts at row 24.
  bool BottomRowsAsBefore(bool includingMessage = true) const {
    for (int r = includingMessage ? 23 : 24; r <= 24; ++r) {
      for (int c = 0; c < 80; ++c) {
        if (!(screen.At(r, c) == before.At(r, c))) return false;
      }
    }
    return true;
  }

  CriticalErrorPrompt prompt{dialog};
  CriticalFlags flags;
  Screen before;
  std::string messageRow;
};

TEST_F(CriticalPromptTest, EnterOrGreyPlusRetriesOtherKeysAreIgnored) {
  for (KeyCode retryKey : {key::Enter, key::GreyPlus}) {
    // The console lives through both rounds, so the count has to start again for the second key.
    console.beeps = 0;
    console.Keys({key::Char('x'), key::Down, key::Ctrl('c'), retryKey});
    flags.failCriticalErrors = true;
    EXPECT_TRUE(prompt.Retry(critical::NotReady, flags));
    EXPECT_FALSE(flags.criticalCancelled);
    EXPECT_EQ(console.beeps, 3);  // the three of the prompt, none for ignored keys
    EXPECT_EQ(console.keysLeft(), 0u);
    std::string shown = CriticalErrorMessage(critical::NotReady, true);
    // The message begins at column 3 with a blank on each side, which is why two more cells are
    // compared than the text has.
    EXPECT_EQ(messageRow.substr(3, shown.size() + 2), " " + shown + " ");
    EXPECT_TRUE(BottomRowsAsBefore());
  }
}

// The first Esc sets criticalCancelled, and Retry returns false instead of throwing. While that
// flag is set, a second error gives the same answer with no key read and no beep, so one Esc is
// enough for a command that runs into several errors.
TEST_F(CriticalPromptTest,
       EscWithFailCriticalErrorsCancelsAndTheNextErrorIsCancelledWithoutAsking) {
  flags.failCriticalErrors = true;
  console.Keys({key::Esc});
  EXPECT_FALSE(prompt.Retry(critical::NotReady, flags));
  EXPECT_TRUE(flags.criticalCancelled);
  EXPECT_EQ(Text(23, 3, 15), " (Please wait) ");
  EXPECT_TRUE(BottomRowsAsBefore(false));  // the prompt row is put back

  const int reads = console.reads;
  const int beeps = console.beeps;
  EXPECT_FALSE(prompt.Retry(critical::DataError, flags));
  EXPECT_EQ(console.reads, reads);
  EXPECT_EQ(console.beeps, beeps);
}

// With failCriticalErrors left clear, Esc leaves Retry by an exception, and criticalCancelled
// stays clear. The rows must be restored on this way out too.
TEST_F(CriticalPromptTest, EscWithFailCriticalErrorsClearAbandonsTheCommand) {
  console.Keys({key::Esc});
  EXPECT_THROW(prompt.Retry(critical::WriteFault, flags), EscapeSignal);
  EXPECT_FALSE(flags.criticalCancelled);
  std::string shown = CriticalErrorMessage(critical::WriteFault, false);
  EXPECT_EQ(messageRow.substr(3, shown.size() + 2), " " + shown + " ");
  EXPECT_TRUE(BottomRowsAsBefore());
}

// RunWithRecoveryPoint returns true when its body ran to the end and false when it was escaped
// from. The inner point absorbs the escape, so the outer body goes on and records "inner escaped".
TEST(RecoveryPointTest, EscapeReachesTheInnermostPoint) {
  std::vector<std::string> trail;
  bool outer = RunWithRecoveryPoint([&] {
    bool inner = RunWithRecoveryPoint([&] {
      trail.push_back("inner");
      Escape();
    });
    trail.push_back(inner ? "inner ended" : "inner escaped");
  });
  EXPECT_TRUE(outer);
  EXPECT_EQ(trail, (std::vector<std::string>{"inner", "inner escaped"}));
  EXPECT_FALSE(RunWithRecoveryPoint([] { Escape(); }));
}

using ReportTest = ReportDialogTest;

// The location this test function's own reports show.
std::string LocationHere(std::source_location where = std::source_location::current()) {
  // The default argument is evaluated where LocationHere is called, so it describes the calling
  // test. The report and this call are separate statements of one function and must agree, so the
  // location may depend on the function but not on the statement.
  return FormatCallLocation(CallLocation(where));
}

TEST_F(ReportTest, ErrorInFileEnterContinuesEscEscapes) {
  // With true there is nothing to report: no key is read and neither hook runs.
  ReportErrorInFile(dialog, true);
  EXPECT_EQ(console.reads, 0);
  EXPECT_EQ(hooks, "");

  ShowPrompt(dialog, "Browse prompt");
  Screen before = screen;
  console.Keys({key::Char('q'), key::Enter});
  ReportErrorInFile(dialog, false);
  // Macros are stopped before the store is flushed, and each happens once.
  EXPECT_EQ(hooks, "stop;flush;");
  EXPECT_EQ(console.beeps, 4);  // three for the report, one for the stray key
  const std::string location = LocationHere();
  const std::string text =
      "Error in file (Error code " + location + ").  To continue, press " + kEnter + ".";
  EXPECT_EQ(promptRow.substr(3, text.size() + 2), " " + text + " ");
  EXPECT_TRUE(std::regex_match(location, std::regex("[0-9A-F]{4}:[0-9A-F]{4}")));
  EXPECT_EQ(screen.RowText(24), before.RowText(24));

  console.Keys({key::Esc});
  EXPECT_THROW(ReportErrorInFile(dialog, false), EscapeSignal);
}

// The first scope sets the location, a nested one leaves it alone, and the report made inside
// shows the outer one. When the outermost scope ends the location returns to 0.
TEST_F(ReportTest, TheOutermostCallScopeGivesTheLocation) {
  uint32_t outerLocation = 0;
  {
    CallScope outer(dialog);
    outerLocation = dialog.callLocation;
    {
      CallScope inner(dialog);
      EXPECT_EQ(dialog.callLocation, outerLocation);
      console.Keys({key::Enter});
      ReportErrorInFile(dialog, false);
    }
    EXPECT_EQ(dialog.callLocation, outerLocation);
  }
  EXPECT_EQ(dialog.callLocation, 0u);
  EXPECT_NE(promptRow.find(FormatCallLocation(outerLocation)), std::string::npos);
  // The upper 16 bits come before the colon and the lower 16 after it.
  EXPECT_EQ(FormatCallLocation(0x1A2B3C4D), "1A2B:3C4D");
}

// Each of the four scripted keys is read once and only Esc ends the message. The hooks run a
// single time, however often the message is repeated.
TEST_F(ReportTest, FatalMessageRepeatsOnEnterUntilEsc) {
  const std::string text = "Too many files are open.  Press Esc.";
  console.Keys({key::Enter, key::Char('x'), key::F10, key::Esc});
  EXPECT_THROW(FatalMessage(dialog, text), EscapeSignal);
  EXPECT_EQ(hooks, "stop;flush;");
  EXPECT_EQ(console.beeps, 4);
  EXPECT_EQ(shown, 4);
  EXPECT_EQ(promptRow.substr(3, text.size() + 2), " " + text + " ");
}

TEST_F(ReportTest, FatalMessageShowsHelpForTheTopicSetBefore) {
  int topicSeen = 0;
  dialog.helpTopic = 43;
  // Records the topic at the moment F1 asks for help. It has to be the caller's 43, so
  // FatalMessage must not put a topic of its own in its place.
  dialog.keys.showHelp = [&] { topicSeen = dialog.helpTopic; };
  console.Keys({key::F1, key::Esc});
  EXPECT_THROW(FatalMessage(dialog, kFileDamagedText), EscapeSignal);
  EXPECT_EQ(topicSeen, 43);
}

// Enter and a letter neither end the report nor add a beep to its three. The location 0xBEEF0042
// is shown as BEEF:0042, while kOutOfMemory selects a text without a location.
TEST_F(ReportTest, InternalErrorWaitsForEsc) {
  console.Keys({key::Enter, key::Char('a'), key::Esc});
  EXPECT_THROW(InternalErrorAt(dialog, 1, 0xBEEF0042), EscapeSignal);
  EXPECT_EQ(hooks, "stop;flush;");
  EXPECT_EQ(console.keysLeft(), 0u);
  const std::string text =
      "Internal error (BEEF:0042).             Press Esc.  Call Customer Service.";
  EXPECT_EQ(messageRow.substr(3, text.size() + 2), " " + text + " ");
  EXPECT_EQ(console.beeps, 3);

  console.Keys({key::Esc});
  EXPECT_THROW(InternalError(dialog, kOutOfMemory), EscapeSignal);
  const std::string memory =
      "There is not enough memory in your system to run Corvanta. Press Esc.";
  EXPECT_EQ(messageRow.substr(3, memory.size() + 2), " " + memory + " ");
}

TEST_F(ReportTest, WaitKeyHidesTheCursor) {
  // Makes the cursor visible first, so that finding it hidden shows that WaitKey did it.
  screen.SetCursorShape(CursorNormal);
  console.Keys({key::F3});
  EXPECT_EQ(WaitKey(dialog), key::F3);
  EXPECT_EQ(screen.cursorShape(), CursorHidden);
}

}  // namespace
}  // namespace cv::test
