// The program as a whole: corvanta --keys run in a fresh directory, screens compared.
#include <gtest/gtest.h>

#include "support/e2e_process.h"
#include "support/e2e_screens.h"

namespace cv {
namespace {

using test::CellsAt;
using test::Cp437;
using test::RowCells;

const std::string kUseFile =
    Cp437("To use a file, type its name and press ◄──┘. To exit, press Esc.");
const std::string kNotFound =
    "This file was not found.  Type another filename or press Esc to exit.";
const std::string kNotOurs =
    "This is not a Corvanta file.  Type another filename or press Esc to exit.";
// The ending tells a name given on the command line from one typed at the field: "a*" as an
// argument ends in "exit", while "a*b" typed below ends in "cancel", so that case spells its
// message out.
const std::string kInvalid =
    "This is not a valid filename.  Type another or press Esc to exit.";
const std::string kNoPath = "This path was not found.  Type a new path, or press Esc to exit.";

// gtest builds a new fixture for each test, so tests share no files. Within one test the runs are
// separate processes in the same directory, and what one run leaves for the next is on disk there.
class ShellE2E : public ::testing::Test {
 protected:
  // The working directory is the test's own, so plain names in the arguments, in key scripts and
  // in --screen-out are looked up there.
  test::ProcessResult Run(std::vector<std::string> args) {
    return test::RunProcess(test::BuiltProgram("corvanta"), args, dir.path());
  }
  // The message inside the rule on row 23, as CP437 cells.
  static std::string Message(const test::ScreenLines& screen) {
    std::string row = RowCells(screen, 23);
    EXPECT_EQ(row.substr(0, 4), "\xC4\xC4\xC4 ") << "the message starts at column 4";
    // The text ends at the first blank followed by a rule cell. With "abc" the blank is found at 7
    // and 7 - 4 gives three cells. A message too long to leave such a pair is returned with the
    // rest of the row, trailing blanks included.
    const size_t end = row.find(" \xC4", 4);
    return row.substr(4, end == std::string::npos ? std::string::npos : end - 4);
  }
  test::TempDir dir;
};

TEST_F(ShellE2E, EscInAnEmptyDirectoryShowsTheStartScreen) {
  const test::ProcessResult r = Run({"--keys", "<Esc>"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "beeps: 0\n");
  const auto screens = test::SplitScreens(r.out);
  // The script asks for no screen, so this is the one printed when the program ends.
  ASSERT_EQ(screens.size(), 1u);
  const test::ScreenLines& s = screens[0];
  // The key reader's mode indicator stands at the left of the title row.
  EXPECT_EQ(s[0], "F1: Help  F2: Menu" + std::string(18, ' ') + "CORVANTA" +
                      std::string(17, ' ') + "Ver. 2.00  11/7/90");
  EXPECT_EQ(RowCells(s, 1), std::string(80, '\xC4'));
  // These lines are UTF-8, where a box character takes several bytes, so they are compared whole.
  // Checks by column go through RowCells or CellsAt, which give one byte a cell.
  EXPECT_EQ(s[3], "┌─────────────────┐ ┌─────────────────┐");
  EXPECT_EQ(s[5], "│      ┌───┐      │ │      ┌───┐      │");
  EXPECT_EQ(s[9], "├─────────────────┤ ├─────────────────┤");
  // Two boxes of 19 cells with a gap make 39, and 8 blanks put "Filename:" at column 47. After it
  // and a blank the field begins at column 57, the column the other tests read.
  EXPECT_EQ(s[21], "└─────────────────┘ └─────────────────┘        Filename:");
  EXPECT_EQ(Message(s), kUseFile);
  EXPECT_EQ(s[24], "");
}

TEST_F(ShellE2E, StartScreenAttributes) {
  const test::ProcessResult r = Run({"--keys", "<attrs><Esc>"});
  EXPECT_EQ(r.status, 0);
  const auto screens = test::SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 2u);
  const test::ScreenLines& a = screens[0];
  // An attribute row holds two hex digits for each cell, so column 36 is read at offset 72.
  auto at = [&](int row, int col) { return a[row].substr(col * 2, 2); };
  // Columns 36 and 43 are the first and last letters of the title, and 35 is the blank before it,
  // so the bright part must begin exactly at the word.
  EXPECT_EQ(at(0, 36), "0E");
  EXPECT_EQ(at(0, 43), "0E");
  EXPECT_EQ(at(0, 35), "06");
  EXPECT_EQ(at(0, 61), "06");
  EXPECT_EQ(at(1, 0), "06");
  // Columns 0, 18, 20 and 38 are the side borders of the two boxes; column 19, checked next, is
  // the gap between them.
  for (int row : {3, 12, 21})
    for (int col : {0, 18, 20, 38}) EXPECT_EQ(at(row, col), "30") << row << "," << col;
  EXPECT_EQ(at(12, 19), "03");
  EXPECT_EQ(at(21, 47), "03");
  EXPECT_EQ(at(23, 4), "0E");
  EXPECT_EQ(at(24, 0), "06");
  EXPECT_EQ(at(21, 57), "0B");  // the field while it is edited: bright
}

TEST_F(ShellE2E, TypedNamesThatCannotBeUsed) {
  dir.WriteFile("plain.db", "not a database");
  // "plain" and "PLAIN" must both reach plain.db, so the extension is added and case does not
  // matter. A slash and a backslash both count as path separators, which is why the two "nodir"
  // names give the same message.
  const struct {
    const char* typed;
    std::string message;
  } cases[] = {
      {"nosuch", kNotFound},
      {"plain", kNotOurs},
      {"PLAIN", kNotOurs},
      {"a*b", "This is not a valid filename.  Type another or press Esc to cancel."},
      {"nodir/x", kNoPath},
      {"nodir\\x", kNoPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const test::ProcessResult r =
        Run({"--keys", std::string(c.typed) + "<Enter><screen><Esc>"});
    EXPECT_EQ(r.status, 0);
    const auto screens = test::SplitScreens(r.out);
    ASSERT_EQ(screens.size(), 2u);  // <screen>, and the last screen at the end
    EXPECT_EQ(Message(screens[0]), c.message);
    EXPECT_EQ(r.err, "beeps: 0\n");
  }
}

TEST_F(ShellE2E, FileArgument) {
  dir.WriteFile("abcdefghijk.db", "x");
  dir.WriteFile("people.db", "x");
  // The first name has 16 letters and the field shows its first 14. The second is one letter short
  // of abcdefghijk.db, so a match by prefix would show up as kNotOurs instead of kNotFound.
  const struct {
    const char* file;
    std::string message;
    std::string field;  // row 21 from column 57
  } cases[] = {
      {"abcdefghijklmnop", kNotFound, "abcdefghijklmn"},  // not cut into abcdefghijk.db
      {"abcdefghij", kNotFound, "abcdefghij"},
      {"people", kNotOurs, "people"},
      {"people.", kNotFound, "people."},  // a "." keeps the name as it is
      {"  people  ", kNotOurs, "people"},
      {"a*", kInvalid, "a*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // There is no Esc here: running out of keys also ends the program, with status 0.
    const test::ProcessResult r = Run({"--keys", "<screen>", c.file});
    EXPECT_EQ(r.status, 0);
    const auto screens = test::SplitScreens(r.out);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(Message(screens[0]), c.message);
    // Only as many cells as the expected text has are compared, so anything shown after it, such
    // as an added extension, goes unnoticed.
    EXPECT_EQ(CellsAt(screens[0], 21, 57, c.field.size()), c.field);
  }
}

// A name given or typed is opened as it is, never cut into the name of another file that
// exists beside it; opening and closing leaves that other file as it was.
TEST_F(ShellE2E, NamesAreNeverCutIntoAnotherFilesName) {
  // Returns the bytes of a database whose single record holds the given name. The checks inside
  // are EXPECT because ASSERT returns without a value and cannot be used in a lambda that returns
  // one.
  auto make = [this](const std::string& name) {
    dir.WriteFile("made.def",
                  "[fields]\nName text\n[layout]\nfield 1,1 Name width=20\n"
                  "[records]\nName\n" +
                      name + "\n");
    const test::ProcessResult r = test::RunProcess(test::BuiltProgram("corvanta-make"),
                                                   {"made.def", "made.db"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string bytes;
    EXPECT_TRUE(dir.ReadFile("made.db", bytes));
    return bytes;
  };
  // The two differ in the record shown on the Browse screen, which tells which file was opened.
  const std::string named = make("Named file"), other = make("Other file");
  const std::string longDir(32, 'c');
  dir.MakeDir(longDir);
  // cutTo is the name that would result from keeping 11 characters ("verylongname_abcdef" to
  // "verylongnam") or from dropping the blank ("my file" to "myfile"). For the long directory it
  // is the first 11 letters of the directory's name.
  const struct {
    std::vector<std::string> args;
    std::string file, cutTo;
  } cases[] = {
      {{"--keys", "<screen>", dir.path() + "/" + longDir + "/target.db"},
       longDir + "/target.db",
       "ccccccccccc.db"},
      {{"--keys", "<screen>", "verylongname_abcdef.db"},
       "verylongname_abcdef.db",
       "verylongnam.db"},
      {{"--keys", "<screen>", "verylongname_abcdef"},
       "verylongname_abcdef.db",
       "verylongnam.db"},
      {{"--keys", "<screen>", "my file.db"}, "my file.db", "myfile.db"},
      {{"--keys", "my file<Enter><screen>"}, "my file.db", "myfile.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    // Both files are written afresh for each case, since opening changes a file and two cases use
    // the same names. The check for changed bytes below means something only if the file starts
    // out as `named`.
    dir.WriteFile(c.file, named);
    dir.WriteFile(c.cutTo, other);
    const test::ProcessResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto screens = test::SplitScreens(r.out);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(CellsAt(screens[0], 2, 0, 10), "Named file");
    std::string bytes;
    ASSERT_TRUE(dir.ReadFile(c.cutTo, bytes));
    // Comparing inside EXPECT_TRUE keeps the bytes of a whole database out of the failure output.
    EXPECT_TRUE(bytes == other) << "the other file was changed";
    ASSERT_TRUE(dir.ReadFile(c.file, bytes));
    EXPECT_TRUE(bytes != named) << "the named file was not opened (its version stamp)";
    // The bytes have changed, so the dump tool confirms that the file is still a sound database.
    const test::ProcessResult check =
        test::RunProcess(test::BuiltProgram("corvanta-dump"), {"--check", c.file}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}

TEST_F(ShellE2E, BlankFileArgumentFailsAndShowsTheField) {
  const test::ProcessResult r = Run({"--keys", "<screen>", "   "});
  EXPECT_EQ(r.status, 0);
  const auto screens = test::SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 2u);
  const std::string message = Message(screens[0]);
  // Either refusal is accepted for a blank name; what matters is that the field comes back empty.
  EXPECT_TRUE(message == kInvalid || message == kNotFound) << message;
  // The empty field being edited: middle dots.
  EXPECT_EQ(CellsAt(screens[0], 21, 57, 14), std::string(14, '\xFA'));
}

TEST_F(ShellE2E, DirectoryOfAFailedNameIsLeftAgain) {
  dir.MakeDir("sub");
  dir.WriteFile("top.db", "x");
  // After a name in "sub" failed, a plain name is looked up where the program started.
  const test::ProcessResult r =
      Run({"--keys", "sub/gone<Enter><Ctrl-Del>top<Enter><screen><Esc>"});
  const auto screens = test::SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 2u);
  // top.db exists only in the starting directory and is no database. Still looking in "sub" would
  // give kNotFound instead.
  EXPECT_EQ(Message(screens[0]), kNotOurs);
}

TEST_F(ShellE2E, ScriptEndingAndLeftOverKeys) {
  {
    const test::ProcessResult r = Run({"--keys", "abc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "beeps: 0\n");
    const auto screens = test::SplitScreens(r.out);
    ASSERT_EQ(screens.size(), 1u);
    // The script ran out while the field was being edited: three letters and 11 dots fill its 14
    // cells.
    EXPECT_EQ(CellsAt(screens[0], 21, 57, 14), "abc" + std::string(11, '\xFA'));
  }
  {
    const test::ProcessResult r = Run({"--keys", "<Esc>abc<Enter><screen>"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The four are a, b, c and Enter; <screen> is not a key and is not counted. With keys left
    // over not even the last screen is printed.
    EXPECT_EQ(r.err, "unused keys: 4\nbeeps: 0\n");
  }
  {
    // Keys the field does not use beep.
    const test::ProcessResult r = Run({"--keys", "<F3><F4><Esc>"});
    EXPECT_EQ(r.err, "beeps: 2\n");
  }
}

// A run that showed the file damaged is a failure, also when the user went on.
TEST_F(ShellE2E, ARunThatFoundTheFileDamagedFails) {
  ASSERT_EQ(test::MakeDemo(dir).status, 0);
  std::string bytes;
  ASSERT_TRUE(dir.ReadFile("customers.db", bytes));
  dir.WriteFile("cut.db", bytes.substr(0, 60 * 512));  // pages the file names are gone
  const test::ProcessResult r = Run({"--keys", "<PgDn><PgDn><screen>", "cut.db"});
  // The script runs to its end, yet the status is 1 because damage was reported on the way.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Warning: The file is damaged."), std::string::npos);
  EXPECT_NE(r.err.find("corvanta: a file was reported damaged"), std::string::npos) << r.err;
  // The same paging on the uncut file must succeed, which ties the failure to the missing pages
  // and not to the keys.
  const test::ProcessResult clean = Run({"--keys", "<PgDn><PgDn>", "customers.db"});
  EXPECT_EQ(clean.status, 0) << clean.err;
}

TEST_F(ShellE2E, ScriptFileAndScreenOutput) {
  // Line breaks in a script file are not keys: "no", CR LF, "such" types "nosuch", and only
  // <Enter> enters it.
  dir.WriteFile("script.txt", "no\r\nsuch<Enter>\n<screen>\n<Esc>\n");
  const test::ProcessResult r =
      Run({"--keys-file", "script.txt", "--screen-out", "screens.txt"});
  EXPECT_EQ(r.status, 0);
  // With --screen-out the screens go to the file and standard output stays empty.
  EXPECT_EQ(r.out, "");
  std::string written;
  ASSERT_TRUE(dir.ReadFile("screens.txt", written));
  const auto screens = test::SplitScreens(written);
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(Message(screens[0]), kNotFound);
  // After Enter the field shows the name with the extension it was looked up with.
  EXPECT_EQ(CellsAt(screens[0], 21, 57, 9), "nosuch.db");
}

TEST_F(ShellE2E, BadScriptsAndCommandLinesDoNotStart) {
  // Each message must name what was wrong. Positions count from 1: "<Esc>" takes five characters,
  // so the euro sign after it is at position 6.
  const struct {
    std::vector<std::string> args;
    std::string mentions;
  } cases[] = {
      {{"--keys", "abc<Entr>"}, "\"Entr\""},
      {{"--keys", "<Esc>\xE2\x82\xAC"}, "position 6"},
      {{"--keys-file", "missing.txt"}, "missing.txt"},
      {{"--bogus"}, "--bogus"},
      {{"--keys", "<Esc>", "--screen-out", "nodir/out.txt"}, "nodir/out.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    const test::ProcessResult r = Run(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    // The beep count is printed at the end of a run, so its absence shows that none began, even
    // where the script itself was good.
    EXPECT_EQ(r.err.find("beeps"), std::string::npos) << "the program ran";
  }
}

// F2 at the file-name field: the picker lists the .db files of the directory; the one
// picked is opened.
TEST_F(ShellE2E, ThePickerOpensTheFilePicked) {
  // Made out of alphabetical order, so the sorted list below cannot come from the order of
  // creation. Each file's record holds the file's own name, which shows on the Browse screen which
  // one was opened.
  for (const char* name : {"beta", "alpha", "gamma"}) {
    const test::ProcessResult made = test::MakeDatabase(
        dir,
        std::string("[fields]\nName text\n[layout 1]\nfield 1,1 Name width=20\n"
                    "[records]\nName\n") +
            name + "\n",
        name);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  dir.WriteFile("notes.txt", "x");
  const test::ProcessResult r = Run({"--keys", "<F2><Enter><screen><Down><Enter>"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto screens = test::SplitScreens(r.out);
  ASSERT_EQ(screens.size(), 2u);
  // The picker starts on the first name, marked \xFE, and the others have "_". One <Down>
  // therefore picks beta. The blank fourth row shows that notes.txt is not listed.
  EXPECT_EQ(CellsAt(screens[0], 11, 7, 10), "\xFE alpha.db");
  EXPECT_EQ(CellsAt(screens[0], 12, 7, 10), "_ beta.db ");
  EXPECT_EQ(CellsAt(screens[0], 13, 7, 10), "_ gamma.db");
  EXPECT_EQ(CellsAt(screens[0], 14, 7, 10), "          ");
  EXPECT_EQ(CellsAt(screens[1], 0, 37, 6), "Browse");
  EXPECT_EQ(CellsAt(screens[1], 2, 0, 4), "beta");
  EXPECT_TRUE(test::ChecksClean(dir.path(), "beta.db"));
}

TEST_F(ShellE2E, ThePickerInAnEmptyDirectorySaysThereAreNoFiles) {
  const test::ProcessResult r = Run({"--keys", "<F2><Enter><screen><Esc><screen>"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto screens = test::SplitScreens(r.out);
  ASSERT_GE(screens.size(), 2u);
  EXPECT_EQ(screens[0][24],
            "  No files were found on this drive with this extension.  To cancel, press Esc.");
  // Esc leaves it: the start screen and its field are back.
  EXPECT_EQ(screens[1][2], "");
  // The script ends without leaving the field, so its 14 dots are still there, unlike after an Esc
  // that ends the program.
  EXPECT_EQ(screens[1][21],
            "└─────────────────┘ └─────────────────┘        Filename: ··············");
}

}  // namespace
}  // namespace cv
