/*
 * Checks how typed file names are split, completed, asked for and turned into a directory change.
 * The parsing tests compare each part and the name rebuilt from them. The prompt tests script keys
 * into the fake console and look at the returned name and the message row. The directory tests run
 * on a small in-memory file system, where a name's directory is entered, the earlier one is kept
 * in SavedDirectory, and ReturnToSavedDirectory goes back to it.
 */
#include "ui/file_names.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/dialog_fixture.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

// One typed text with the parts expected from it; a drive of 0 means that none was typed. The
// parts are expected for refused names too, because the parser fills them in either way.
struct ParseCase {
  std::string text;
  bool valid;
  char drive;
  std::string path, name, extension, rest, rebuilt;
};

// A name ends at its first dot and an extension at the next, so "my.data.db" gives "my", ".data"
// and the rest ".db". A wildcard starts the rest at once: "peo*.db" becomes "peo", the default
// ".db" and the rest "*.db". Rebuilding puts a blank before the rest, which gives "peo.db *.db". A
// lone dot counts as an extension and keeps the default away.
TEST(ParseFileNameTest, Cases) {
  // The path part comes to 1 + 30 + 1 + 30 + 3 = 65 characters, which is refused although its
  // parts are still found. The expected path drops the last two characters, the separator and the
  // "x".
  const std::string longPath =
      "\\" + std::string(30, 'a') + "\\" + std::string(30, 'b') + "\\cc\\x";
  const std::vector<ParseCase> cases = {
      // There are no drives: the parts are found, the name is refused.
      {"a:\\data\\people", false, 'a', "\\data", "people", ".db", "", "a:\\data\\people.db"},
      {"c:", false, 'c', "", "", "", "", "c:"},
      {"\\data\\people", true, 0, "\\data", "people", ".db", "", "\\data\\people.db"},
      {"/home/ann/people.DAT", true, 0, "/home/ann", "people", ".DAT", "",
       "/home/ann/people.DAT"},
      {"  people  ", true, 0, "", "people", ".db", "", "people.db"},
      {"people.", true, 0, "", "people", ".", "", "people."},
      {"prn:", true, 0, "", "prn:", "", "", "prn:"},
      {"lpt1: rest", true, 0, "", "lpt1:", "", "rest", "lpt1: rest"},
      {"*", false, 0, "", "", "", "*", "*"},
      {"*.db", false, 0, "", "", "", "*.db", "*.db"},
      {"peo*.db", true, 0, "", "peo", ".db", "*.db", "peo.db *.db"},
      {"data\\*.db", false, 0, "data", "", "", "*.db", "data\\ *.db"},
      // Long names and extensions are kept whole (no 8.3 cut: it would name another file).
      {"verylongname.text", true, 0, "", "verylongname", ".text", "", "verylongname.text"},
      {"/home/christopher/customers.db", true, 0, "/home/christopher", "customers", ".db", "",
       "/home/christopher/customers.db"},
      {"my.data.db", true, 0, "", "my", ".data", ".db", "my.data .db"},
      {"\\people", true, 0, "\\", "people", ".db", "", "\\people.db"},
      {"..\\people", true, 0, "..", "people", ".db", "", "..\\people.db"},
      {"people x y", true, 0, "", "people", ".db", "x y", "people.db x y"},
      {"", false, 0, "", "", "", "", ""},
      {"{my}_(file)-1!", true, 0, "", "{my}_(file)-1!", ".db", "", "{my}_(file)-1!.db"},
      {longPath, false, 0, longPath.substr(0, longPath.size() - 2), "x", ".db", "",
       longPath + ".db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedFileName p;
    EXPECT_EQ(ParseFileName(c.text, ".db", p, 20), c.valid);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.path, c.path);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.extension);
    EXPECT_EQ(p.rest, c.rest);
    EXPECT_EQ(RebuildFileName(p), c.rebuilt);
  }
}

// Blanks at either end are still dropped, while those inside the path, the name and the extension
// stay. A wildcard starts a rest even in this mode, as "my file*" shows.
TEST(ParseFileNameTest, BlanksInsideANameArePartOfItWhenNoRestIsTaken) {
  const std::vector<ParseCase> cases = {
      {"my file", true, 0, "", "my file", ".db", "", "my file.db"},
      {"  my file.d b  ", true, 0, "", "my file", ".d b", "", "my file.d b"},
      {"my dir/my file", true, 0, "my dir", "my file", ".db", "", "my dir/my file.db"},
      {"my file*", true, 0, "", "my file", ".db", "*", "my file.db *"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParsedFileName p;
    EXPECT_EQ(ParseFileName(c.text, ".db", p, 20, /*blanksInName=*/true), c.valid);
    EXPECT_EQ(p.path, c.path);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.extension);
    EXPECT_EQ(p.rest, c.rest);
    EXPECT_EQ(RebuildFileName(p), c.rebuilt);
  }
}

// The rest "*.abcdefgh" has ten characters and the last argument allows four, so "*.ab" remains.
TEST(ParseFileNameTest, RestIsCutToItsCapacity) {
  ParsedFileName p;
  ParseFileName("people *.abcdefgh", ".db", p, 4);
  EXPECT_EQ(p.rest, "*.ab");
}

class PromptFileNameTest : public DialogTest {
 protected:
  // The name goes in as the proposed text and comes out as the accepted one, at most 64 characters
  // long. It is changed only when the prompt is accepted.
  FileNameResult Prompt(std::string& name, bool restAllowed = false) {
    return PromptFileName(
        dialog, 21, 57,
        "To use a file, type its name and press \x11\xC4\xC4\xD9. To exit, press Esc.", ".db",
        restAllowed, 64, name);
  }
  static constexpr const char* kInvalid =
      "This is not a valid filename.  Type another or press Esc to cancel.";
};

TEST_F(PromptFileNameTest, AcceptsAValidNameAndShowsItsStart) {
  std::string name;
  console.Type("\\work\\data\\people").Keys({key::Enter});
  EXPECT_EQ(Prompt(name), FileNameResult::Accepted);
  EXPECT_EQ(name, "\\work\\data\\people.db");
  // The completed name has 20 characters; the first 14 are compared, in the normal text attribute
  // rather than that of a field being edited.
  EXPECT_EQ(Text(21, 57, 14), name.substr(0, 14));
  EXPECT_TRUE(AttrIs(21, 57, 14, attr::Text));
}

// Ctrl-Del empties the field of "old.db", so Enter submits just "*", which has no name part. The
// prompt stays open with the refusal on the message row, and the Esc that follows leaves the
// caller's name as it was.
TEST_F(PromptFileNameTest, RefusesAnInvalidNameAndEditsAgain) {
  std::string name = "old.db";
  std::string messageAtSecondEdit;
  console.Keys({key::CtrlDel}).Type("*").Keys({key::Enter, key::Esc});
  console.onRead = [&](const Screen& s) {
    // One key left means that the Esc is about to be read, after the refusal has been shown.
    if (console.keysLeft() == 1) messageAtSecondEdit = s.RowText(23);
  };
  EXPECT_EQ(Prompt(name), FileNameResult::Cancelled);
  EXPECT_EQ(name, "old.db");
  // Builds the whole row: the message with a blank on each side replaces as many rule characters
  // from column 3, so the row stays 80 wide.
  std::string expected = Rule();
  expected.replace(3, std::string(kInvalid).size() + 2, std::string(" ") + kInvalid + " ");
  EXPECT_EQ(messageAtSecondEdit, expected);
}

TEST_F(PromptFileNameTest, NamesAreTakenWhole) {
  // Blanks inside a name are part of it.
  std::string name;
  console.Type("my file").Keys({key::Enter});
  EXPECT_EQ(Prompt(name), FileNameResult::Accepted);
  EXPECT_EQ(name, "my file.db");
  // A name longer than the field holds is not cut into it: Enter would open the cut name.
  name = std::string(70, 'a');
  // The 70 characters do not fit the 64 of the field, so it must start empty. Typing "b" then
  // gives "b.db" and nothing of the old name.
  console.Type("b").Keys({key::Enter});
  EXPECT_EQ(Prompt(name), FileNameResult::Accepted);
  EXPECT_EQ(name, "b.db");
}

// "data\*.db" has a directory and a wildcard but no name, so it is refused. "peo *" has a name,
// and with a rest allowed it comes back completed as "peo.db *".
TEST_F(PromptFileNameTest, RestIsAcceptedOnlyWhenAllowed) {
  std::string name;
  console.Type("data\\*.db").Keys({key::Enter, key::Esc});
  EXPECT_EQ(Prompt(name, false), FileNameResult::Cancelled);
  std::string picked;
  console.Type("peo *").Keys({key::Enter});
  EXPECT_EQ(Prompt(picked, true), FileNameResult::Accepted);
  EXPECT_EQ(picked, "peo.db *");
}

TEST_F(PromptFileNameTest, F2BeepsWithoutAPickerAndRunsThePickerWhenThereIsOne) {
  std::string name;
  console.Keys({key::F2, key::Esc});
  EXPECT_EQ(Prompt(name), FileNameResult::Cancelled);
  EXPECT_EQ(console.beeps, 1);

  int asked = 0;
  // The picker fills in its output on both calls but returns false on the first. That name must be
  // ignored and the prompt go on; the second F2 accepts the name without an Enter.
  dialog.pickFile = [&](const std::string& ext, int capacity, std::string& out) {
    EXPECT_EQ(ext, ".db");
    EXPECT_EQ(capacity, 64);
    out = "picked.db";
    return ++asked == 2;  // nothing picked the first time
  };
  std::string messageAfterRefusal;
  // Overwritten at each read, so it ends with the row at the second F2, where the normal prompt
  // text must still stand.
  console.onRead = [&](const Screen& s) { messageAfterRefusal = s.RowText(23); };
  console.Keys({key::F2, key::F2});
  EXPECT_EQ(Prompt(name), FileNameResult::Accepted);
  EXPECT_EQ(name, "picked.db");
  EXPECT_NE(messageAfterRefusal.find("To use a file, type its name"), std::string::npos);
}

// The directory part of a file system, enough for the directory functions.
class DirOnlyFileSystem : public FileSystem {
 public:
  // The paths are stored as given, so pass them absolute, with "/" between the parts and none at
  // the end, or lookups by normalized path will miss them. The root is always added.
  explicit DirOnlyFileSystem(std::set<std::string> dirs) : dirs_(std::move(dirs)) {
    dirs_.insert("/");
  }
  IoStatus Open(const std::string&, OpenMode, std::unique_ptr<FileHandle>&) override {
    return IoStatus::NotFound;
  }
  // The lookup respects case and knows only "/" as a separator. Finding "/Work/Data" from
  // "/work/data" or from a name with backslashes is therefore left to the functions under test.
  EntryKind Kind(const std::string& path) override {
    return dirs_.count(Normal(path)) ? EntryKind::Directory : EntryKind::None;
  }
  IoStatus Remove(const std::string&) override { return IoStatus::NotFound; }
  IoStatus Rename(const std::string&, const std::string&) override {
    return IoStatus::NotFound;
  }
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override {
    std::string d = Normal(dir);
    if (!dirs_.count(d)) return IoStatus::PathNotFound;
    out.clear();
    for (const auto& p : dirs_) {
      size_t cut = p.find_last_of('/');
      // A directory directly below the root, such as "/home", has its only slash at 0, where the
      // substring would be empty instead of "/". The root would come out as its own parent, so it
      // is skipped below.
      std::string parent = cut == 0 ? "/" : p.substr(0, cut);
      if (p != "/" && parent == d) out.push_back({p.substr(cut + 1), EntryKind::Directory});
    }
    return IoStatus::Ok;
  }
  std::string CurrentDir() override { return cwd_; }
  IoStatus ChangeDir(const std::string& path) override {
    std::string d = Normal(path);
    // A failed change leaves the current directory as it was, which the "\nothere" case relies on.
    if (!dirs_.count(d)) return IoStatus::PathNotFound;
    cwd_ = d;
    return IoStatus::Ok;
  }
  int changes = 0;

 private:
  // Absolute, without "." and "..", without a trailing "/".
  std::string Normal(const std::string& path) const {
    std::string full = path.empty() || path[0] != '/' ? cwd_ + "/" + path : path;
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs up to and including the end of the text, so the last part is taken without needing a
    // slash after it. Empty parts are skipped, so the double slash made by joining to a root cwd_
    // does no harm.
    while (start <= full.size()) {
      size_t end = full.find('/', start);
      if (end == std::string::npos) end = full.size();
      std::string part = full.substr(start, end - start);
      start = end + 1;
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        // Going up from the root stays at the root.
        if (!parts.empty()) parts.pop_back();
      } else {
        parts.push_back(part);
      }
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
  }
  std::set<std::string> dirs_;
  std::string cwd_ = "/";
};

// Each case starts in /home. When the directory does not exist the result is false and the current
// directory stays, but the file part is still split off. A name with a drive is not split at all
// and counts as entered.
TEST(EnterNameDirectoryTest, Cases) {
  struct Case {
    std::string name;
    bool ok;
    std::string cwd, filePart;
  };
  const std::vector<Case> cases = {
      // The file part as typed: its case, blanks and length (a changed name could be
      // another file's; the open finds it without regard to case).
      {"People.DB", true, "/home", "People.DB"},
      {"my file.db", true, "/home", "my file.db"},
      {"\\Work\\Data\\People.db", true, "/Work/Data", "People.db"},
      {"/work/data/people.db", true, "/Work/Data",
       "people.db"},  // found without regard to case
      {"..\\Work\\people.db", true, "/Work", "people.db"},
      {"\\people.db", true, "/", "people.db"},
      {"\\nothere\\people.db", false, "/home", "people.db"},
      {"\\Work\\averyveryverylongname.db", true, "/Work", "averyveryverylongname.db"},
      {"a:\\work\\people.db", true, "/home",
       "a:\\work\\people.db"},  // no drives: the open refuses it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirOnlyFileSystem fs({"/home", "/Work", "/Work/Data"});
    ASSERT_EQ(fs.ChangeDir("/home"), IoStatus::Ok);
    SavedDirectory saved;
    std::string filePart;
    EXPECT_EQ(EnterNameDirectory(fs, saved, c.name, filePart), c.ok);
    EXPECT_EQ(fs.CurrentDir(), c.cwd);
    EXPECT_EQ(filePart, c.filePart);
    // The old directory is saved in every case, even for a plain name or a failed change, so the
    // return below may be called without looking at the result.
    EXPECT_EQ(saved.path, "/home");
    ReturnToSavedDirectory(fs, saved);
    EXPECT_EQ(fs.CurrentDir(), "/home");
  }
}

}  // namespace
}  // namespace cv::test
