// Word wrap of a text value over the lines of an item of a given width: the rules the
// field editor keeps stored lines in shape with and printing lays a value out with.
// Character 17 at the end of a line ends a paragraph; a line without it continues on the
// next one, the blank that separated the words staying at the end of the upper line.
// Every rule takes any text and any width of at least 1.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

}  // namespace cv
