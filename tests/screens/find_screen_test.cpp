// The Find screen: the first page and the pages kept from last time, the search into the
// found set and the Browse screen on it, the Find menu (Find all, Clear, Also find, Invalid
// records), Esc with and without changes, cancelling, and every message of the screen.
#include "screens/find_screen.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/keyscript.h"
#include "screens/entry_fixture.h"
#include "screens/fake_plugs.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"

namespace cv::test {
namespace {

class FindTest : public EntryTest {
 protected:
  FindTest() {
    name = Field("Name", FieldType::Text);
    amount = Field("Amount", FieldType::Number);
    Put(FieldItem(1, 10, 20, FieldType::Text, name));
    Put(FieldItem(2, 10, 10, FieldType::Number, amount));
    ann = Record({{name, "Ann Smith"}, {amount, "5"}});
    bob = Record({{name, "Bob Jones"}, {amount, "12"}});
    cid = Record({{name, "Cid Smithers"}, {amount, "7"}});
    Open();
  }
  std::string Name() { return Cells(2, 9, 20); }
  std::string Title() { return Cells(0, 30, 43); }
  std::vector<std::string> Pages() {
    std::vector<std::string> out;
    LentSlot pages(s(), s().OpenSubtree(1, KeyByte(6) + KeyByte(5)));
    std::string k;
    while (s().StoreNextKey(pages.get(), k)) out.push_back(k);
    return out;
  }
  std::vector<RecordKey> FoundSet() {
    std::vector<RecordKey> out;
    LentSlot found(s(), OpenGroupIfThere(s(), 1, KeyByte(7)));
    std::string k;
    while (found.ok() && s().StoreNextKey(found.get(), k)) out.push_back(k);
    return out;
  }
  // F2, then for each letter the item it names and Enter (a submenu after the first).
  void Menu(std::string_view letters) {
    console.Keys({key::F2});
    for (char c : letters) console.Keys({key::Char(static_cast<uint8_t>(c)), key::Enter});
    Drive();
  }

  FindScreen& find = screens.find;
  FieldKey name, amount;
  RecordKey ann, bob, cid;
};

TEST_F(FindTest, FirstFindMakesPageOneLaterFindShowsTheLastPattern) {
  s().StorePut(1, KeyByte(6) + KeyByte(0), KeyByte(9));  // a stale counter
  rc.screens->MenuFind(rc);
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Find);
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(1)});
  EXPECT_EQ(rc.state.currentRecordKey, KeyByte(1));
  EXPECT_EQ(Message(), kFindPatternText);
  EXPECT_EQ(Title(), "        Find                               ");
  EXPECT_EQ(Name(), std::string(20, '\xFA'));

  Type("smi");
  EXPECT_EQ(Message(), "");
  Keys({key::Enter});
  EXPECT_EQ(Message(), "To find the matching records, press F10.");
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);

  rc.screens->MenuFind(rc);
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(1)});
  EXPECT_EQ(Name(), "smi" + std::string(17, '\xFA'));
}

TEST_F(FindTest, F10BrowsesTheFoundRecordsOnly) {
  rc.screens->MenuFind(rc);
  Type("smi");
  Keys({key::F10});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(rc.state.browseSet, slots::FoundSet);
  EXPECT_EQ(FoundSet(), (std::vector<RecordKey>{ann, cid}));
  EXPECT_EQ(rc.state.foundCount, 2u);
  EXPECT_EQ(Cells(0, 30, 34), "       Browse      2 Records found");
  EXPECT_EQ(Name().substr(0, 9), "Ann Smith");
  EXPECT_EQ(Message(), "");
  Keys({key::PgDn});
  EXPECT_EQ(Name().substr(0, 12), "Cid Smithers");
  Keys({key::PgDn});
  EXPECT_EQ(Message(), kLastPageText);
  EXPECT_EQ(rc.state.currentRecordKey, cid);
}

TEST_F(FindTest, SearchResultsAndTheirMessages) {
  struct Case {
    std::vector<std::string> typed;  // criteria of the name field, one per page
    ScreenMode mode;
    std::string message;
    std::vector<RecordKey> found;
  };
  const Case cases[] = {
      {{""}, ScreenMode::Find, std::string(kEmptyPatternText), {}},
      {{">"}, ScreenMode::Find, std::string(kEmptyPatternText), {}},
      {{"zed"}, ScreenMode::Browse, std::string(kNoMatchText), {}},
      {{"=smith"}, ScreenMode::Browse, "", {ann}},
      {{"=smith", "jones"}, ScreenMode::Browse, "", {ann, bob}},
      {{"", "jones"}, ScreenMode::Browse, "", {bob}},
  };
  for (const Case& c : cases) {
    rc.screens->MenuFind(rc);
    Menu("CA");  // Clear, ALL pages
    for (size_t i = 0; i < c.typed.size(); ++i) {
      if (i > 0) Menu("A");  // Also find
      Type(c.typed[i]);
    }
    Keys({key::F10});
    EXPECT_EQ(rc.state.screenMode, c.mode) << c.typed[0];
    EXPECT_EQ(Message(), c.message) << c.typed[0];
    EXPECT_EQ(FoundSet(), c.found) << c.typed[0];
    if (rc.state.screenMode == ScreenMode::Find) {
      // The Find screen stays with its menu line back.
      EXPECT_EQ(Prompt().substr(0, 12), "_ Show index");
      Keys({key::Esc});
    }
  }
}

TEST_F(FindTest, AlsoFindTitlesAndStepsThroughPages) {
  rc.screens->MenuFind(rc);
  Type("ann");
  Menu("A");
  EXPECT_EQ(rc.state.currentRecordKey, KeyByte(2));
  EXPECT_EQ(Cells(0, 35, 9), "Also Find");
  EXPECT_EQ(Cells(24, 2, 1), "_");
  Type("bob");
  Keys({key::PgUp});
  EXPECT_EQ(Name().substr(0, 3), "ann");
  Keys({key::PgDn});
  EXPECT_EQ(Name().substr(0, 3), "bob");
  Keys({key::F10});
  EXPECT_EQ(FoundSet(), (std::vector<RecordKey>{ann, bob}));
}

TEST_F(FindTest, ClearOnePageAndAllPages) {
  rc.screens->MenuFind(rc);
  Type("ann");
  Menu("A");
  Type("bob");
  // One page of two: the other page becomes current, no message.
  Menu("CO");
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(1)});
  EXPECT_EQ(rc.state.currentRecordKey, KeyByte(1));
  EXPECT_EQ(Name().substr(0, 3), "ann");
  EXPECT_EQ(Message(), "");
  // The only page: an empty new page.
  Menu("CO");
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(3)});
  EXPECT_EQ(Name(), std::string(20, '\xFA'));
  EXPECT_EQ(Message(), kPageClearedText);
  // All pages.
  Type("x");
  Menu("A");
  Menu("CA");
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(5)});
  EXPECT_EQ(Message(), kAllPagesClearedText);
  EXPECT_EQ(Cells(0, 35, 9), "   Find  ");
  // Esc in the Clear menu clears nothing.
  Type("y");
  Keys({key::F2, key::Char('C'), key::Enter, key::Esc});
  EXPECT_EQ(Pages(), std::vector<std::string>{KeyByte(5)});
}

TEST_F(FindTest, EscWithoutChangesBringsBackTheBrowseAsItWas) {
  // Browsing the found set, sorted, on its second record.
  rc.screens->MenuFind(rc);
  Type("smi");
  Keys({key::F10, key::PgDn});
  rc.state.sortedFlag = true;
  rc.screens->MenuFind(rc);
  EXPECT_FALSE(rc.state.sortedFlag);
  Keys({key::Esc});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(rc.state.browseSet, slots::FoundSet);
  EXPECT_EQ(rc.state.currentRecordKey, cid);
  EXPECT_TRUE(rc.state.sortedFlag);
  EXPECT_EQ(Name().substr(0, 12), "Cid Smithers");

  // After typing, Esc browses all records unsorted; the found set leaves the file.
  s().StorePutEmpty(1, KeyByte(9) + '\0');
  rc.screens->MenuFind(rc);
  Type("q");
  Keys({key::Esc});
  EXPECT_EQ(rc.state.browseSet, slots::RecordsCursor);
  EXPECT_FALSE(rc.state.sortedFlag);
  EXPECT_EQ(rc.state.currentRecordKey, ann);
  EXPECT_FALSE(s().StoreHas(1, KeyByte(9)));  // the found set had been browsed
  EXPECT_FALSE(s().StoreHas(1, KeyByte(7)));
  EXPECT_EQ(Cells(0, 55, 9), "3 Records");
}

TEST_F(FindTest, FindAllGoesBackToTheRecordLeft) {
  Keys({key::PgDn});
  ASSERT_EQ(rc.state.currentRecordKey, bob);
  s().StorePutEmpty(1, KeyByte(9) + '\0');
  rc.screens->MenuFind(rc);
  Type("=smith");
  Menu("F");
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(rc.state.browseSet, slots::RecordsCursor);
  EXPECT_EQ(rc.state.currentRecordKey, bob);
  EXPECT_EQ(Name().substr(0, 9), "Bob Jones");
  EXPECT_FALSE(s().StoreHas(1, KeyByte(9)));
  // The pages stay for the next Find.
  rc.screens->MenuFind(rc);
  EXPECT_EQ(Name().substr(0, 6), "=smith");
}

TEST_F(FindTest, InvalidRecordsBrowsesTheMarkedRecords) {
  rc.screens->MenuFind(rc);
  Menu("I");
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Browse);
  EXPECT_EQ(rc.state.browseSet, slots::FoundSet);
  EXPECT_EQ(rc.state.foundCount, 0u);
  EXPECT_EQ(Message(), kNoInvalidRecordsText);

  MarkInvalid(bob, amount);
  MarkInvalid(cid, name);
  MarkInvalid(cid, amount);
  rc.screens->MenuFind(rc);
  Menu("I");
  EXPECT_EQ(FoundSet(), (std::vector<RecordKey>{bob, cid}));
  EXPECT_EQ(rc.state.foundCount, 2u);
  EXPECT_EQ(Message(), kInvalidRecordsText);
  EXPECT_EQ(Name().substr(0, 9), "Bob Jones");
}

TEST_F(FindTest, EscDuringTheSearchCancelsIt) {
  int polls = 0;
  find.cancelRequested = [&](RecordContext&) { return ++polls > 1; };
  rc.screens->MenuFind(rc);
  Type("smi");
  Keys({key::F10});
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Find);
  EXPECT_EQ(Message(), kSearchCancelledText);
  EXPECT_EQ(FoundSet(), std::vector<RecordKey>{});
  // The prompt was shown while searching; the menu line is back.
  EXPECT_EQ(Prompt().substr(0, 12), "_ Show index");
}

TEST_F(FindTest, KeysTypedAheadOfAShortSearchAreKept) {
  rc.screens->MenuFind(rc);
  Type("smi");
  Keys({key::F10, key::PgDn});
  EXPECT_EQ(rc.state.currentRecordKey, cid);
  EXPECT_EQ(console.beeps, 0);
}

TEST_F(FindTest, ShowIndexGoesToTheRecordCommands) {
  rc.screens->MenuFind(rc);
  Menu("S");
  EXPECT_EQ(Message(), kNotAvailableText);
  EXPECT_EQ(console.beeps, 0);
  CountingCommands commands;
  rc.plugs.commands = &commands;
  Menu("S");
  EXPECT_EQ(commands.ran, "ShowIndex;");
  EXPECT_EQ(rc.state.screenMode, ScreenMode::Find);
}

// A program stopped without closing the file (a crash, a kill): the store ends at its last
// commit, here the idle commit after the keys, and the file is opened again as at start. It
// browses what it browsed then: the found set only when a search made it, else all records,
// and never sorted by the empty mark an open leaves.
struct CrashCase {
  const char* what;
  const char* keys;  // a key script
  int browseSet;
  uint32_t found;
};

void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.what; }

class ReopenAfterCrashTest : public FindTest,
                             public ::testing::WithParamInterface<CrashCase> {};

TEST_P(ReopenAfterCrashTest, BrowsesWhatWasBrowsedAtTheLastCommit) {
  const CrashCase& c = GetParam();
  const KeyScript script = ParseKeyScript(c.keys);
  ASSERT_TRUE(script.ok()) << script.error;
  for (const ScriptItem& item : script.items) console.Keys({item.code});
  Drive();
  s().FlushStore();
  w_.fs.PowerCut();

  Store again(w_.io, w_.events, 64);
  ASSERT_TRUE(OpenDatabase(again, 1, "/t.db"));
  RecordContext reopened{dialog, again, 1};
  OpenRecordSets(reopened);
  EXPECT_EQ(reopened.state.browseSet, c.browseSet);
  EXPECT_EQ(reopened.state.foundCount, c.found);
  EXPECT_FALSE(reopened.state.sortedFlag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReopenAfterCrashTest,
    ::testing::Values(
        CrashCase{"opened only", "", slots::RecordsCursor, 0},
        CrashCase{"a record added", "<F2>A<Enter>Dee<F10>", slots::RecordsCursor, 0},
        CrashCase{"a search that found two", "<F2>F<Enter>smi<F10>", slots::FoundSet, 2},
        CrashCase{"a search that found none", "<F2>F<Enter>zzz<F10>", slots::FoundSet, 0},
        CrashCase{"Find all after a search", "<F2>F<Enter>smi<F10><F2>F<Enter><F2>F<Enter>",
                  slots::RecordsCursor, 0},
        CrashCase{"Esc from a changed pattern", "<F2>F<Enter>smi<F10><F2>F<Enter>x<Esc>",
                  slots::RecordsCursor, 0},
        CrashCase{"an empty pattern, then Esc", "<F2>F<Enter><F10><Esc>", slots::RecordsCursor,
                  0},
        CrashCase{"an empty pattern on the Find screen", "<F2>F<Enter><F10>",
                  slots::RecordsCursor, 0},
        CrashCase{"the found records removed",
                  "<F2>F<Enter>smi<F10><F2>R<Enter><Right><Enter><Enter><Enter>",
                  slots::RecordsCursor, 0}),
    [](const ::testing::TestParamInfo<CrashCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
}  // namespace cv::test
