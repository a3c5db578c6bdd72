// The Layout screen: the picture of a layout, stepping through layouts, the view over the
// grid, the choice it leaves behind and the find criteria it prunes.
#include "screens/layout_screen.h"

#include <gtest/gtest.h>

#include "screens/record_screen_fixture.h"
#include "ui/fake_macros.h"

namespace cv::test {
namespace {

// Checks the text picture of a single item, then runs the Layout screen with queued keys over a
// file of three layouts. The fixture builds the layouts, Run notes what stands on the screen at
// each read, and the stored choice or criteria are checked after the screen is left. The last test
// reaches the same screen through Browse, which must then paint by the new choice.
TEST(LayoutItemPicture, TextBlanksAndFieldBars) {
  LayoutItem text;
  text.text = "Due on ";
  text.width = 7;
  EXPECT_EQ(LayoutItemPicture(text), "Due\xFAon\xFA");

  LayoutItem field;
  field.type = FieldType::Number;
  field.field = KeyByte(1);
  field.width = 5;
  const struct {
    uint8_t sizeBits;
    bool linked;
    std::string picture;
  } cases[] = {
      {0, false, "\x16\x16\x16\x16\x16"}, {1, false, "\x16\x16\x16\x16\x1D"},
      {5, false, "\x16\x16\x16\x16\x12"}, {0, true, "\x07\x07\x07\x07\x07"},
      {5, true, "\x07\x07\x07\x07\x12"},
  };
  // The link changes the bar and the size bits only its last character: width 5 with bits 5 and a
  // link gives four \x07 and then \x12.
  for (const auto& c : cases) {
    field.flags = PackItemFlags(1, c.sizeBits);
    field.linkPath = c.linked ? "\x04link" : "";
    EXPECT_EQ(LayoutItemPicture(field), c.picture) << int(c.sizeBits) << c.linked;
  }
}

class LayoutScreenTest : public RecordScreenTest {
 protected:
  // The tests name the layouts by the literal ids 1, 2 and 3, so the order of creation matters.
  // Layout line n is painted on screen row n + 1, which is why row 2 tells the layouts apart.
  LayoutScreenTest() {
    name = Field("Name", FieldType::Text);
    city = Field("City", FieldType::Text);
    // Layout 1: "Name" and Name; layout 2: City far right; layout 3: both.
    Text(1, 1, "First one");
    Put(FieldItem(2, 1, 10, FieldType::Text, name));
    const LayoutId two = CreateLayout(s(), 1);
    Text(1, 1, "Second", two);
    Put(FieldItem(3, 121, 8, FieldType::Text, city), two);
    const LayoutId three = CreateLayout(s(), 1);
    Text(1, 1, "Third", three);
    Put(FieldItem(2, 1, 10, FieldType::Text, name), three);
    Put(FieldItem(3, 1, 10, FieldType::Text, city), three);
  }
  LayoutId Current() { return StoredLayoutChoice(s(), 1, 1); }
  // Runs the screen over the queued keys; `seen` gets (message, row 2 text) at each read.
  void Run(int line, int column, std::function<void(LayoutId&)> macro = nullptr) {
    // The hook runs before a key is taken, so seen[i] is the screen after i keys.
    console.onRead = [&](const Screen&) { seen.emplace_back(Message(), Cells(2, 0, 20)); };
    macros.layoutChoice = macro;
    dialog.keys.PlugMacros(macros);
    LayoutScreen(dialog, s(), 1, line, column);
  }
  FieldKey name, city;
  std::vector<std::pair<std::string, std::string>> seen;
  FakeMacros macros;
};

TEST_F(LayoutScreenTest, StepsThroughTheLayoutsAndKeepsTheOneShown) {
  PutLayoutChoice(s(), 1, 1, 2);
  console.Keys({key::PgUp, key::PgUp, key::CtrlPgDn, key::PgDn, key::F10, key::Esc});
  Run(1, 1);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0],
            std::make_pair(std::string(""), std::string("Second") + std::string(14, ' ')));
  // A blank inside the text is painted as \xFA, while the row beyond the text holds real spaces,
  // as in seen[0].
  EXPECT_EQ(seen[1].second.substr(0, 9), "First\xFAone");
  EXPECT_EQ(seen[2].first, "This is the first layout.");
  EXPECT_EQ(seen[3].second.substr(0, 5), "Third");
  EXPECT_EQ(seen[4].first, "This is the last layout.");
  EXPECT_EQ(console.beeps, 1);  // F10
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(Cells(0, 35, 10), "  Layout  ");
  EXPECT_EQ(Prompt(), "To select a Layout, press PgUp or PgDn.");
  EXPECT_EQ(Cells(0, 72, 7), "  Pg \x18 ");
  EXPECT_EQ(Cells(3, 0, 10), std::string(10, '\x16'));
  EXPECT_EQ(screen.At(3, 0).attr, kFieldAttribute);
  EXPECT_FALSE(s().IsOpen(slots::OutputItems));
}

TEST_F(LayoutScreenTest, TheViewOpensAtTheRecordCursor) {
  PutLayoutChoice(s(), 1, 1, 2);
  console.Keys({key::Esc});
  Run(3, 130);
  // Column 130 lies beyond the first 80, so the view scrolls by 60 and the cursor stands at 130 -
  // 60 - 1 = 69.
  EXPECT_EQ(screen.layoutScrollCol, 60);
  EXPECT_EQ(screen.cursorCol(), 69);
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(Cells(0, 50, 22), "line 3    position 130");
  EXPECT_EQ(Cells(4, 60, 8), std::string(8, '\x16'));  // column 121 at screen column 60
  EXPECT_EQ(Cells(2, 0, 6), "      ");                 // "Second" lies left of the view
}

// With no choice stored, layout 1 is offered first. The 3 written through the reference is what
// gets shown and saved.
TEST_F(LayoutScreenTest, MacroChoiceReplacesTheLayoutShown) {
  std::vector<LayoutId> offered;
  console.Keys({key::PgDn, key::Esc});
  Run(1, 1, [&](LayoutId& id) {
    offered.push_back(id);
    if (id == 1) id = 3;
  });
  EXPECT_EQ(offered, (std::vector<LayoutId>{1}));  // PgDn from 3 is the last layout
  EXPECT_EQ(Current(), 3);
}

// Esc alone prunes, without a change of layout. The criteria differ only in the field key that
// ends their store key.
TEST_F(LayoutScreenTest, LeavingPrunesCriteriaOfFieldsNotOnTheLayout) {
  const std::string request = KeyByte(6) + KeyByte(5) + KeyByte(1);
  s().StorePut(1, request + name, "A*");
  s().StorePut(1, request + city, "Rome");
  console.Keys({key::Esc});
  Run(1, 1);  // layout 1 shows Name only
  EXPECT_TRUE(s().StoreHas(1, request + name));
  EXPECT_FALSE(s().StoreHas(1, request + city));
}

TEST_F(LayoutScreenTest, BrowsePaintsThroughTheLayoutChosen) {
  Record({{name, "Ann"}, {city, "Rome"}});
  console.Keys({key::F2, 'L', key::Enter, key::Ctrl('x'), key::CtrlPgDn, key::Esc});
  // Esc leaves only the Layout screen; Browse then reads past the last queued key, and ScriptEnded
  // is the expected way out.
  try {
    BrowseFile(rc);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(rc.state.layoutId, 3);
  EXPECT_EQ(Cells(0, 37, 6), "Browse");
  EXPECT_EQ(Cells(2, 0, 5), "Third");
  EXPECT_EQ(Cells(3, 0, 10), "Ann       ");
  EXPECT_EQ(Cells(4, 0, 10), "Rome      ");
  EXPECT_EQ(console.beeps, 1);
}

}  // namespace
}  // namespace cv::test
