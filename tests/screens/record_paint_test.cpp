// The record display: the status line, the menu line, and painting the current record's
// values through the layout on the different record screens.
#include "screens/record_paint.h"

#include <gtest/gtest.h>

#include "screens/cursor_steps.h"
#include "screens/fake_plugs.h"
#include "screens/record_screen_fixture.h"
#include "ui/screen_frame.h"

namespace cv::test {
namespace {

// Checks the characters and attributes that the record display leaves in the screen cells, from
// the count text and the inverted attribute up to whole records painted through a layout. Open()
// paints once in Browse; after that the tests change rc.state directly and call the painter again,
// because a change of state paints nothing by itself. While the layout is not scrolled, layout
// line n stands on screen row n + 1 and layout column c in cell c - 1. Summaries and linked values
// come from fakes hung into rc.plugs.
TEST(RecordCountText, SingularStandsOneColumnFurtherRight) {
  const struct {
    uint32_t count;
    bool found;
    std::string text;
    int lastColumn;
  } cases[] = {
      {1, false, "1 Record", 64},         {0, false, "      0 Records", 63},
      {12, false, "     12 Records", 63}, {4000000000u, false, "4000000000 Records", 63},
      {1, true, "1 Record found", 64},    {7, true, "     7 Records found", 63},
  };
  for (const auto& c : cases) {
    int column = -1;
    // RecordCountText also sets the column where the text starts. "      0 Records" is 15
    // characters and ends at 63, so it starts at 49. The ten digits of 4000000000 make 18
    // characters, and the start moves left to 46 while the end stays.
    const std::string text = RecordCountText(c.count, c.found, column);
    EXPECT_EQ(text, c.text) << c.count;
    EXPECT_EQ(column + static_cast<int>(text.size()) - 1, c.lastColumn) << c.count;
  }
}

TEST(InvertedAttribute, ColourSwapsNibblesMonochromeUsesInverse) {
  EXPECT_EQ(InvertedAttribute(0x0B, true), 0xB0);
  EXPECT_EQ(InvertedAttribute(0x1E, true), 0xE1);
  // In both monochrome cases the result is 0x70 plus the 0x08 bit of the original: 0x0B has that
  // bit and gives 0x78, 0x03 lacks it and gives 0x70.
  EXPECT_EQ(InvertedAttribute(0x0B, false), 0x78);
  EXPECT_EQ(InvertedAttribute(0x03, false), 0x70);
}

class PaintTest : public RecordScreenTest {
 protected:
  // Fills the store only. Each test adds its own items and records before it calls Open(), which
  // loads the layout and the record sets. The values start at cell 7, after the labels.
  PaintTest() {
    name = Field("Name", FieldType::Text);
    city = Field("City", FieldType::Text);
    Text(1, 1, "Name:");
    Put(FieldItem(1, 8, 10, FieldType::Text, name));
    Text(2, 1, "City:");
    Put(FieldItem(2, 8, 6, FieldType::Text, city));
  }
  FieldKey name, city;
};

TEST_F(PaintTest, StatusLineShowsTitleCountAndSorted) {
  Record({{name, "Ann"}});
  Open();
  EXPECT_EQ(Cells(0, 37, 6), "Browse");
  EXPECT_EQ(Cells(0, 57, 8), "1 Record");
  EXPECT_EQ(dialog.helpTopic, help::BrowseAll);
  EXPECT_EQ(screen.At(0, 57).attr, attr::Frame);

  Record({{name, "Bob"}});
  // Record() updates the stored count (2)(4), but the status line shows the count held in the
  // state, so the test sets that by hand.
  rc.state.recordCount = 2;
  rc.state.sortedFlag = true;
  ShowStatusLine(rc);
  EXPECT_EQ(Cells(0, 49, 15), "      2 Records");
  // The singular "1 Record" covered columns 57 to 64 and the plural ends at 63, so the last "d"
  // would remain if column 64 were not blanked.
  EXPECT_EQ(Cells(0, 64, 1), " ");
  EXPECT_EQ(Cells(0, 66, 6), "sorted");

  rc.state.sortedFlag = false;
  rc.state.browseSet = slots::FoundSet;
  rc.state.foundCount = 1;
  ShowStatusLine(rc);
  EXPECT_EQ(Cells(0, 51, 14), "1 Record found");
  EXPECT_EQ(Cells(0, 66, 6), "      ");
  EXPECT_EQ(dialog.helpTopic, help::BrowseFound);
}

TEST_F(PaintTest, MenuLineByScreenAndInvalidFlag) {
  Record({{name, "Ann"}});
  Open();
  const struct {
    ScreenMode mode;
    bool invalid;
    std::string line;
    int topic;
  } cases[] = {
      {ScreenMode::Browse, false,
       " _ Find _ Add _ Modify _ Remove _ Sort _ Output _ Layout _ Version _ Zoom", -1},
      {ScreenMode::Modify, false, "  _ Show index  _ Ditto  _ Validation  _ Undo  _ Zoom",
       help::Modify},
      {ScreenMode::Modify, true,
       "  _ Show index  _ Ditto  _ Validation  _ Undo  _ Zoom  _ Override", help::InvalidValue},
      {ScreenMode::Add, false,
       "  _ Show index  _ Import from file  _ Ditto  _ Validation  _ Preset  _ Zoom",
       help::Add},
  };
  for (const auto& c : cases) {
    // -1 is a mark: the Browse case expects it back, which shows that the Browse menu leaves the
    // help topic alone.
    dialog.helpTopic = -1;
    rc.state.screenMode = c.mode;
    rc.state.invalidValue = c.invalid;
    ShowScreenMenu(rc);
    std::string row = screen.RowText(24);
    // Only trailing blanks are cut, since the leading ones belong to the expected line. On a blank
    // row npos + 1 becomes 0 and the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.line) << static_cast<int>(c.mode);
    EXPECT_EQ(dialog.helpTopic, c.topic) << static_cast<int>(c.mode);
  }
}

TEST_F(PaintTest, EmptyFieldIsBlankOnBrowseAndDottedOnModify) {
  Record({{name, "Ann"}});
  Open();
  EXPECT_EQ(Cells(2, 0, 17), "Name:  Ann       ");
  EXPECT_EQ(Cells(3, 0, 14), "City:         ");
  EXPECT_EQ(screen.At(2, 7).attr, kFieldAttribute);
  EXPECT_EQ(screen.At(2, 0).attr, kTextAttribute);

  rc.state.screenMode = ScreenMode::Modify;
  // The two numbers are screen rows, both included; 2 to 22 is the whole work area.
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(Cells(2, 7, 10), "Ann\xFA\xFA\xFA\xFA\xFA\xFA\xFA");
  EXPECT_EQ(Cells(3, 7, 6), std::string(6, '\xFA'));
}

TEST_F(PaintTest, ParagraphMarkHiddenOnBrowseShownOnModify) {
  Record({{name, "Ann\x11"}});
  Open();
  EXPECT_EQ(Cells(2, 7, 10), "Ann       ");
  rc.state.screenMode = ScreenMode::Modify;
  PaintRecord(rc, 2, 22);
  // The mark takes a cell of its own: three letters, the mark and six dots fill the width of 10.
  EXPECT_EQ(Cells(2, 7, 10), "Ann\x11\xFA\xFA\xFA\xFA\xFA\xFA");
}

TEST_F(PaintTest, ValueWiderThanItemIsCut) {
  Record({{city, "Copenhagen"}});
  Open();
  EXPECT_EQ(Cells(3, 7, 7), "Copenh ");
  // Cell 13 is the first one after City (7 + 6). Its text attribute shows that neither the value
  // nor the field's colour runs past the item.
  EXPECT_EQ(screen.At(3, 13).attr, kTextAttribute);
}

TEST_F(PaintTest, DisplayOptionsFormatValuesButNotFindCriteria) {
  const FieldKey amount = Field("Amount", FieldType::Number);
  LayoutItem item = FieldItem(3, 8, 12, FieldType::Number, amount);
  item.format = 0x20 | 2;  // right justified, currency, commas, 2 digits
  Put(item);
  Record({{amount, "1200"}});
  Open();
  const struct {
    ScreenMode mode;
    std::string cells;
  } cases[] = {
      {ScreenMode::Browse, "  $1,200.00 "},
      {ScreenMode::Modify, "  $1,200.00 "},
      // A criterion such as "100..200" is text: shown as typed, like an item without options.
      {ScreenMode::Find, "1200" + std::string(8, '\xFA')},
  };
  for (const auto& c : cases) {
    rc.state.screenMode = c.mode;
    PaintRecord(rc, 2, 22);
    EXPECT_EQ(Cells(4, 7, 12), c.cells) << static_cast<int>(c.mode);
  }
}

TEST_F(PaintTest, InvalidValueInvertedOnModifyOnly) {
  const RecordKey r = Record({{name, "Ann"}, {city, "Rome"}});
  MarkInvalid(r, city);
  Open();
  // The count comes from the marks (20)(record)(field) and does not depend on the screen mode;
  // only the inversion does.
  EXPECT_EQ(InvalidValueCount(rc, r), 1);
  EXPECT_EQ(screen.At(3, 7).attr, kFieldAttribute);
  rc.state.screenMode = ScreenMode::Modify;
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(screen.At(3, 7).attr, InvertedAttribute(kFieldAttribute, true));
  EXPECT_EQ(screen.At(2, 7).attr, kFieldAttribute);
  // PaintItem leaves the inversion out.
  LayoutItem item;
  // The position is given in layout line and column, not in screen cells. The item found here is
  // the City field just painted inverted, so PaintItem has to overwrite the inversion.
  ASSERT_TRUE(ItemEntryAt(s(), slots::CurrentItemsCursor, 2, 8, item));
  PaintItem(rc, item);
  EXPECT_EQ(screen.At(3, 7).attr, kFieldAttribute);
  ASSERT_TRUE(ItemEntryAt(s(), slots::CurrentItemsCursor, 1, 8, item));
  EXPECT_EQ(item.field, name);
}

TEST_F(PaintTest, InvalidCountMessages) {
  const RecordKey r = Record({{name, "Ann"}, {city, "Rome"}});
  Open();
  rc.state.screenMode = ScreenMode::Modify;
  ShowInvalidCount(rc);
  EXPECT_EQ(Message(), "");
  // The mark is written after Open(), so the count has to be read from the store at each call.
  MarkInvalid(r, city);
  ShowInvalidCount(rc);
  EXPECT_EQ(Message(), "There is 1 invalid field in this record.");
  MarkInvalid(r, name);
  ShowInvalidCount(rc);
  EXPECT_EQ(Message(), "There are 2 invalid fields in this record.");
  // Clears the last message, so that an empty line afterwards proves that Browse wrote none.
  ShowMessage(dialog, "");
  rc.state.screenMode = ScreenMode::Browse;
  ShowInvalidCount(rc);
  EXPECT_EQ(Message(), "");
}

TEST_F(PaintTest, NoRecordClearsTheWorkAreaAndMarks) {
  Record({{name, "Ann"}});
  Record({{name, "Bob"}});
  Open();
  EXPECT_EQ(Cells(0, 72, 7), "  Pg \x19 ");
  rc.state.currentRecordKey = NoRecordKey();
  // Only rows 5 and 6 are asked for, yet row 2 is expected blank: without a record the work area
  // is cleared beyond the given rows.
  PaintRecord(rc, 5, 6);
  EXPECT_EQ(Cells(2, 0, 80), std::string(80, ' '));
  EXPECT_EQ(Cells(0, 72, 7), "       ");
}

TEST_F(PaintTest, SummaryAndLookupItemsComeOnlyFromTheirUnits) {
  const FieldKey total = Field("Total", FieldType::Summary);
  Put(FieldItem(4, 8, 8, FieldType::Summary, total));
  LayoutItem linked = FieldItem(5, 8, 8, FieldType::Text, name);
  // The link path makes this a lookup item. Although it names the Name field, "Ann" must not
  // appear in it.
  linked.linkPath = "\x05other";
  Put(linked);
  Record({{name, "Ann"}});
  Open();
  EXPECT_EQ(Cells(5, 7, 8), "        ");
  EXPECT_EQ(Cells(6, 7, 8), "        ");

  int summaries = 0;
  FakeCalculations calculations;
  calculations.summaryValue = [&](const SummaryRequest& request, SummaryWalkWatch&,
                                  std::string& value, bool& computed) {
    ++summaries;
    EXPECT_EQ(request.field, total);
    EXPECT_EQ(request.layoutRow, 4);
    value = "42";
    computed = false;
    return true;
  };
  rc.plugs.calculations = &calculations;
  FakeLinkedFiles linkedFiles;
  rc.plugs.linkedFiles = &linkedFiles;
  linkedFiles.lookupLines = [&](const LayoutItem&, std::vector<std::string>& lines) {
    lines = {"Linked"};
    return true;
  };
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(Cells(5, 7, 8), "42      ");
  EXPECT_EQ(Cells(6, 7, 8), "Linked  ");
  // On Add a summary is blank and the unit is not asked.
  rc.state.screenMode = ScreenMode::Add;
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(Cells(5, 7, 8), "        ");
  // Still 1 after two paints: the Browse paint asked once and the Add paint not at all.
  EXPECT_EQ(summaries, 1);
}

TEST_F(PaintTest, KeysTypedWhileASummaryIsComputedAreDropped) {
  const FieldKey total = Field("Total", FieldType::Summary);
  Put(FieldItem(4, 8, 8, FieldType::Summary, total));
  Record({{name, "Ann"}});
  Open();
  FakeCalculations calculations;
  calculations.summaryValue = [&](const SummaryRequest&, SummaryWalkWatch& watch,
                                  std::string& value, bool& computed) {
    // WalkStarts puts the prompt on row 24 while the value is computed. Afterwards the two waiting
    // PgDn keys must be gone and the menu must stand on that row again.
    watch.WalkStarts();
    EXPECT_EQ(Prompt(), kSummaryPromptText);
    value = "7";
    computed = true;
    return true;
  };
  rc.plugs.calculations = &calculations;
  console.Keys({key::PgDn, key::PgDn});
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(console.keysLeft(), 0u);
  EXPECT_EQ(Cells(24, 0, 7), " _ Find");
  EXPECT_EQ(Cells(5, 7, 2), "7 ");
}

TEST_F(PaintTest, MultiLineItemAboveTheScreenPaintsItsVisibleLines) {
  const FieldKey notes = Field("Notes", FieldType::Text);
  Put(FieldItem(20, 8, 12, FieldType::Text, notes, 4));
  const RecordKey r = Record({{name, "Ann"}});
  Lines(r, notes, {"one ", "two ", "three ", "four\x11"});
  Open();
  EXPECT_EQ(Cells(21, 7, 12), "one         ");
  EXPECT_EQ(Cells(22, 7, 12), "two         ");

  // Layout line 22 at screen row 2: the item starts two lines above the screen.
  screen.layoutScrollRow = 21;
  // Setting layoutScrollRow moves nothing on the screen, so the old rows are cleared by hand
  // before painting.
  screen.ClearRows(2, 22, attr::Text);
  PaintRecord(rc, 2, 22);
  EXPECT_EQ(Cells(2, 7, 12), "three       ");
  EXPECT_EQ(Cells(3, 7, 12), "four        ");
  EXPECT_EQ(Cells(4, 7, 12), std::string(12, ' '));
  // Only the last row of the screen: the item's first line there.
  screen.layoutScrollRow = 0;
  screen.ClearRows(2, 22, attr::Text);
  PaintRecord(rc, 22, 22);
  EXPECT_EQ(Cells(21, 7, 12), std::string(12, ' '));
  EXPECT_EQ(Cells(22, 7, 12), "two         ");
}

}  // namespace
}  // namespace cv::test
