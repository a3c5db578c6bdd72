#include "store/page_column.h"

#include <algorithm>
#include <memory>

#include "store/page_format.h"

namespace cv {

namespace {

// Walks that come to a page while it is cached before it gets a column: a page walked once
// (a search not repeated) costs nothing more than its walk.
constexpr uint32_t kWalksBeforeColumn = 2;

}  // namespace

size_t PageColumn::FirstFrom(int pos) const {
  const auto it = std::lower_bound(
      groups.begin(), groups.end(), pos,
      [](const ColumnGroup& g, int p) { return static_cast<int>(g.open) < p; });
  return static_cast<size_t>(it - groups.begin());
}

bool BuildPageColumn(const uint8_t* page, PageColumn& out) {
  out = PageColumn{};
  const int used = GetWord(page, hdr::Used);
  const int first = GetWord(page, hdr::First);
  if (used > kTokenArea || first < 1) return false;
  // The group opened last, while nothing but entries followed it.
  bool open = false;
  int entries = 0;  // entries with a non-empty key in it
  ColumnGroup g;
  Token t;
  for (int pos = first; pos <= used; pos = t.end) {
    if (!DecodeToken(page, pos, used, t)) return false;
    switch (t.kind) {
      case TokenKind::GroupOpen:
        open = true;
        entries = 0;
        g = ColumnGroup{};
        g.open = static_cast<uint16_t>(t.start);
        g.termLen = static_cast<uint8_t>(t.keyLen);
        break;
      case TokenKind::GroupEnd:
        if (open && entries == 1) {
          g.next = static_cast<uint16_t>(t.end);
          out.groups.push_back(g);
        }
        open = false;
        break;
      case TokenKind::ShortEntry:
        open = false;  // its key byte is not on the page as a byte: walked token by token
        break;
      case TokenKind::Entry:
      case TokenKind::EmptyEntry:
        if (!open || t.keyLen == 0) break;  // the empty-key entry is passed over
        if (++entries > 1) {
          open = false;
          break;
        }
        g.entry = static_cast<uint16_t>(t.keyPos);
        g.entryLen = static_cast<uint8_t>(t.keyLen);
        g.packed = PackKey(
            std::string_view(reinterpret_cast<const char*>(page + kHeaderSize - 1 + t.keyPos),
                             static_cast<size_t>(t.keyLen)));
        break;
    }
  }
  return true;
}

const PageColumn* ColumnOf(const PageRef& page) {
  PageBuffer* b = page.buffer();
  if (b->dirty || GetWord(b->data, hdr::Level) != 0 || ++b->walks < kWalksBeforeColumn)
    return nullptr;
  if (!b->column) {
    auto made = std::make_shared<PageColumn>();
    if (!BuildPageColumn(b->data, *made)) return nullptr;
    b->column = std::move(made);
  }
  return b->column->groups.empty() ? nullptr : b->column.get();
}

}  // namespace cv
