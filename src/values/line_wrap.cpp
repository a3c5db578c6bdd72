/*
 * Wraps and joins lines by moving characters between neighbours; blanks and marks move with the
 * words, so wrapping loses no character. RewrapLines carries one open line: it cuts it until it
 * fits, then fills it from the next stored line with PullUpCount. LastBlankWithin is the shared
 * rule for where words may part.
 */
#include "values/line_wrap.h"

#include <algorithm>

namespace cv {

namespace {

// Index of the last blank among the first `limit` characters; npos when none.
size_t LastBlankWithin(std::string_view text, size_t limit) {
  limit = std::min(limit, text.size());
  for (size_t i = limit; i-- > 0;)
    if (text[i] == ' ') return i;
  return std::string_view::npos;
}

}  // namespace

bool CutLine(std::string& line, size_t width, std::string& rest) {
  rest.clear();
  width = std::max<size_t>(width, 1);
  size_t keep = line.size();
  const size_t mark = line.find(kParagraphMark);
  if (mark != std::string::npos && mark < width) {
    keep = mark + 1;
  } else if (line.size() < width) {
    return false;
  } else {
    // A line of exactly `width` characters is cut too: "ab cd" at width 5 becomes "ab " and "cd".
    // If its last character is the blank, `keep` equals the size and nothing is cut.
    const size_t blank = LastBlankWithin(line, width);
    keep = blank == std::string_view::npos ? width : blank + 1;
  }
  if (keep >= line.size()) return false;
  rest = line.substr(keep);
  line.resize(keep);
  return true;
}

size_t PullUpCount(std::string_view upper, std::string_view lower, size_t width) {
  if (upper.size() >= width || EndsWithMark(upper) || lower.empty()) return 0;
  const size_t room = width - upper.size();
  if (lower.size() < room) return lower.size();
  if (lower[room - 1] == kParagraphMark) return room;
  const size_t blank = LastBlankWithin(lower, room);
  return blank == std::string_view::npos ? 0 : blank + 1;
}

std::string PushCarry(std::string_view carry, std::string_view line, size_t width,
                      std::string& out) {
  out.assign(carry);
  if (EndsWithMark(carry)) return std::string(line);
  const size_t room = carry.size() < width ? width - carry.size() : 0;
  if (line.size() <= room) {
    out.append(line);
    return {};
  }
  // With width 8, carry "abc " and line "de fgh", the room is 4 and its last blank is at 2: `out`
  // becomes "abc de " and "fgh" is returned. A carry that fills the width sends the whole line on.
  size_t take = 0;
  if (room > 0 && line[room - 1] == kParagraphMark) {
    take = room;
  } else {
    const size_t blank = LastBlankWithin(line, room);
    take = blank == std::string_view::npos ? 0 : blank + 1;
  }
  out.append(line.substr(0, take));
  return std::string(line.substr(take));
}

std::vector<std::string> RewrapLines(const std::vector<std::string>& stored, size_t width) {
  width = std::max<size_t>(width, 1);
  std::vector<std::string> produced;
  if (stored.empty()) return produced;
  std::string text = stored.front();
  std::string rest;
  auto cutAll = [&] {
    while (CutLine(text, width, rest)) {
      produced.push_back(text);
      text = rest;
    }
  };
  for (size_t i = 1; i < stored.size(); ++i) {
    cutAll();
    const std::string& next = stored[i];
    if (text.empty()) {
      text = next;
    } else if (next.empty()) {
      continue;
    } else if (EndsWithMark(text) || text.size() >= width) {
      produced.push_back(text);
      text = next;
    } else if (next.size() < width - text.size()) {
      text += next;
    } else {
      const size_t room = width - text.size();
      size_t take = PullUpCount(text, next, width);
      // The paragraph of the upper line ends at the mark when it fits.
      const size_t mark = next.find(kParagraphMark);
      // PullUpCount looks for a mark only at the last place of the room. An earlier one must win
      // here, or text of the next paragraph would join this line.
      if (mark != std::string::npos && mark < room) take = mark + 1;
      text += next.substr(0, take);
      produced.push_back(text);
      text = next.substr(take);
    }
  }
  cutAll();
  if (!text.empty()) produced.push_back(text);
  return produced;
}

bool JoinLines(const std::vector<std::string>& lines, size_t width, std::string& joined) {
  joined.clear();
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (EndsWithMark(joined)) return false;
    // `joined` never grows past `width`, so the subtraction cannot wrap. On false it keeps the
    // lines taken so far.
    if (line.size() > width || line.size() > width - joined.size()) return false;
    joined += line;
  }
  return true;
}

}  // namespace cv
