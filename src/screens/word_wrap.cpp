/*
 * Keeps text values in the shape a layout item needs: one plain entry, or a group of numbered
 * lines. FieldLines reads and edits a single group, while WrapFieldValue chooses between joining a
 * group, turning a plain entry into a group and re-wrapping an existing one. RewrapRecord applies
 * that choice to a record, item by item. The functions work on slots the caller has opened, and
 * read the stored lines into memory before changing them.
 */
#include "screens/word_wrap.h"

#include <algorithm>
#include <map>

#include "database/layout_model.h"
#include "database/record_index.h"

namespace cv {

std::string LineKey(std::string_view field, uint16_t n) {
  return std::string(field) + PartKey(n);
}

// Expects the byte 2 followed by the number, high byte first: 02 01 04 gives 1 * 256 + 4 = 260.
// The casts to uint8_t keep bytes above 127 from turning negative. A stored number 0 looks the
// same as "not a line".
uint16_t LineNumberOf(std::string_view key) {
  if (key.size() != 3 || key[0] != 2) return 0;
  return static_cast<uint16_t>((static_cast<uint8_t>(key[1]) << 8) |
                               static_cast<uint8_t>(key[2]));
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
  // Keys sort by line number because the high byte comes first, so walking back from the end meets
  // the highest line first. Entries that are not lines are passed over.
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
    // The group's slot is given back at the end of the block, before the field itself is deleted.
    // Any key still in the group, even one that is not a line, keeps the group alive.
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
    // A plain value must go before the group is created in its place.
    store_.StoreDelete(slot_, field_);
    // The char '\0' appends a real zero byte; the string literal "\0" would append nothing.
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
  // Lines that do not fit the width leave the group untouched.
  if (!JoinLines(texts, width, joined)) return false;
  store.StoreDelete(slot, field);
  // If the lines join to nothing, the field ends up absent rather than stored as empty text.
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
  // A plain entry already suits a single-line item, so only a group is joined.
  if (!multiLine) return kind == ValueKind::Group && JoinGroup(store, groupSlot, field, width);
  if (kind == ValueKind::Entry) {
    // The conversion itself counts as a write, so this branch returns true whatever RewrapGroup
    // reports.
    store.StoreDelete(groupSlot, field);
    if (value.empty()) return true;
    FieldLines(store, groupSlot, field).Write(1, value);
    RewrapGroup(store, groupSlot, field, width);
    return true;
  }
  return RewrapGroup(store, groupSlot, field, width);
}

void RewrapRecord(Store& store, int itemsSlot, int recordSlot) {
  // Walking a copy of the slot leaves the caller's position alone.
  LentSlot items(store, store.CopySlot(itemsSlot));
  store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(items.get(), key, value, &kind)) {
    LayoutItem item;
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, item)) continue;
    // An item is handled once, at its first line, since the value is wrapped as a whole.
    if (item.lineIndex != 1 || item.type != FieldType::Text || item.isLookup()) continue;
    WrapFieldValue(store, recordSlot, item.field, item.isMultiLine(), item.width);
  }
}

}  // namespace cv
