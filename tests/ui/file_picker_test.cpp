// The file picker: the boxes and the sorted names of the current directory with the
// extension, picking, leaving, the no-files prompt, and the drive, extension and path
// changes (typed, and through the directory list), with the starting directory current again
// afterwards and the screen put back.
#include "ui/file_picker.h"

#include <gtest/gtest.h>

#include "platform/memoryfs.h"
#include "ui/dialog_fixture.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

class FilePickerTest : public DialogTest {
 protected:
  FilePickerTest() {
    fs.MakeDir("/d");
    fs.MakeDir("/d/sub");
    fs.MakeDir("/d/.git");
    for (const char* name : {"/d/beta.db", "/d/Alpha.DB", "/d/gamma.db", "/d/.hidden.db",
                             "/d/notes.txt", "/d/README", "/d/sub/inner.db"})
      fs.PutFile(name, "x");
    fs.ChangeDir("/d");
  }

  // Types the keys (a key script) into the picker; its result and the name it gave.
  bool Pick(std::initializer_list<KeyCode> keys, int capacity = 64) {
    console.Keys(keys);
    picked.clear();
    return PickFile(dialog, fs, ".db", capacity, picked);
  }
  // The prompt row when each key was read.
  void RecordPrompts() {
    console.onRead = [this](const Screen& s) { prompts.push_back(Trimmed(s.RowText(24))); };
  }
  static std::string Trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? "" : row.substr(first);
  }
  // The names on the rows of the list box, as shown (marker and text).
  std::vector<std::string> ListRows(const Screen& s) const {
    std::vector<std::string> rows;
    for (int row = 11; row <= 21; ++row) {
      std::string text = Trimmed(s.RowText(row).substr(6, 28));
      if (!text.empty()) rows.push_back(text);
    }
    return rows;
  }

  MemoryFileSystem fs;
  std::string picked;
  std::vector<std::string> prompts;
};

TEST_F(FilePickerTest, ShowsTheBoxesAndTheSortedFilesOfTheExtension) {
  std::vector<std::string> shown;
  std::vector<std::string> box;
  console.onRead = [&](const Screen& s) {
    if (s.RowText(24).find("To select a file") == std::string::npos || !box.empty()) return;
    for (int row = 2; row <= 10; ++row) box.push_back(Trimmed(s.RowText(row)));
    shown = ListRows(s);
  };
  EXPECT_FALSE(Pick({key::Enter, key::Esc}));
  EXPECT_EQ(box, (std::vector<std::string>{
                     "\xC9" + std::string(28, '\xCD') + "\xBB",
                     "\xBA  Path: /d" + std::string(18, ' ') + "\xBA",
                     "\xC8" + std::string(28, '\xCD') + "\xBC",
                     "\xC9" + std::string(28, '\xCD') + "\xBB",
                     "\xBA" + std::string(28, ' ') + "\xBA",
                     "\xBA          Drive:  /         \xBA",
                     "\xBA      Extension: .db        \xBA",
                     "\xBA" + std::string(28, ' ') + "\xBA",
                     "\xBA  " + std::string(24, '\xC4') + "  \xBA",
                 }));
  // Byte order, the extension without regard to case; no hidden file, no directory.
  EXPECT_EQ(shown, (std::vector<std::string>{"\xFE Alpha.DB", "_ beta.db", "_ gamma.db"}));
}

TEST_F(FilePickerTest, EnterPicksTheHighlightedFileAndPutsTheScreenBack) {
  screen.PutText(attr::Text, 5, 0, std::string(80, 'o'));
  screen.PutText(attr::Frame, 0, 72, "12/1/90");
  const std::string row5 = screen.RowText(5), marks = screen.RowText(0).substr(72);
  ASSERT_TRUE(Pick({key::Enter, key::Down, key::Down, key::Up, key::Enter}));
  EXPECT_EQ(picked, "beta.db");
  EXPECT_EQ(screen.RowText(5), row5);
  EXPECT_EQ(screen.RowText(0).substr(72), marks);
  EXPECT_EQ(fs.CurrentDir(), "/d");
  // F10 picks as Enter does; the letter search finds "gamma.db".
  ASSERT_TRUE(Pick({key::Enter, key::Char('g'), key::F10}));
  EXPECT_EQ(picked, "gamma.db");
}

TEST_F(FilePickerTest, LeavingWithEscPicksNothing) {
  EXPECT_FALSE(Pick({key::Esc}));              // at the "Show files" menu
  EXPECT_FALSE(Pick({key::Enter, key::Esc}));  // at the list
  EXPECT_EQ(picked, "");
  EXPECT_EQ(console.keysLeft(), 0u);
}

TEST_F(FilePickerTest, AnEmptyDirectoryShowsTheNoFilesPrompt) {
  fs.MakeDir("/empty");
  fs.ChangeDir("/empty");
  RecordPrompts();
  EXPECT_FALSE(Pick({key::Enter, key::Enter, key::F10, key::Esc}));
  ASSERT_EQ(prompts.size(), 4u);
  EXPECT_EQ(prompts[1], kNoFilesPrompt);
  EXPECT_EQ(prompts[3], kNoFilesPrompt);  // Enter and F10 picked nothing
}

TEST_F(FilePickerTest, TheExtensionIsChangedFromTheMenu) {
  // F2, "Extension", the field emptied and "txt" typed.
  ASSERT_TRUE(Pick({key::Enter, key::F2, key::Right, key::Enter, key::End, key::BkSpc,
                    key::BkSpc, key::BkSpc, key::Char('t'), key::Char('x'), key::Char('t'),
                    key::Enter, key::Enter}));
  EXPECT_EQ(picked, "notes.txt");
}

TEST_F(FilePickerTest, APathIsTypedOrChosenFromTheDirectoriesAndTheStartComesBack) {
  RecordPrompts();
  // F2, "Path", a path that is not there, then "sub" added to the one shown.
  ASSERT_TRUE(Pick({key::Enter, key::F2, key::Char('p'), key::Enter, key::End, key::Char('x'),
                    key::Enter, key::BkSpc, key::Char('/'), key::Char('s'), key::Char('u'),
                    key::Char('b'), key::Enter, key::Enter}));
  EXPECT_EQ(picked, "sub/inner.db");
  EXPECT_EQ(fs.CurrentDir(), "/d");
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), std::string(kPathNotFoundPrompt)),
            prompts.end());

  // F2 in the path field: the directories, "<parent>" first.
  std::vector<std::string> dirs;
  console.onRead = [&](const Screen& s) {
    if (s.RowText(24).find("To select a directory") != std::string::npos) dirs = ListRows(s);
  };
  ASSERT_TRUE(Pick({key::Enter, key::F2, key::Char('p'), key::Enter, key::F2, key::Enter,
                    key::Down, key::Down, key::Enter, key::Enter}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"_ <parent>", "_ <<root>", "\xFE sub"}));
  EXPECT_EQ(picked, "sub/inner.db");
  // "<<root>", then "/x" typed: a file far from the start is named by its absolute path.
  fs.MakeDir("/x");
  fs.PutFile("/x/far.db", "x");
  ASSERT_TRUE(Pick({key::Enter, key::F2, key::Char('p'), key::Enter, key::F2, key::Enter,
                    key::Down, key::Enter, key::F2, key::Char('p'), key::Enter, key::End,
                    key::Char('x'), key::Enter, key::Enter}));
  EXPECT_EQ(picked, "/x/far.db");
  EXPECT_EQ(fs.CurrentDir(), "/d");
}

TEST_F(FilePickerTest, TheOnlyDriveIsTheRoot) {
  RecordPrompts();
  fs.PutFile("/top.db", "x");
  // F2, "Drive": "c" is refused, "/" makes the root current.
  ASSERT_TRUE(Pick({key::Enter, key::F2, key::Enter, key::Del, key::Char('c'), key::Enter,
                    key::BkSpc, key::Char('/'), key::Enter, key::Enter}));
  EXPECT_EQ(picked, "/top.db");
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), std::string(kBadDrivePrompt)),
            prompts.end());
}

TEST_F(FilePickerTest, ANameLongerThanTheFieldIsNotPicked) {
  EXPECT_FALSE(Pick({key::Enter, key::Enter, key::Esc}, 5));
  EXPECT_EQ(console.beeps, 1);
}

TEST(ExtensionMatchesTest, ComparesTheLastExtensionWithoutCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"people.db", "db", true},      {"PEOPLE.DB", "db", true}, {"people.db", "dbf", false},
      {"people.db.bak", "db", false}, {"README", "", true},      {"README", "db", false},
      {".profile", "", true},         {"a.dbf", "db?", true},    {"a.db", "db?", false},
      {"a.txt", "*", true},           {"README", "*", true},     {"a.db", " db ", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionMatches(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

}  // namespace
}  // namespace cv::test
