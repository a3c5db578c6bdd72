// The scrolling list: every list the user moves through (fields, index values, sort
// fields, files, link pairs, options, macros) is shown and driven by ScrollList.
//
// The caller owns the entries and hands ScrollList a window on the screen, an array of
// entry keys (one per window row) and a ListSource that steps through the entries and
// gives each one's text. ScrollList draws the rows, moves the cursor bar, scrolls by rows
// and pages, searches by first letter, scrolls a long entry sideways, copies the entry
// under the cursor to the field clipboard, prints the whole list, and returns every key it
// does not handle itself. The caller then reads the entry under the cursor from its array.
//
// A row is drawn from the left column: a marker ("■" on the cursor row, "_" on another row
// with an entry), a blank, and the text cut or padded to right - left - 1 characters.
// The more-above and more-below flags live in the ListContext from one call to the next
// and are shown as the page marks while the list runs; the page marks found on entry are
// shown again on leaving.
//
// ScrollList draws only in its window and the page marks; printing the list (Ctrl-PrtSc)
// borrows the lower panel (rows 12 to 22) and rows 23 and 24, and puts them back.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keycode.h"
#include "store/store.h"
#include "ui/dialog.h"
#include "ui/list_destination.h"

namespace cv {

class BlockIo;

// The window on the screen, owned by the caller and updated by ScrollList.
// REQUIRES: 0 <= top <= bottom <= 24, 0 <= left < right <= 79.
struct ListWindow {
  int top = 2, bottom = 22;
  int left = 0, right = 79;
  int lastRow = 1;    // the row of the last entry shown; top - 1 when none is
  int cursorRow = 2;  // the row of the cursor bar
};

// One entry key per window row: slot k for row top + k. ScrollList resizes a shorter array.
using ListEntries = std::vector<std::string>;

constexpr size_t kListKeyCapacity = 65;
constexpr size_t kListTextCapacity = 255;

// What ListSource is asked to do with a key (a position in the caller's ordered set).
enum class ListStep : uint8_t {
  BeforeFirst = 0,  // set the key to the position before the first entry
  AfterLast = 1,    // set the key to the position after the last entry
  Prev = 2,         // move to the previous entry: true and its text, or false
  Next = 3,         // move to the next entry: true and its text, or false
  Current = 4,      // true and the text when the key still names an entry
  Seek = 5,         // text holds one upper-case letter: true when the key could be moved
                    // straight to an entry whose text begins with it (false: no such seek)
};

// The caller's entries. On false the key may have changed; ScrollList does not use it.
using ListSource = std::function<bool(ListStep step, std::string& key, std::string& text)>;

enum class ListMode : uint8_t {
  Keep = 0,       // the window is drawn as the caller left it; read keys
  FirstPage = 1,  // fill the first page, cursor on the top row; read keys
  Refresh = 2,    // refill the page from its top entry (after the entries changed)
  Append = 3,     // put the cursor on the empty row after the last entry, return Up
  OneKey = 4,     // handle one key; a key the list handled is returned as Up
};

// The key that copies the entry under the cursor to the field clipboard.
constexpr KeyCode kCopyKey = 0x0105;

// True for the device names, in any case: "LPT1:", "LPT2:", "PRN:", "CON:".
bool IsPrintDevice(std::string_view name);

// A text file written through the block layer; null (with the file's status left in
// `status`) when it cannot be created.
std::unique_ptr<ListDestination> CreateListFile(BlockIo& io, std::string_view name,
                                                uint8_t* status = nullptr);

// What the list needs from the program: the dialogue, the two page flags kept between
// calls, the field clipboard and the print destinations.
struct ListContext {
  explicit ListContext(Dialog& d)
      : dialog(d), copyToClipboard(d.copyToClipboard), printing(d.listPrinting) {}
  Dialog& dialog;
  bool moreAbove = false;
  bool moreBelow = false;
  // Receives the text of the entry copied with kCopyKey (the dialogue's hook); nothing
  // happens while empty.
  std::function<void(std::string_view text)> copyToClipboard;
  // Where Ctrl-PrtSc prints: the program's destinations, from the dialogue.
  ListPrinting printing;
};

// Runs the list and returns the key that ended it.
KeyCode ScrollList(ListContext& ctx, ListMode mode, ListWindow& window, ListEntries& entries,
                   const ListSource& source);

// The first-letter folding of the letter search: a-z to A-Z and the accented letters of
// code page 437 (128 to 167) to their capitals or plain letters.
uint8_t FoldLetter(uint8_t c);

// ---- lists over the keyed store ----

// The text of one member of a group.
using GroupEntryText =
    std::function<std::string(std::string_view key, std::string_view value, ValueKind kind)>;

// A source over the members of the group a slot stands for: keys are the members'
// one-component StoreKeys (empty before the first, kAfterLastKey after the last); texts
// come from `textOf`, cut to 255 characters.
// REQUIRES: the store and the slot outlive the source.
inline constexpr std::string_view kAfterLastKey = "\xFF";
ListSource StoreGroupSource(Store& store, int slot, GroupEntryText textOf);

// A source over texts the caller holds, in their order; the keys are the positions written
// in decimal ("0", "1", ...), so the caller finds the entry under the cursor with TextIndex.
// REQUIRES: `texts` outlives the source.
ListSource TextListSource(const std::vector<std::string>& texts);
// The position a key of TextListSource names, -1 for none.
int TextIndex(std::string_view key);

}  // namespace cv
