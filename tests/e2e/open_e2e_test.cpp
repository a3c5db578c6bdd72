// Opening real databases from the file-name field: the open checks, the two conversion
// questions and the version stamping, seen on the screen and in the file afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "database/catalogue.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "store/store.h"
#include "support/e2e_process.h"
#include "support/e2e_screens.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::Cp437;
using test::RowCells;

// Every test makes its file in a temporary directory, drives the program over it with a script of
// keys, and then judges two things: the screens captured on the way and what is left in the file.
// Store-level tests write and read through DiskStore, while the last test uses raw bytes, since
// its inputs are not usable databases. DiskStore and the program meet only in the files, so a file
// is closed before a run and reopened after it. Refusals are run before acceptances on the same
// file, which shows that refusing leaves it convertible.
const std::string kConvertVersion =
    Cp437("To convert this into a Version 2 file, press ◄──┘.  To cancel, press Esc.");
const std::string kConvertFile =
    Cp437("To convert this into a Corvanta file, press ◄──┘.  To cancel, press Esc.");

std::string Setting(uint8_t n) { return KeyByte(cat::Settings) + KeyByte(n); }
// The length byte counts the trailing blank too: "2.00 " gives (2)(10), a byte 5, then the five
// characters.
std::string VersionKey(std::string_view v) {
  return Setting(settings::Versions) + static_cast<char>(v.size()) + std::string(v);
}

// A store on the test's directory, for making files before a run and reading them after.
class DiskStore {
 public:
  explicit DiskStore(const std::string& dir) : fs_(dir) {}
  // A failed ASSERT returns only from the function or lambda it stands in, so the calling test
  // goes on with the failure recorded.
  void Create(const std::string& name, const std::function<void(Store&)>& change) {
    ASSERT_TRUE(CreateDatabase(store(), 1, name));
    change(store());
    store().CloseStoreFile(1);
  }
  void Read(const std::string& name, const std::function<void(Store&)>& look) {
    ASSERT_TRUE(store().OpenStoreFile(1, name)) << int(store().fileError());
    look(store());
    // Create and Read both use file number 1, so each releases it for the next call. This line
    // also runs when an ASSERT inside `look` has failed.
    store().CloseStoreFile(1);
  }

 private:
  Store& store() { return over_.store; }

  // Must stay above over_, which is built from it: members are initialized in declaration order.
  PosixFileSystem fs_;
  test::StoreOver over_{fs_};
};

class OpenE2E : public ::testing::Test {
 protected:
  // Runs the program with the keys; the database they open (`file`, when it is one) checks
  // clean afterwards.
  std::vector<test::ScreenLines> Run(const std::string& keys, const std::string& file = "") {
    const test::ProcessResult r =
        test::RunProcess(test::BuiltProgram("corvanta"), {"--keys", keys}, dir.path());
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_EQ(r.status, 0) << r.err;
    if (!file.empty()) {
      EXPECT_TRUE(test::ChecksClean(dir.path(), file));
    }
    // One entry for each <screen> in the keys, in order, then the screen the run ended on. Tests
    // check the size before indexing.
    return test::SplitScreens(r.out);
  }
  static std::string Title(const test::ScreenLines& s) { return RowCells(s, 0); }
  static std::string Prompt(const test::ScreenLines& s) { return RowCells(s, 24); }
  static std::string Message(const test::ScreenLines& s) {
    // The text inside the rule, without the rule and the blanks that frame it.
    const std::string row = RowCells(s, 23);
    const size_t first = row.find_first_not_of("\xC4 ");
    // A row of nothing but rule and blanks has no text, and substr would throw on npos.
    if (first == std::string::npos) return "";
    const size_t last = row.find_last_not_of("\xC4 ");
    return row.substr(first, last - first + 1);
  }
  test::TempDir dir;
  DiskStore disk{dir.path()};
};

TEST_F(OpenE2E, ANewDatabaseOpensIsStampedAndClosesOnEsc) {
  disk.Create("people.db", [](Store&) {});
  auto screens = Run("people<Enter><screen><Esc><Enter><screen><Esc>", "people.db");
  ASSERT_GE(screens.size(), 2u);
  EXPECT_NE(Title(screens[0]).find("Browse"), std::string::npos);
  EXPECT_NE(Title(screens[1]).find("CORVANTA"), std::string::npos);
  EXPECT_EQ(Message(screens[1]),
            Cp437("To use a file, type its name and press ◄──┘. To exit, press Esc."));
  // Opened twice: one (2)(10) key for the version, (2)(9) unchanged.
  Run("people<Enter><Esc><Enter><Esc>", "people.db");
  disk.Read("people.db", [](Store& s) {
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::Version), v));
    EXPECT_EQ(v, "2.00 ");
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::MadeBy), v));
    EXPECT_EQ(v, "2.00 ");
    EXPECT_TRUE(s.StoreHas(1, VersionKey("2.00 ")));
    const int set = s.OpenSubtree(1, Setting(settings::Versions));
    ASSERT_GE(set, 0);
    std::string k;
    int n = 0;
    while (s.StoreNextKey(set, k)) ++n;
    // The version is part of the key itself, so opening again with the same version finds its key
    // instead of adding a second.
    EXPECT_EQ(n, 1);
    s.CloseSlot(set);
  });
}

TEST_F(OpenE2E, AFileOfAnOldVersionIsOfferedTheConversion) {
  // Overwrites the version CreateDatabase stored. As a number 3.10 is above 2.00, yet the program
  // still calls the file old.
  disk.Create("old.db", [](Store& s) { s.StorePut(1, Setting(settings::Version), "3.10"); });
  auto screens = Run("old<Enter><screen><Esc><screen><Esc>", "old.db");
  ASSERT_GE(screens.size(), 2u);
  // Searched for, not compared, because the row comes back padded to the full screen width.
  EXPECT_NE(Prompt(screens[0]).find(kConvertVersion), std::string::npos);
  EXPECT_EQ(Message(screens[1]),
            "This file was made by an old version.  Use another file, or press Esc to exit.");
  disk.Read("old.db", [](Store& s) {
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::Version), v));
    EXPECT_EQ(v, "3.10") << "a refused conversion leaves the file as it was";
  });

  // The first Enter submits the name and the second accepts the conversion.
  Run("old<Enter><Enter><Esc><Enter><Esc>", "old.db");
  disk.Read("old.db", [](Store& s) {
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::Version), v));
    EXPECT_EQ(v, "2.00 ");
    // (2)(9) keeps the version that made the file (CreateDatabase wrote it).
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::MadeBy), v));
    EXPECT_EQ(v, "2.00 ");
  });
}

TEST_F(OpenE2E, AFileWithoutVersionsKeepsAQuestionMark) {
  disk.Create("bare.db", [](Store& s) {
    // With both keys gone there is no earlier version to keep, so MadeBy becomes "?" while Version
    // gets the current one.
    s.StoreDelete(1, Setting(settings::Version));
    s.StoreDelete(1, Setting(settings::MadeBy));
  });
  Run("bare<Enter><Enter><Esc><Enter><Esc>", "bare.db");
  disk.Read("bare.db", [](Store& s) {
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::MadeBy), v));
    EXPECT_EQ(v, "?");
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::Version), v));
    EXPECT_EQ(v, "2.00 ");
  });
}

TEST_F(OpenE2E, AStoreOfAnotherProgramIsOfferedTheFileMark) {
  // Only the mark is removed; the version keys stay, so the question must come from the mark
  // alone.
  disk.Create("other.db", [](Store& s) { s.StoreDelete(1, Setting(settings::Converted)); });
  auto screens = Run("other<Enter><screen><Esc><Esc>", "other.db");
  ASSERT_GE(screens.size(), 1u);
  EXPECT_NE(Prompt(screens[0]).find(kConvertFile), std::string::npos);
  disk.Read("other.db",
            [](Store& s) { EXPECT_FALSE(s.StoreHas(1, Setting(settings::Converted))); });

  Run("other<Enter><Enter><Esc><Enter><Esc>", "other.db");
  disk.Read("other.db", [](Store& s) {
    std::string v;
    EXPECT_TRUE(s.StoreGet(1, Setting(settings::Converted), v));
    EXPECT_EQ(v, "1");
  });
}

TEST_F(OpenE2E, FilesThatAreNotDatabases) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;
  };
  std::string otherStamp(1024, '\0');
  // A new file's two pages, but with the stamp "HBAM2205DEC84".
  otherStamp[0] = 1;
  otherStamp[4] = 2;
  otherStamp[6] = 1;
  otherStamp[8] = 5;
  // The explicit length is needed because the literal starts with a zero byte, where a plain
  // conversion would stop. Replacing 5 bytes by 5 keeps the size at 1024.
  otherStamp.replace(10, 5, std::string("\x00\x02\x02\x00\xC0", 5));
  // Offsets from 512 on fall in the second page.
  otherStamp[512 + 6] = 1;
  otherStamp[512 + 8] = 16;
  otherStamp.replace(512 + 10, 16,
                     std::string("\x00\x0D"
                                 "HBAM2205DEC84\xC0",
                                 16));
  const std::vector<Case> cases = {
      {"text.db", "just some text\n",
       "This is not a Corvanta file.  Type another filename or press Esc to exit."},
      {"empty.db", "",
       "This is not a Corvanta file.  Type another filename or press Esc to exit."},
      {"stamp.db", otherStamp,
       "This file was made by an old version.  Type another, or press Esc to exit."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.WriteFile(c.name, c.bytes);
    // No file is passed to Run, so the check for a clean database is skipped for these inputs.
    auto screens = Run(c.name + "<Enter><screen><Esc>");
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(Message(screens[0]), c.message);
    std::string after;
    ASSERT_TRUE(dir.ReadFile(c.name, after));
    EXPECT_EQ(after, c.bytes) << "a refused file is not changed";
  }
}

}  // namespace
}  // namespace cv
