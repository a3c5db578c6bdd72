// The Layout screen: the user steps through the file's layouts with PgUp and PgDn and
// leaves with Esc; the layout shown then becomes the current one. The screen shows the
// layout itself, not records: text items with their blanks as "·", field items as bars
// ("▬", "•" for a linked file's field, "↕" / "↔" in the last cell for the variable size
// modes), through the window of 21 lines and 80 columns that the shared layout scroll
// offsets (Screen::layoutScrollRow / layoutScrollCol) place over the 65000 x 240 grid.
// The picture routines are shared with the Output screen.
//
// Slot 11 holds the items of the shown layout while the screen runs.
#pragma once
#include <functional>
#include <string>

#include "database/layout_model.h"
#include "database/record_index.h"
#include "store/store.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kLayoutScreenTitle = "  Layout  ";
inline constexpr std::string_view kLayoutScreenPrompt =
    "To select a Layout, press PgUp or PgDn.";

// The layout the Layout or Output screen shows: its items open as slot 11, with a second
// cursor and its partitions on lent slots, and a slot on the layout catalogue (4)(5)
// (catalogue() is -1 when the file has none).
class ShownLayout {
 public:
  ShownLayout(Store& store, int db);
  ~ShownLayout() { Close(); }
  ShownLayout(const ShownLayout&) = delete;
  ShownLayout& operator=(const ShownLayout&) = delete;

  int catalogue() const { return catalogue_.get(); }
  LayoutId id() const { return id_; }
  // REQUIRES: the layout exists.
  void Open(LayoutId id);
  void Close();

 private:
  Store& store_;
  int db_;
  LentSlot catalogue_;
  LayoutId id_ = 0;
  int cursor_ = -1;
  int partitions_ = -1;
};

// Shows layout `id` in `shown`, or the layout the macro player chooses instead, and the
// page marks for the layouts before and after it.
void ShowLayoutChoice(Dialog& d, Store& store, int db, ShownLayout& shown, LayoutId id);

// The cells one item entry is drawn as.
std::string LayoutItemPicture(const LayoutItem& entry);

// Clears screen rows first..last (2..22) and draws the items of `itemsSlot` whose lines
// fall in them, at the screen's current layout scroll.
void PaintLayoutRows(Screen& screen, Store& store, int itemsSlot, int firstRow, int lastRow);
// Moves the layout scroll offsets so that layout cell (line, column) lies in the work
// area (screen rows 2..22): sideways by 20 columns at a time, up and down by the rows
// needed. Rows scrolled into view are painted with paintRows(firstRow, lastRow). True
// when the whole work area must be painted instead (the view moved sideways, or by a
// work area or more); nothing has been painted then.
bool ScrollWorkArea(Screen& screen, int line, int column,
                    const std::function<void(int firstRow, int lastRow)>& paintRows);
// Scrolls the view so that the cell is visible (repainting what the scroll uncovered),
// places the hardware cursor and writes the line and position numbers on row 0.
void ShowLayoutCursor(Screen& screen, Store& store, int itemsSlot, int line, int column);
// top = left = 0, hardware cursor at row 2, column 0.
void ResetLayoutView(Screen& screen);

// Deletes every criterion (6)(5)(request)(field) of the find requests whose field is on
// no field item of the layout in `itemsSlot`.
void PruneFindRequests(Store& store, int db, int itemsSlot);

// Runs the Layout screen until Esc; the cursor cell (cursorLine, cursorColumn) is the
// record display's. Each layout shown goes to the macro player's LayoutChoice, which may
// replace it during playback. On return the shown layout is stored under (2)(1) and
// slot 11 is closed. REQUIRES: `db` is an open database with at least one layout.
void LayoutScreen(Dialog& d, Store& store, int db, int cursorLine, int cursorColumn);

}  // namespace cv
