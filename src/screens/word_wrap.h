// Word wrap of text values over the lines of a layout item, and the stored line group.
//
// A text field shown on an item of height above 1 keeps its value as a line group: the
// entries (field)(n), n = 1, 2, ... as 2-byte components (high byte first), one per line
// of the item. Character 17 ("◄") at the end of a line ends a paragraph; a line without
// it continues on the next one, the blank that separated the words staying at the end of
// the upper line. Empty lines are never stored, and a group that loses its last line is
// deleted.
//
// The pure rules (CutLine, PullUpCount, PushCarry, RewrapLines, JoinLines) take any text
// and any width of at least 1; the store-backed ones (FieldLines, WrapFieldValue,
// RewrapRecord) work on the group of an open slot and write nothing for a value already in
// the shape its item needs.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace cv {

constexpr char kParagraphMark = '\x11';

inline bool EndsWithMark(std::string_view line) {
  return !line.empty() && line.back() == kParagraphMark;
}

// Cuts a line for width W: after the first mark within the first W positions; else, for a
// line of W characters or more, after the last blank at or before position W, or after
// position W when there is none. `line` keeps the upper part; the cut-off part goes to
// `rest`. False (and `rest` empty) when nothing is cut off.
bool CutLine(std::string& line, size_t width, std::string& rest);

// How many leading characters of `lower` move up to the end of `upper` (the pull-up step):
// none when `upper` holds W characters or more, ends with the mark, or `lower` is empty;
// the whole of `lower` when it is shorter than the room; the room's worth when the mark
// stands at its last place; otherwise up to and including the last blank within the room.
size_t PullUpCount(std::string_view upper, std::string_view lower, size_t width);

// Puts `carry` in front of the stored line `line` (the push-down step): the new line goes
// to `out` and what does not fit becomes the new carry (returned).
std::string PushCarry(std::string_view carry, std::string_view line, size_t width,
                      std::string& out);

// The lines of a value re-wrapped to width W, from the stored lines in order.
std::vector<std::string> RewrapLines(const std::vector<std::string>& stored, size_t width);

// The lines joined into one value for a single-line item of width W: true when every line
// fits after those before it and no line but the last ends with the mark.
bool JoinLines(const std::vector<std::string>& lines, size_t width, std::string& joined);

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
