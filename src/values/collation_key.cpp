/*
 * Rewrites a text byte by byte through a 256-entry table built at compile time; the codes that
 * yield two characters are handled beside it. The result grows in a separate string, is cut to the
 * limit and only then gets its end marker, so the marker survives the cut.
 */
#include "values/collation_key.h"

#include <array>
#include <cstdint>

namespace cv {

namespace {

using FoldTable = std::array<uint8_t, 256>;

constexpr void Fold(FoldTable& t, std::initializer_list<int> codes, char letter) {
  for (int c : codes) t[static_cast<size_t>(c)] = static_cast<uint8_t>(letter);
}

constexpr FoldTable MakeFoldTable() {
  FoldTable t{};
  // Each code starts as itself, so the Fold calls below need to list only the exceptions.
  for (size_t c = 0; c < t.size(); ++c) t[c] = static_cast<uint8_t>(c);
  Fold(t, {128}, 'C');
  Fold(t, {129, 150, 151, 163}, 'u');
  Fold(t, {130, 136, 137, 138}, 'e');
  Fold(t, {131, 132, 133, 134, 145, 160, 166}, 'a');
  Fold(t, {135}, 'c');
  Fold(t, {139, 140, 141, 161}, 'i');
  Fold(t, {142, 143, 146}, 'A');
  Fold(t, {144}, 'E');
  Fold(t, {147, 148, 149, 162, 167}, 'o');
  Fold(t, {152}, 'y');
  Fold(t, {153}, 'O');
  Fold(t, {154}, 'U');
  Fold(t, {164}, 'n');
  Fold(t, {165}, 'N');
  return t;
}

constexpr FoldTable kFold = MakeFoldTable();

constexpr uint8_t kSharpS = 225;

// The letters that fold to two: their letter, then "e".
bool Expands(uint8_t c) {
  return c == 129 || c == 132 || c == 142 || c == 145 || c == 146 || c == 148;
}

}  // namespace

void CollationKey(std::string& text) {
  if (text.empty()) return;
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == kSharpS) {
      out += "Ss";
    } else {
      out += static_cast<char>(kFold[c]);
      if (Expands(c)) out += 'e';
    }
  }
  if (out.size() > kMaxCollationLength) out.resize(kMaxCollationLength);
  // "Müller" plus an appended blank becomes "Mueller" plus a blank, and that blank becomes the
  // byte 1.
  out.back() = '\x01';
  text = std::move(out);
}

}  // namespace cv
