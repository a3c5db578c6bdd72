/*
 * Drives the shell's file loop with scripted keys against an in-memory file system and a fake
 * database session, then compares the session's call log, the written screens and the final state.
 * A test first loads the fake's answers and switches, then calls Run, which builds a new console,
 * dialog and shell but keeps the fixture's file system, session, screen and output stream. Since
 * these outlive a run, tests that loop over cases clear the log and the stream before running
 * again. Name completion and the drawing of the start screen are tested without the fixture.
 */
#include "shell/file_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>

#include "platform/headless.h"
#include "platform/memoryfs.h"
#include "support/e2e_screens.h"
#include "ui/error_reports.h"

namespace cv {
namespace {

using test::Cp437;

// A session that answers opens from a list and records what the loop asks of it.
class FakeSession : public DatabaseSession {
 public:
  // One prepared answer to OpenDatabase: its return value and the error code handed back with it.
  struct Open {
    bool ok;
    FileError fileError;
  };
  explicit FakeSession(FileSystem& fs) : fs_(fs) {}

  bool OpenDatabase(const std::string& fullName, FileError& fileError) override {
    // The current directory is logged along with the name, which shows whether the loop changed
    // into the directory of a typed path before opening: "sub/x" gives "open x.db in /start/Sub".
    calls.push_back("open " + fullName + " in " + fs_.CurrentDir());
    // With no answers left an open fails as NotFound, so tests that want just that outcome need
    // not fill the queue.
    const Open o = opens.empty() ? Open{false, FileError::NotFound} : opens.front();
    if (!opens.empty()) opens.pop_front();
    // The escape comes after the call is logged but before fileError is set, so the loop gets
    // neither a result nor an error code from this open.
    if (openEscapes) Escape();
    fileError = o.fileError;
    return o.ok;
  }
  bool HasFileMark() override {
    calls.push_back("mark?");
    return hasMark;
  }
  void PutFileMark() override { calls.push_back("put mark"); }
  void StampVersion() override {
    calls.push_back("stamp");
    // Logged first, then escaped, so the log shows that stamping was reached.
    if (stampEscapes) Escape();
  }
  void Browse() override {
    calls.push_back("browse");
    // Calling an empty std::function throws, so tests that don't care about browsing may leave it
    // unset.
    if (browse) browse();
  }
  void Close() override { calls.push_back("close"); }

  std::deque<Open> opens;
  bool hasMark = true;
  bool openEscapes = false;
  bool stampEscapes = false;
  std::function<void()> browse;
  std::vector<std::string> calls;

 private:
  FileSystem& fs_;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    fs.MakeDir("/start");
    // The capital S matters: tests type "sub/" and expect to land in "/start/Sub".
    fs.MakeDir("/start/Sub");
    fs.ChangeDir("/start");
  }

  // Runs the loop on a key script; the screens written are kept in `screens`.
  void Run(const std::string& script, const std::optional<std::string>& tail = {}) {
    KeyScript parsed = ParseKeyScript(script);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // The console appends to `out`, which is not emptied here. A second Run in the same test would
    // find the earlier screens in front of its own unless the test calls out.str("") in between.
    console = std::make_unique<HeadlessConsole>(std::move(parsed.items), out);
    dialog = std::make_unique<Dialog>(screen, *console);
    // Has to be set before shell.Run, as the hook is reached from a key read inside the loop.
    if (helpHook) dialog->keys.showHelp = helpHook;
    Corvanta shell(*dialog, fs, session);
    shell.Run(tail);
    screens = test::SplitScreens(out.str());
    finalState = shell.state();
  }
  // The message line of a written screen, without the rule around it.
  std::string Message(size_t screenIndex) {
    // A missing screen gives a readable text that fails the comparison, instead of an index out of
    // range.
    if (screenIndex >= screens.size()) return "(no screen " + std::to_string(screenIndex) + ")";
    std::string row = test::RowCells(screens[screenIndex], 23);
    const size_t first = row.find_first_not_of('\xC4');
    const size_t last = row.find_last_not_of('\xC4');
    // A row made of nothing but rule characters carries no message.
    if (first == std::string::npos) return "";
    row = row.substr(first, last - first + 1);
    // After the rule is cut off, the message still has one blank at each end, so the text starts
    // at 1 and is two characters shorter than the row.
    return row.substr(1, row.size() - 2);  // the blank on each side
  }

  // The order of these members matters: the session keeps a reference to `fs`, and the console and
  // dialog are built on `out` and `screen`, so what is referred to is declared first and destroyed
  // last.
  MemoryFileSystem fs;
  FakeSession session{fs};
  std::ostringstream out;
  Screen screen;
  std::unique_ptr<HeadlessConsole> console;
  std::unique_ptr<Dialog> dialog;
  std::function<void()> helpHook;
  std::vector<test::ScreenLines> screens;
  ShellState finalState = ShellState::Prompt;
};

const std::string kUseFile(kUseFileMessage);

TEST(FullFileName, AddsTheDefaultExtensionOnlyWithoutADot) {
  // What counts is a dot, not an extension after it: "people." stays as typed, and an empty name
  // turns into ".db".
  const std::pair<const char*, const char*> cases[] = {
      {"people", "people.db"},
      {"people.", "people."},
      {"notes.txt", "notes.txt"},
      {"abcdefghijk", "abcdefghijk.db"},
      // Never cut: "abcdefghijk.db" may be another file.
      {"abcdefghijklmn", "abcdefghijklmn.db"},
      {"abcdefghijklmn.x", "abcdefghijklmn.x"},
      {"my file", "my file.db"},
      {"", ".db"},
  };
  for (const auto& [part, full] : cases) EXPECT_EQ(FullFileName(part), full) << part;
}

TEST(StartScreen, BannerTextsPicturesAndAttributes) {
  Screen screen;
  std::ostringstream out;
  HeadlessConsole console({}, out);
  Dialog d(screen, console);
  ShowBanner(d);
  // Eight characters from column 36 are centred in 80 columns: (80 - 8) / 2 = 36.
  EXPECT_EQ(screen.RowText(0).substr(36, 8), "CORVANTA");
  for (int c = 36; c < 44; ++c) EXPECT_EQ(screen.At(0, c).attr, 14) << c;
  // The version text runs to the right edge: 61 + 19 = 80.
  EXPECT_EQ(screen.RowText(0).substr(61, 19), "Ver. 2.00  11/7/90 ");
  for (int c = 61; c < 80; ++c) EXPECT_EQ(screen.At(0, c).attr, 6) << c;
  EXPECT_EQ(screen.At(0, 0).attr, 6);
  EXPECT_EQ(screen.RowText(1), std::string(80, '\xC4'));
  EXPECT_EQ(screen.RowText(23), std::string(80, '\xC4'));
  // The picture has 19 rows, so it fills rows 3 to 21, and screen row r shows picture row r - 3.
  for (int r = 3; r <= 21; ++r) {
    const std::string& picture = CabinetPicture()[r - 3];
    EXPECT_EQ(screen.RowText(r).substr(0, 19), picture) << r;
    EXPECT_EQ(screen.RowText(r).substr(20, 19), picture) << r;
    for (int c : {0, 18, 20, 38}) EXPECT_EQ(screen.At(r, c).attr, 0x30) << r << "," << c;
    // Column 19 is the gap between the cabinets, which take columns 0 to 18 and 20 to 38, and it
    // keeps the background attribute.
    EXPECT_EQ(screen.At(r, 19).attr, 3) << r;
  }
  EXPECT_EQ(screen.RowText(21).substr(47, 9), "Filename:");
  EXPECT_EQ(screen.At(21, 47).attr, 3);
  EXPECT_EQ(screen.cursorShape(), CursorHidden);
}

TEST(StartScreen, CabinetHasThreeDrawersWithCentredHandles) {
  const auto& cab = CabinetPicture();
  for (const std::string& row : cab) EXPECT_EQ(row.size(), 19u);
  EXPECT_EQ(cab[0], Cp437("┌─────────────────┐"));
  EXPECT_EQ(cab[6], Cp437("├─────────────────┤"));
  EXPECT_EQ(cab[12], Cp437("├─────────────────┤"));
  EXPECT_EQ(cab[18], Cp437("└─────────────────┘"));
  // Each drawer has five rows, with border rows at 0, 6, 12 and 18 around them, so the drawers
  // start at rows 1, 7 and 13: 3 * 5 + 4 = 19 rows.
  for (int top : {1, 7, 13}) {
    EXPECT_EQ(cab[top], Cp437("│                 │"));
    EXPECT_EQ(cab[top + 1], Cp437("│      ┌───┐      │"));
    EXPECT_EQ(cab[top + 2], Cp437("│      └───┘      │"));
    EXPECT_EQ(cab[top + 3], Cp437("│      ═════      │"));
    EXPECT_EQ(cab[top + 4], Cp437("│                 │"));
  }
  // A pulled-out drawer is the cabinet's top border, its first drawer and its bottom border, seven
  // rows in all, so it has to look like the one still in place.
  const auto& drawer = DrawerPicture();
  EXPECT_EQ(drawer[0], cab[0]);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(drawer[r], cab[r]) << r;
  EXPECT_EQ(drawer[6], cab[18]);
}

TEST(StartScreen, OpenDrawersLeavesBothDrawersOutWithTheirTrails) {
  Screen screen;
  std::ostringstream out;
  HeadlessConsole console({}, out);
  Dialog d(screen, console);
  // The drawers are drawn over the banner, so the banner has to be on the screen first.
  ShowBanner(d);
  OpenDrawers(d);
  const auto& drawer = DrawerPicture();
  // The right drawer ends at row 12, column 26, drawn before the left one, which ends at
  // row 6, column 6 and covers part of it.
  for (int r = 0; r < 7; ++r) {
    // Both pictures can be compared whole: they share row 12, but the left one ends at column 24
    // and the right one starts at column 26.
    EXPECT_EQ(screen.RowText(6 + r).substr(6, 19), drawer[r]) << r;
    for (int c = 6; c < 25; ++c) EXPECT_EQ(screen.At(6 + r, c).attr, 0x30) << r << "," << c;
    EXPECT_EQ(screen.RowText(12 + r).substr(26, 19), drawer[r]) << r;
    for (int c = 26; c < 45; ++c) EXPECT_EQ(screen.At(12 + r, c).attr, 0x30) << r << "," << c;
  }
  // Earlier steps stay as outlines in attribute 3: corners of steps 1 and 2 of each.
  const std::tuple<int, int, uint8_t> trails[] = {
      {16, 22, 0xC0}, {17, 24, 0xC0}, {4, 2, 0xDA}, {5, 4, 0xDA}};
  // A step goes one row down and two columns right: the left drawer's corner is at (4,2), (5,4)
  // and at last (6,6). For the right drawer the lower corners are checked, six rows below the top,
  // so rows 16 and 17 belong to steps with their tops at 10 and 11.
  for (const auto& [r, c, ch] : trails) {
    EXPECT_EQ(screen.At(r, c).ch, ch) << r << "," << c;
    EXPECT_EQ(screen.At(r, c).attr, 3) << r << "," << c;
  }
}

TEST_F(ShellTest, EscAtTheFirstFieldEndsWithTheStartScreen) {
  Run("<Esc>");
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(finalState, ShellState::Exit);
  // The written screen still shows the prompt, while the live `screen` checked below has already
  // been cleared by the end of the loop.
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(Message(0), kUseFile);
  EXPECT_EQ(fs.CurrentDir(), "/start");
  // The end clears the screen and shows the normal cursor at the top left.
  EXPECT_EQ(screen.RowText(0), std::string(80, ' '));
  EXPECT_EQ(screen.At(12, 40).attr, 3);
  EXPECT_EQ(screen.cursorShape(), CursorNormal);
  EXPECT_EQ(screen.cursorRow() + screen.cursorCol(), 0);
}

// What the loop does after an open, by the answers of the session and the user.
TEST_F(ShellTest, OpenOutcomesAndConversionQuestions) {
  struct Case {
    const char* what;
    std::deque<FakeSession::Open> opens;
    bool hasMark;
    const char* script;  // after "x<Enter>"; the script then ends at the field
    std::vector<std::string> calls;
    std::string message;  // of the last screen
  };
  const std::string open = "open x.db in /start";
  // OldDatabase is the failure that still needs handling: agreeing leads on to the mark check, and
  // refusing closes the file. The other failures expect no close. An error from the open also
  // outlasts a later refusal: "old and unmarked, second refused" ends with the OldDatabase
  // message, while "unmarked refused", whose open succeeded, ends with the plain prompt.
  const Case cases[] = {
      {"opened",
       {{true, FileError::None}},
       true,
       "",
       {open, "mark?", "stamp", "browse", "close"},
       kUseFile},
      {"not found",
       {{false, FileError::NotFound}},
       true,
       "",
       {open},
       std::string(FileErrorMessage(FileError::NotFound))},
      {"not ours",
       {{false, FileError::NotDatabase}},
       true,
       "",
       {open},
       std::string(FileErrorMessage(FileError::NotDatabase))},
      {"cancelled", {{false, FileError::Cancelled}}, true, "", {open}, kUseFile},
      {"old store",
       {{false, FileError::OtherStoreVersion}},
       true,
       "",
       {open},
       std::string(FileErrorMessage(FileError::OtherStoreVersion))},
      {"old version converted",
       {{false, FileError::OldDatabase}},
       true,
       "<Enter>",
       {open, "mark?", "stamp", "browse", "close"},
       kUseFile},
      {"old version converted by F10",
       {{false, FileError::OldDatabase}},
       true,
       "<F10>",
       {open, "mark?", "stamp", "browse", "close"},
       kUseFile},
      {"old version refused",
       {{false, FileError::OldDatabase}},
       true,
       "<Esc>",
       {open, "close"},
       std::string(FileErrorMessage(FileError::OldDatabase))},
      {"unmarked converted",
       {{true, FileError::None}},
       false,
       "<Enter>",
       {open, "mark?", "put mark", "stamp", "browse", "close"},
       kUseFile},
      {"unmarked refused",
       {{true, FileError::None}},
       false,
       "<Esc>",
       {open, "mark?", "close"},
       kUseFile},
      {"old and unmarked, second refused",
       {{false, FileError::OldDatabase}},
       false,
       "<Enter><Esc>",
       {open, "mark?", "close"},
       std::string(FileErrorMessage(FileError::OldDatabase))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is shared by all rows, so the log of the previous row has to go before the lists
    // are compared.
    session.calls.clear();
    session.opens = c.opens;
    session.hasMark = c.hasMark;
    // Without this the screens of earlier rows would come first, and both the count of one and
    // Message(0) would be wrong.
    out.str("");
    Run(std::string("x<Enter>") + c.script);
    EXPECT_EQ(session.calls, c.calls);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(Message(0), c.message);
    EXPECT_EQ(fs.CurrentDir(), "/start");
  }
}

TEST_F(ShellTest, ConversionQuestionsArePromptsThatBeepAtOtherKeys) {
  session.opens = {{false, FileError::OldDatabase}};
  session.hasMark = false;
  // The first <screen> catches the version question, q is refused with a beep, <Enter> agrees and
  // brings up the second question for the next <screen>, and <Esc> refuses it. The third screen is
  // the one written when the script ends.
  Run("x<Enter><screen>q<Enter><screen><Esc>");
  ASSERT_EQ(screens.size(), 3u);
  const std::string version =
      Cp437(" To convert this into a Version 2 file, press ◄──┘.  To cancel, press Esc. ");
  const std::string corvanta =
      Cp437(" To convert this into a Corvanta file, press ◄──┘.  To cancel, press Esc. ");
  EXPECT_EQ(test::RowCells(screens[0], 24).substr(3, version.size()), version);
  EXPECT_EQ(test::RowCells(screens[1], 24).substr(3, corvanta.size()), corvanta);
  // The message line is empty while a question stands on row 24.
  EXPECT_EQ(Message(0), "");
  EXPECT_EQ(console->beeps(), 1);
}

TEST_F(ShellTest, BrowsingShowsTheDrawersAndEndsWithTheBannerAgain) {
  session.opens = {{true, FileError::None}};
  // Waiting for a key here lets <screen> catch the display during browsing; the k then ends the
  // wait and the browsing.
  session.browse = [&] { dialog->GetKey(); };
  Run("x<Enter><screen>k<screen>");
  ASSERT_EQ(screens.size(), 3u);
  // While browsing (the fake draws nothing) the start screen shows the drawers out.
  EXPECT_EQ(test::CellsAt(screens[0], 12, 26, 19), DrawerPicture()[0]);
  EXPECT_EQ(Message(0), "");
  // After closing: a fresh banner, the message and the field with the last name.
  EXPECT_EQ(test::CellsAt(screens[1], 12, 20, 19), CabinetPicture()[9]);
  EXPECT_EQ(Message(1), kUseFile);
  // The field shows the completed name "x.db", although just "x" was typed.
  EXPECT_EQ(test::CellsAt(screens[1], 21, 57, 4), "x.db");
}

TEST_F(ShellTest, EscapeWhileBrowsingClosesTheFileAndAsksAgain) {
  session.opens = {{true, FileError::None}, {false, FileError::NotFound}};
  session.browse = [] { Escape(); };
  Run("x<Enter>y<Enter>");
  const std::vector<std::string> want = {
      "open x.db in /start", "mark?", "stamp", "browse", "close", "open y.db in /start"};
  EXPECT_EQ(session.calls, want);  // the field kept "x.db"; the y overwrote its x
}

TEST_F(ShellTest, AFatalConditionWhileOpeningGoesBackToTheField) {
  // No answers are queued, so an ordinary return would have been NotFound. The plain prompt
  // expected below therefore shows that the escape was taken and not a failed open.
  session.openEscapes = true;
  Run("sub/x<Enter><screen><Esc>");
  // The session is closed even though the open did not return.
  const std::vector<std::string> want = {"open x.db in /start/Sub", "close"};
  EXPECT_EQ(session.calls, want);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(Message(0), kUseFile);
  // The change into "/start/Sub" has to be undone on this way out as well.
  EXPECT_EQ(fs.CurrentDir(), "/start");
}

TEST_F(ShellTest, AFatalConditionWhileStampingClosesTheFile) {
  session.opens = {{true, FileError::None}};
  session.stampEscapes = true;
  Run("x<Enter><screen><Esc>");
  // No "browse" here: the escape skips the rest of the steps but not the close.
  const std::vector<std::string> want = {"open x.db in /start", "mark?", "stamp", "close"};
  EXPECT_EQ(session.calls, want);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(Message(0), kUseFile);
  EXPECT_EQ(test::CellsAt(screens[0], 12, 20, 19), CabinetPicture()[9]);  // banner again
}

TEST_F(ShellTest, TheScriptEndingWhileBrowsingClosesTheFile) {
  session.opens = {{true, FileError::None}};
  session.browse = [&] {
    // The loop has no exit of its own, so it ends when GetKey leaves by unwinding after the
    // script's last key.
    for (;;) dialog->GetKey();
  };
  Run("sub/x<Enter>abc");
  const std::vector<std::string> want = {"open x.db in /start/Sub", "mark?", "stamp", "browse",
                                         "close"};
  // The close still has to happen although the script ran out in the middle of browsing.
  EXPECT_EQ(session.calls, want);
  EXPECT_EQ(screens.size(), 1u);
  EXPECT_EQ(fs.CurrentDir(), "/start");
}

TEST_F(ShellTest, DirectoriesOfTypedNames) {
  // "Sub" is found without regard to case; the directory is left again after the open,
  // so the next relative name is looked up from the start directory.
  session.opens = {{false, FileError::NotFound}, {false, FileError::NotFound}};
  // <Ctrl-Del> empties the field, which still holds the last name; otherwise the new name would be
  // typed over part of the old one.
  Run("sub/x<Enter><Ctrl-Del>sub/y<Enter><screen><Ctrl-Del>nodir/z<Enter><screen><Esc>");
  // "nodir/z" leaves no entry: the directory is looked for first, and when it is missing the
  // session is not asked to open anything.
  const std::vector<std::string> want = {"open x.db in /start/Sub", "open y.db in /start/Sub"};
  EXPECT_EQ(session.calls, want);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(Message(0), std::string(FileErrorMessage(FileError::NotFound)));
  EXPECT_EQ(Message(1), std::string(FileErrorMessage(FileError::PathNotFound)));
  EXPECT_EQ(fs.CurrentDir(), "/start");
}

TEST_F(ShellTest, CommandTail) {
  struct Case {
    std::optional<std::string> tail;
    std::vector<std::string> calls;
    std::string field;  // row 21 from column 57, as left when the script ended
  };
  const std::string long70(70, 'q');
  // No tail and an empty tail go straight to the field, but a tail of blanks is tried: trimmed to
  // nothing and completed, it becomes ".db". Completion also shows in the field's limits: the
  // 21-letter name is opened whole while the field shows its first 14 characters.
  const Case cases[] = {
      {std::nullopt, {}, ""},
      {"", {}, ""},
      {"   ", {"open .db in /start"}, ""},
      {"  people  ", {"open people.db in /start"}, "people"},
      // Names are taken whole, with their case and blanks: a changed name could be
      // another file's.
      {"abcdefghijklmnopqrstu", {"open abcdefghijklmnopqrstu.db in /start"}, "abcdefghijklmn"},
      {"people.", {"open people. in /start"}, "people."},
      {"sub/Notes.TXT", {"open Notes.TXT in /start/Sub"}, "sub/Notes.TXT"},
      {"my file", {"open my file.db in /start"}, "my file"},
      // Longer than the field holds: tried whole, then the field starts empty.
      {long70 + ".x", {"open " + long70 + ".x in /start"}, std::string(14, '\xFA')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.value_or("(none)"));
    session.calls.clear();
    out.str("");
    // The script is empty, so an open in the log can come from the tail alone.
    Run("", c.tail);
    EXPECT_EQ(session.calls, c.calls);
    ASSERT_EQ(screens.size(), 1u);
    const std::string field = test::CellsAt(screens[0], 21, 57, 14);
    // Just the expected beginning is compared, so the rows need not spell out what follows a short
    // name in the field.
    EXPECT_EQ(field.substr(0, c.field.size()), c.field);
    // With no answers queued an open ends as NotFound, so the message also tells whether the tail
    // was tried.
    EXPECT_EQ(Message(0),
              c.calls.empty() ? kUseFile : std::string(FileErrorMessage(FileError::NotFound)));
  }
}

TEST_F(ShellTest, AFatalConditionInTheFieldTakesTheNameBufferUnchanged) {
  // F1 reaches this hook, which makes the field end by an escape instead of by <Enter>.
  helpHook = [] { Escape(); };
  session.opens = {{false, FileError::NotFound}, {false, FileError::NotFound}};
  // The first <Enter> puts "first" in the name buffer. "other" is typed into the field but not
  // entered, so when F1 escapes, the buffer still says "first" and that name is opened a second
  // time.
  Run("first<Enter><Ctrl-Del>other<F1>");
  const std::vector<std::string> want = {"open first.db in /start", "open first.db in /start"};
  EXPECT_EQ(session.calls, want);
}

}  // namespace
}  // namespace cv
