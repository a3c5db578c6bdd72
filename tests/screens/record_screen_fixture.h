// A database on an in-memory store with a screen, a scripted console and a record-screen
// context over them, for the tests of the record display, the record steps, the cursor and
// BrowseFile. Helpers add fields, layout items and records; Open() sets the record screens
// up as BrowseFile does (OpenRecordSets, LoadBrowseLayout).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "platform/screen.h"
#include "screens/browse_screen.h"
#include "screens/record_context.h"
#include "store/page_format.h"
#include "support/fake_console.h"
#include "support/store_fixture.h"
#include "ui/dialog.h"
#include "ui/screen_frame.h"

namespace cv::test {

class RecordScreenTest : public ::testing::Test {
 protected:
  RecordScreenTest() { EXPECT_TRUE(CreateDatabase(s(), 1, "/t.db")); }

  Store& s() { return *w_.store; }

  FieldKey Field(std::string_view name, FieldType type) { return AddField(s(), 1, name, type); }

  // A field item of one layout (1 by default).
  LayoutItem FieldItem(int line, int column, int width, FieldType type, const FieldKey& field,
                       int height = 1) {
    LayoutItem item;
    item.line = static_cast<uint16_t>(line);
    item.column = static_cast<uint8_t>(column);
    item.width = static_cast<uint8_t>(width);
    item.attribute = kFieldAttribute;
    item.type = type;
    item.height = static_cast<uint16_t>(height);
    item.field = field;
    return item;
  }
  LayoutItem Put(const LayoutItem& item, LayoutId layout = 1) {
    EXPECT_EQ(LayoutItemProblem(item), "");
    PutLayoutItem(s(), 1, layout, item);
    return item;
  }
  void Text(int line, int column, std::string_view text, LayoutId layout = 1) {
    LayoutItem item;
    item.line = static_cast<uint16_t>(line);
    item.column = static_cast<uint8_t>(column);
    item.width = static_cast<uint8_t>(text.size());
    item.text = std::string(text);
    Put(item, layout);
  }

  // A record with the given (field, value) pairs; the count (2)(4) follows.
  RecordKey Record(const std::vector<std::pair<FieldKey, std::string>>& values) {
    const RecordKey r = CreateRecord(s(), 1);
    for (const auto& [f, v] : values) PutFieldValue(s(), 1, r, f, v);
    AddRecordToIndexes(s(), 1, r);
    ++records_;
    s().StorePut(1, KeyByte(2) + KeyByte(4), EncodeRecordCount(records_));
    return r;
  }
  // A value kept as lines (field)(1), (field)(2) ...
  void Lines(const RecordKey& r, const FieldKey& f, const std::vector<std::string>& lines) {
    PutFieldParts(s(), 1, r, f, lines);
  }
  // Marks a value of a record invalid: (20)(record)(field).
  void MarkInvalid(const RecordKey& r, const FieldKey& f) {
    s().StorePutEmpty(1, KeyByte(20) + r + f);
  }

  void Open() {
    OpenRecordSets(rc);
    LoadBrowseLayout(rc);
  }

  // Row text of the screen (CP437 cells) from `col`, `count` cells.
  std::string Cells(int row, int col, int count) const {
    return screen.RowText(row).substr(col, count);
  }
  // The message inside the rule of row 23, without the rule characters around it.
  std::string Message() const {
    std::string row = screen.RowText(23);
    const size_t a = row.find_first_not_of('\xC4');
    if (a == std::string::npos) return "";
    const size_t b = row.find_last_not_of('\xC4');
    std::string t = row.substr(a, b - a + 1);
    const size_t x = t.find_first_not_of(' ');
    const size_t y = t.find_last_not_of(' ');
    return x == std::string::npos ? "" : t.substr(x, y - x + 1);
  }
  std::string Prompt() const {
    std::string row = screen.RowText(24);
    const size_t x = row.find_first_not_of(' ');
    const size_t y = row.find_last_not_of(' ');
    return x == std::string::npos ? "" : row.substr(x, y - x + 1);
  }

  StoreWorld w_;
  Screen screen;
  FakeConsole console;
  Dialog dialog{screen, console};
  RecordContext rc{dialog, *w_.store, 1};
  uint32_t records_ = 0;
};

}  // namespace cv::test
