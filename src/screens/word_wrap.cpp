#include "screens/word_wrap.h"

#include <algorithm>
#include <map>

#include "database/record_index.h"
#include "database/layout_model.h"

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
    if (line.size() > width || line.size() > width - joined.size()) return false;
    joined += line;
  }
  return true;
}

std::string LineKey(std::string_view field, uint16_t n) {
  return std::string(field) + PartKey(n);
}

uint16_t LineNumberOf(std::string_view key) {
  if (key.size() != 3 || key[0] != 2) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(key[1]) << 8) | static_cast<uint8_t>(key[2]));
}

// ---- FieldLines ----

bool FieldLines::IsGroup() { return StoreHasGroup(store_, slot_, field_); }

std::string FieldLines::Read(uint16_t n) {
  std::string value;
  ValueKind kind = ValueKind::None;
  if (!IsGroup()) return {};
  if (!store_.StoreGet(slot_, LineKey(field_, n), value, &kind) || kind != ValueKind::Entry)
    return {};
  return value;
}

std::vector<std::pair<uint16_t, std::string>> FieldLines::ReadAll() {
  std::vector<std::pair<uint16_t, std::string>> lines;
  if (!IsGroup()) return lines;
  LentSlot group(store_, store_.OpenSubtree(slot_, field_));
  if (!group.ok()) return lines;
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store_.StoreNext(group.get(), key, value, &kind)) {
    const uint16_t n = LineNumberOf(key);
    if (kind == ValueKind::Entry && n != 0) lines.emplace_back(n, value);
  }
  return lines;
}

uint16_t FieldLines::LastLine() {
  if (!IsGroup()) return 0;
  LentSlot group(store_, store_.OpenSubtree(slot_, field_));
  if (!group.ok()) return 0;
  store_.StoreSeekEnd(group.get());
  std::string key;
  ValueKind kind = ValueKind::None;
  while (store_.StorePrevKey(group.get(), key, &kind))
    if (kind == ValueKind::Entry && LineNumberOf(key) != 0) return LineNumberOf(key);
  return 0;
}

void FieldLines::Write(uint16_t n, std::string_view text) {
  if (text.empty()) {
    if (!IsGroup()) return;
    store_.StoreDelete(slot_, LineKey(field_, n));
    bool empty = false;
    {
      LentSlot group(store_, store_.OpenSubtree(slot_, field_));
      std::string key;
      empty = !group.ok() || !store_.StoreNextKey(group.get(), key);
    }
    if (empty) store_.StoreDelete(slot_, field_);
    return;
  }
  if (!IsGroup()) {
    store_.StoreDelete(slot_, field_);
    store_.StorePutEmpty(slot_, field_ + '\0');
  }
  store_.StorePut(slot_, LineKey(field_, n), text);
}

// ---- WrapFieldValue ----

namespace {

bool JoinGroup(Store& store, int slot, std::string_view field, size_t width) {
  FieldLines lines(store, slot, field);
  std::vector<std::string> texts;
  for (auto& [n, text] : lines.ReadAll()) texts.push_back(std::move(text));
  std::string joined;
  if (!JoinLines(texts, width, joined)) return false;
  store.StoreDelete(slot, field);
  if (!joined.empty()) store.StorePut(slot, field, joined);
  return true;
}

bool RewrapGroup(Store& store, int slot, std::string_view field, size_t width) {
  FieldLines lines(store, slot, field);
  const auto stored = lines.ReadAll();
  std::vector<std::string> texts;
  std::map<uint16_t, std::string> byNumber;
  for (const auto& [n, text] : stored) {
    texts.push_back(text);
    byNumber[n] = text;
  }
  const std::vector<std::string> produced = RewrapLines(texts, width);
  bool wrote = false;
  size_t firstChange = produced.size();
  for (size_t i = 0; i < produced.size(); ++i) {
    auto it = byNumber.find(static_cast<uint16_t>(i + 1));
    if (it == byNumber.end() || it->second != produced[i]) {
      firstChange = i;
      break;
    }
  }
  // Write before deleting, so that the group never passes through empty.
  for (size_t i = firstChange; i < produced.size() && i < 0xFFFF; ++i) {
    store.StorePut(slot, LineKey(field, static_cast<uint16_t>(i + 1)), produced[i]);
    wrote = true;
  }
  for (const auto& [n, text] : stored)
    if (n > produced.size()) {
      lines.Write(n, {});
      wrote = true;
    }
  return wrote;
}

}  // namespace

bool WrapFieldValue(Store& store, int groupSlot, std::string_view field, bool multiLine,
                    size_t width) {
  width = std::max<size_t>(width, 1);
  std::string value;
  ValueKind kind = ValueKind::None;
  if (!store.StoreGet(groupSlot, field, value, &kind)) return false;
  if (!multiLine) return kind == ValueKind::Group && JoinGroup(store, groupSlot, field, width);
  if (kind == ValueKind::Entry) {
    store.StoreDelete(groupSlot, field);
    if (value.empty()) return true;
    FieldLines(store, groupSlot, field).Write(1, value);
    RewrapGroup(store, groupSlot, field, width);
    return true;
  }
  return RewrapGroup(store, groupSlot, field, width);
}

void RewrapRecord(Store& store, int itemsSlot, int recordSlot) {
  LentSlot items(store, store.CopySlot(itemsSlot));
  store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(items.get(), key, value, &kind)) {
    LayoutItem item;
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, item)) continue;
    if (item.lineIndex != 1 || item.type != FieldType::Text || item.isLookup()) continue;
    WrapFieldValue(store, recordSlot, item.field, item.isMultiLine(), item.width);
  }
}

}  // namespace cv
