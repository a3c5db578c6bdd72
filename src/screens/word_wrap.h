// Word wrap of text values over the lines of a layout item, and the stored line group.
//
// A text field shown on an item of height above 1 keeps its value as a line group: the
// entries (field)(n), n = 1, 2, ... as 2-byte components (high byte first), one per line
// of the item. Character 17 ("◄") at the end of a line ends a paragraph; a line without
// it continues on the next one, the blank that separated the words staying at the end of
// the upper line. Empty lines are never stored, and a group that loses its last line is
// deleted.
//
// The pure rules are in values/line_wrap.h; the store-backed ones here (FieldLines,
// WrapFieldValue, RewrapRecord) work on the group of an open slot and write nothing for a
// value already in the shape its item needs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"
#include "values/line_wrap.h"

namespace cv {

// The key of line n of a field's line group: (field)(n).
std::string LineKey(std::string_view field, uint16_t n);
// The line number of a line key's last component; 0 when it is not a line component.
uint16_t LineNumberOf(std::string_view oneComponentKey);

// The line group of one field in a record-like group (a record, a find request, the
// presets). Reading takes any stored bytes: entries that are not lines are left alone.
class FieldLines {
 public:
  // REQUIRES: `groupSlot` is open on the group holding the field.
  FieldLines(Store& store, int groupSlot, std::string_view field)
      : store_(store), slot_(groupSlot), field_(field) {}

  // Line n's text; empty when it is not stored.
  std::string Read(uint16_t n);
  // Stores line n (creating the group when needed); an empty text deletes the line, and
  // the field's entry goes when no line is left.
  void Write(uint16_t n, std::string_view text);
  // The highest line number stored; 0 when none.
  uint16_t LastLine();
  // Every stored line (number, text) in key order.
  std::vector<std::pair<uint16_t, std::string>> ReadAll();
  // The field holds a group (not a plain entry, not nothing).
  bool IsGroup();

 private:
  Store& store_;
  int slot_;
  std::string field_;
};

// Brings the stored value of `field` in the group of `groupSlot` into the form an item of
// the given width needs: for a single-line item a line group whose lines join within the
// width becomes a plain value; for a multi-line item a plain value becomes line 1 of a
// line group and the group is re-wrapped. Only lines that change are written. True when
// something was written.
bool WrapFieldValue(Store& store, int groupSlot, std::string_view field, bool multiLine,
                    size_t width);

// WrapFieldValue for every Text item of the layout (the first line of each item without a
// link path) over the record group of `recordSlot`. `itemsSlot` is a slot on the layout's
// items; its position is kept.
void RewrapRecord(Store& store, int itemsSlot, int recordSlot);

}  // namespace cv
