/*
 * Shows a file's layouts one at a time and lets the user page through them. ShownLayout holds the
 * slots of the layout on screen, with its items in the fixed slot OutputItems, which the painting
 * and the final pruning read. The scroll offsets live in Screen and tie layout lines to rows 2 to
 * 22, so they must be right before any row is painted. On leaving, the layout shown is stored as
 * the choice and find criteria for fields it lacks are deleted.
 */
#include "screens/layout_screen.h"

#include <algorithm>
#include <set>
#include <vector>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

// Rows 2 to 22 of the screen: 22 - 2 + 1 = 21.
constexpr int kWorkRows = 21;
constexpr int kHorizontalStep = 20;
constexpr char kBlankShown = '\xFA';      // "·"
constexpr char kFieldBar = '\x16';        // "▬"
constexpr char kLinkedFieldBar = '\x07';  // "•"
constexpr char kHeightVariable = '\x12';  // "↕"
constexpr char kWidthVariable = '\x1D';   // "↔"

std::string LeftAligned(int n, size_t places) {
  std::string s = std::to_string(n);
  if (s.size() < places) s.resize(places, ' ');
  return s;
}

void ShowPosition(Screen& screen, int line, int column) {
  screen.PutText(attr::Frame, 0, 50, "line ");
  screen.PutText(attr::Frame, 0, 55, LeftAligned(line, 5));
  screen.PutText(attr::Frame, 0, 60, "position ");
  screen.PutText(attr::Frame, 0, 69, LeftAligned(column, 3));
}

}  // namespace

// The catalogue slot is -1 when the file has no layout catalogue; LayoutScreen tests for that
// before it goes on.
ShownLayout::ShownLayout(Store& store, int db)
    : store_(store),
      db_(db),
      catalogue_(store, store.StoreHas(db, LayoutCataloguePath())
                            ? store.OpenSubtree(db, LayoutCataloguePath())
                            : -1) {}

void ShownLayout::Open(LayoutId id) {
  // The items go into the one fixed slot OutputItems, so the layout before must be closed first.
  Close();
  id_ = id;
  cursor_ = store_.AllocSlot();
  partitions_ = store_.AllocSlot();
  OpenLayout(store_, db_, id, slots::OutputItems, cursor_, partitions_);
}

void ShownLayout::Close() {
  if (store_.IsOpen(slots::OutputItems)) store_.CloseStoreFile(slots::OutputItems);
  for (int* s : {&cursor_, &partitions_}) {
    // Setting the slot to -1 afterwards lets Close run again without closing it twice.
    if (*s >= 0) store_.CloseSlot(*s);
    *s = -1;
  }
}

void ShowLayoutChoice(Dialog& d, Store& store, int db, ShownLayout& shown, LayoutId id) {
  LayoutId chosen = id;
  d.keys.macros().LayoutChoice(chosen);
  // A choice made by a macro replaces `id` only when it names a layout that exists in the file;
  // otherwise the layout asked for is opened.
  if (chosen != id && chosen != 0 && store.StoreHas(db, LayoutPath(chosen))) id = chosen;
  shown.Open(id);
  LayoutId other = 0;
  // Both steps are only probes for a neighbour on each side; the id they find is not used.
  const bool before = StepLayout(store, shown.catalogue(), id, LayoutStep::Previous, other);
  const bool after = StepLayout(store, shown.catalogue(), id, LayoutStep::Next, other);
  ShowPageMarks(d, before, after);
}

std::string LayoutItemPicture(const LayoutItem& entry) {
  if (entry.isText()) {
    std::string text = entry.text;
    std::replace(text.begin(), text.end(), ' ', kBlankShown);
    return text;
  }
  // At least one character, because a width of 0 would leave back() below nothing to work on. A
  // field of width 5 with variable height becomes four bars and the arrow.
  std::string bar(std::max<int>(entry.width, 1),
                  entry.isLookup() ? kLinkedFieldBar : kFieldBar);
  const uint8_t size = entry.sizeModeBits();
  if (size == static_cast<uint8_t>(SizeMode::HeightVariable))
    bar.back() = kHeightVariable;
  else if (size == static_cast<uint8_t>(SizeMode::WidthVariable))
    bar.back() = kWidthVariable;
  return bar;
}

void PaintLayoutRows(Screen& screen, Store& store, int itemsSlot, int firstRow, int lastRow) {
  firstRow = std::clamp(firstRow, 2, 22);
  lastRow = std::clamp(lastRow, 2, 22);
  screen.ClearRows(firstRow, lastRow, attr::Text);
  if (!store.IsOpen(itemsSlot)) return;  // a layout whose items could not be opened
  const int firstLine = firstRow + screen.layoutScrollRow - 1;
  const int lastLine = lastRow + screen.layoutScrollRow - 1;
  std::string key, value;
  ValueKind kind = ValueKind::None;
  store.StoreSeek(itemsSlot,
                  ItemKey(static_cast<uint16_t>(std::clamp(firstLine, 0, 0xFFFF)), 0));
  while (store.StoreNext(itemsSlot, key, value, &kind)) {
    LayoutItem entry;
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, entry)) continue;
    // Items are walked in key order, line first, so the first one below the range ends the
    // painting.
    if (entry.line > lastLine) break;
    screen.PutTextClipped(entry.attribute, entry.line, entry.column, LayoutItemPicture(entry));
  }
}

// Moves the scroll offsets until the cursor is in view. True means the caller must repaint all
// rows; false means nothing moved, or the rows uncovered by a short vertical scroll were painted
// here. A sideways move always needs the full repaint.
bool ScrollWorkArea(Screen& screen, int line, int column,
                    const std::function<void(int firstRow, int lastRow)>& paintRows) {
  bool full = false;
  while (column > screen.layoutScrollCol + Screen::kCols) {
    screen.layoutScrollCol += kHorizontalStep;
    full = true;
  }
  while (column < screen.layoutScrollCol + 1 && screen.layoutScrollCol > 0) {
    screen.layoutScrollCol = std::max(screen.layoutScrollCol - kHorizontalStep, 0);
    full = true;
  }
  if (line > screen.layoutScrollRow + kWorkRows) {
    const int n = line - screen.layoutScrollRow - kWorkRows;
    screen.layoutScrollRow = line - kWorkRows;
    if (n < kWorkRows && !full) {
      screen.ScrollUp(n, 2, 0, 22, Screen::kCols - 1, attr::Text);
      paintRows(23 - n, 22);
    } else {
      full = true;
    }
  } else if (line < screen.layoutScrollRow + 1) {
    const int n = screen.layoutScrollRow - line + 1;
    screen.layoutScrollRow = std::max(line - 1, 0);
    if (n < kWorkRows && !full) {
      screen.ScrollDown(n, 2, 0, 22, Screen::kCols - 1, attr::Text);
      paintRows(2, n + 1);
    } else {
      full = true;
    }
  }
  return full;
}

void ShowLayoutCursor(Screen& screen, Store& store, int itemsSlot, int line, int column) {
  auto paint = [&](int firstRow, int lastRow) {
    PaintLayoutRows(screen, store, itemsSlot, firstRow, lastRow);
  };
  if (ScrollWorkArea(screen, line, column, paint)) paint(2, 22);
  screen.SetCursor(line - screen.layoutScrollRow + 1, column - screen.layoutScrollCol - 1);
  ShowPosition(screen, line, column);
}

void ResetLayoutView(Screen& screen) {
  screen.layoutScrollRow = 0;
  screen.layoutScrollCol = 0;
  screen.SetCursor(2, 0);
}

void PruneFindRequests(Store& store, int db, int itemsSlot) {
  const std::string requestsPath = KeyByte(cat::FindRequests) + KeyByte(cat::Members);
  // Without the test of the items slot, a layout that did not open would look like one without
  // fields, and every criterion would be deleted.
  if (!store.StoreHas(db, requestsPath) || !store.IsOpen(itemsSlot)) return;
  std::set<std::string> onLayout;
  {
    // Walked on a copy of the slot, so the position of `itemsSlot` itself does not move.
    LentSlot items(store, store.CopySlot(itemsSlot));
    store.StoreRewind(items.get());
    std::string key, value;
    ValueKind kind = ValueKind::None;
    while (store.StoreNext(items.get(), key, value, &kind)) {
      LayoutItem entry;
      if (kind == ValueKind::Entry && DecodeLayoutItem(key, value, entry) && entry.isField())
        onLayout.insert(entry.field);
    }
  }
  LentSlot requests(store, store.OpenSubtree(db, requestsPath));
  if (!requests.ok()) return;
  std::string request;
  ValueKind kind = ValueKind::None;
  while (store.StoreNextKey(requests.get(), request, &kind)) {
    if (kind != ValueKind::Group) continue;
    LentSlot criteria(store, store.OpenSubtree(requests.get(), request));
    if (!criteria.ok()) continue;
    // Collected first and deleted after the walk, so the cursor does not step through keys that
    // are being removed.
    std::vector<std::string> gone;
    std::string field;
    ValueKind fieldKind = ValueKind::None;
    while (store.StoreNextKey(criteria.get(), field, &fieldKind))
      if (!onLayout.count(field)) gone.push_back(field);
    for (const std::string& f : gone) store.StoreDelete(criteria.get(), f);
    // Keep the walk of the requests on this request.
    store.StoreSeek(requests.get(), request);
  }
}

void LayoutScreen(Dialog& d, Store& store, int db, int cursorLine, int cursorColumn) {
  Screen& screen = d.screen;
  ShownLayout shown(store, db);
  if (shown.catalogue() < 0) return;

  DrawFrame(d, kLayoutScreenTitle);
  cursorLine = std::clamp(cursorLine, 1, static_cast<int>(kMaxLayoutLine));
  cursorColumn = std::clamp(cursorColumn, 1, kMaxLayoutColumn);

  auto choose = [&](LayoutId id) { ShowLayoutChoice(d, store, db, shown, id); };

  LayoutId id = StoredLayoutChoice(store, db, 1);
  // A stored choice that is missing or names a deleted layout falls back to the first in the
  // catalogue; with none there, the screen ends without storing anything.
  if (id == 0 || !store.StoreHas(db, LayoutPath(id))) {
    if (!StepLayout(store, shown.catalogue(), 0, LayoutStep::First, id)) return;
  }
  choose(id);
  ShowPrompt(d, kLayoutScreenPrompt);
  // Comes before the painting because it sets the scroll offsets. It paints only when it has to
  // scroll, hence the explicit call after it.
  ShowLayoutCursor(screen, store, slots::OutputItems, cursorLine, cursorColumn);
  PaintLayoutRows(screen, store, slots::OutputItems, 2, 22);

  for (;;) {
    const KeyCode k = d.GetKey();
    // Cleared before the key is handled, so a first or last layout message stays until the next
    // key.
    ShowMessage(d, "");
    if (k == key::Esc) break;
    LayoutStep step;
    if (k == key::PgUp)
      step = LayoutStep::Previous;
    else if (k == key::PgDn)
      step = LayoutStep::Next;
    else if (k == key::CtrlPgUp)
      step = LayoutStep::First;
    else if (k == key::CtrlPgDn)
      step = LayoutStep::Last;
    else {
      d.Beep();
      ShowLayoutCursor(screen, store, slots::OutputItems, cursorLine, cursorColumn);
      continue;
    }
    LayoutId next = 0;
    if (StepLayout(store, shown.catalogue(), shown.id(), step, next)) {
      choose(next);
      PaintLayoutRows(screen, store, slots::OutputItems, 2, 22);
    } else if (step == LayoutStep::Previous) {
      ShowMessage(d, kFirstLayoutMessage);
    } else if (step == LayoutStep::Next) {
      ShowMessage(d, kLastLayoutMessage);
    }
    ShowLayoutCursor(screen, store, slots::OutputItems, cursorLine, cursorColumn);
  }

  // Runs while `shown` still has its layout open: its id is what gets stored, and the pruning
  // reads its items.
  PutLayoutChoice(store, db, 1, shown.id());
  PruneFindRequests(store, db, slots::OutputItems);
}

}  // namespace cv
