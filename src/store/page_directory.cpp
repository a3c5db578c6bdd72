#include "store/page_directory.h"

#include <algorithm>
#include <memory>

#include "store/page_format.h"

namespace cv {

namespace {

// Searches that start on a page while it is cached before it gets a directory: the pages
// of a small cache come and go, and a directory made for a page that leaves soon costs more
// than the scans it saves (11 pages: fewer than 64 made the gets of 10^6 keys slower); the
// pages that stay (the upper levels, every page of a large cache) reach it soon.
constexpr uint32_t kSearchesBeforeDirectory = 64;
// A page of fewer tokens is scanned as fast as it is searched through its directory.
constexpr size_t kFewTokens = 16;

}  // namespace

int PageDirectory::TokenAt(int pos) const {
  const auto it = std::lower_bound(start.begin(), start.end(), static_cast<uint16_t>(pos));
  if (it == start.end() || *it != pos) return -1;
  return static_cast<int>(it - start.begin());
}

bool BuildPageDirectory(const uint8_t* page, PageDirectory& out) {
  out = PageDirectory{};
  const int used = GetWord(page, hdr::Used);
  if (used > kTokenArea) return false;
  // The tokens, the group each is a member of and the last entry before each.
  std::vector<uint16_t> open{0};  // groups open here; 0 is the page's level
  uint16_t groups = 1;
  int lastEntry = -1;
  Token t;
  for (int pos = 1; pos <= used; pos = t.end) {
    if (!DecodeToken(page, pos, used, t)) return false;
    const auto i = static_cast<uint16_t>(out.start.size());
    out.start.push_back(static_cast<uint16_t>(pos));
    out.lastEntry.push_back(static_cast<int16_t>(lastEntry));
    if (t.kind == TokenKind::GroupEnd) {
      // The end closes the innermost group; it is no member (an end at the page's level
      // belongs to a group opened on an earlier page).
      out.groupOf.push_back(open.back());
      if (open.size() > 1) open.pop_back();
      continue;
    }
    out.groupOf.push_back(open.back());
    if (t.isEntry()) lastEntry = i;
    if (t.kind == TokenKind::GroupOpen) open.push_back(groups++);
  }
  // Members group by group, in page order inside each.
  std::vector<uint16_t> count(groups + 1u, 0);
  Token k;
  for (size_t i = 0; i < out.start.size(); ++i) {
    DecodeToken(page, out.start[i], used, k);
    if (k.kind != TokenKind::GroupEnd) ++count[out.groupOf[i] + 1u];
  }
  out.firstMember.assign(groups + 1u, 0);
  for (uint16_t g = 0; g < groups; ++g)
    out.firstMember[g + 1u] = static_cast<uint16_t>(out.firstMember[g] + count[g + 1u]);
  out.member.assign(out.firstMember[groups], 0);
  out.rank.assign(out.start.size(), 0);
  std::vector<uint16_t> next(out.firstMember.begin(), out.firstMember.end() - 1);
  for (size_t i = 0; i < out.start.size(); ++i) {
    DecodeToken(page, out.start[i], used, k);
    if (k.kind == TokenKind::GroupEnd) continue;
    const uint16_t g = out.groupOf[i];
    out.rank[i] = static_cast<uint16_t>(next[g] - out.firstMember[g]);
    out.member[next[g]++] = static_cast<uint16_t>(i);
  }
  return true;
}

const PageDirectory* DirectoryOf(const PageRef& page) {
  PageBuffer* b = page.buffer();
  if (b->dirty || b->searches < kSearchesBeforeDirectory || GetWord(b->data, hdr::Level) == 0)
    return nullptr;
  if (!b->directory) {
    auto made = std::make_shared<PageDirectory>();
    if (!BuildPageDirectory(b->data, *made)) return nullptr;
    b->directory = std::move(made);
  }
  return b->directory->start.size() < kFewTokens ? nullptr : b->directory.get();
}

}  // namespace cv
