/*
 * Translates layouts between stored bytes and structs, and lists, reads, chooses and writes them
 * in the store. The encoders count on input that the two Problem functions accept, which the Put
 * functions check first; the decoders check the bytes themselves and fill their output only on
 * success. ReadLayout joins the per-line entries that PutLayoutItem spreads out, and
 * FieldsOfLayout works from its result. The Select functions settle on an existing layout, keep
 * the stored choice in step with it and open it in fixed slots; PartitionOfLine searches a slot on
 * the partitions.
 */
#include "database/layout_model.h"

#include <algorithm>
#include <map>
#include <utility>

#include "database/catalogue_keys.h"
#include "database/identifiers.h"
#include "database/record_index.h"
#include "store/page_format.h"
#include "store/store_tree.h"

namespace cv {

namespace {

// Indexes in this code are one lower than in the header's table, because the strings here do not
// hold the store's length byte: the width is byte 1 there and index 0 here.
constexpr size_t kItemFixedBytes = 9;       // width .. flags
// One length byte plus kMaxItemKeyString (10) bytes, so the longest key string just fits.
constexpr size_t kLinkedKeySlot = 11;       // bytes 10..20 of a lookup item
constexpr size_t kPartitionFixedBytes = 3;  // kind, last line

uint8_t Byte(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }
// Reads two bytes without a bounds check, so callers test the size first. The bytes E8 FD give
// 0xFDE8, which is 65000.
uint16_t WordLE(std::string_view s, size_t i) {
  return static_cast<uint16_t>(Byte(s, i) | (Byte(s, i + 1) << 8));
}
void AppendWordLE(std::string& s, uint16_t w) {
  s += static_cast<char>(w & 0xFF);
  s += static_cast<char>(w >> 8);
}
// The length has to fit in one byte. The limits of 240 for a text, 230 for a link path and 10 for
// a key string keep it there.
void AppendString(std::string& s, std::string_view text) {
  s += static_cast<char>(text.size());
  s += text;
}

// Splits an item's key string into the field key and the optional line component.
bool SplitItemKeyString(std::string_view ks, FieldKey& field, bool& hasLine, uint16_t& line) {
  if (ks.empty()) return false;
  const size_t len = Byte(ks, 0);
  // The length byte counts the bytes after itself, and `field` keeps it: a FieldKey is the whole
  // component, length included.
  if (len < 1 || 1 + len > ks.size()) return false;
  field = std::string(ks.substr(0, 1 + len));
  const std::string_view rest = ks.substr(1 + len);
  hasLine = !rest.empty();
  if (!hasLine) return IsFieldKey(field);
  // What follows the field must be exactly one line component. In 02 xx yy 02 00 03 the field is
  // the first three bytes and the line is 3.
  if (rest.size() != 3 || Byte(rest, 0) != 2) return false;
  line = static_cast<uint16_t>((Byte(rest, 1) << 8) | Byte(rest, 2));
  return IsFieldKey(field);
}

std::string ItemKeyString(const LayoutItem& entry) {
  std::string ks = entry.field;
  if (entry.height > 1) ks += PartKey(entry.lineIndex);
  return ks;
}

bool IsLayoutGroup(Store& store, int db, LayoutId id) {
  // 0 and 255 are refused before the store is asked. StepLayout uses the same two values as the
  // ends to start from, so they can't name a layout.
  return id != 0 && id != 255 && StoreHasGroup(store, db, LayoutPath(id));
}

// The layout to use for the choice under (2)(settingKey): `wanted` when it exists, else
// the first layout (0 when there is none).
LayoutId ExistingOrFirst(Store& store, int db, LayoutId wanted) {
  if (IsLayoutGroup(store, db, wanted)) return wanted;
  if (!store.StoreHas(db, LayoutCataloguePath())) return 0;
  LentSlot catalogue(store, store.OpenSubtree(db, LayoutCataloguePath()));
  LayoutId first = 0;
  // `first` is looked for from the start of the catalogue, whatever `wanted` was, so a layout that
  // is gone is not replaced by its neighbour.
  if (!catalogue.ok() || !StepLayout(store, catalogue.get(), 0, LayoutStep::First, first))
    return 0;
  return first;
}

// Reads a group's entries in key order: (key, value) for each entry.
template <class Visit>
void WalkEntries(Store& store, int db, const std::string& path, Visit visit) {
  if (!store.StoreHas(db, path)) return;
  LentSlot slot(store, store.OpenSubtree(db, path));
  if (!slot.ok()) return;
  std::string key, value;
  ValueKind kind = ValueKind::None;
  // Values of another kind, such as nested groups, are passed over without a report to the
  // visitor.
  while (store.StoreNext(slot.get(), key, value, &kind))
    if (kind == ValueKind::Entry) visit(key, value);
}

}  // namespace

std::string_view PartitionKindName(PartitionKind kind) {
  switch (kind) {
    case PartitionKind::Header:
      return "Header";
    case PartitionKind::Body:
      return "Body";
    case PartitionKind::SubSummary:
      return "Sub-summary";
    case PartitionKind::GrandSummary:
      return "Grand summary";
    case PartitionKind::Footer:
      return "Footer";
  }
  // Reached for a value outside the five kinds, which gets an empty name.
  return {};
}

// ---- stored forms ----

std::string ItemKey(uint16_t line, uint8_t column) {
  return std::string{'\x03', static_cast<char>(line >> 8), static_cast<char>(line & 0xFF),
                     static_cast<char>(column)};
}

bool DecodeItemKey(std::string_view key, uint16_t& line, uint8_t& column) {
  // Only the shape is tested; the grid limits are the business of LayoutItemProblem.
  if (key.size() != 4 || Byte(key, 0) != 3) return false;
  line = static_cast<uint16_t>((Byte(key, 1) << 8) | Byte(key, 2));
  column = Byte(key, 3);
  return true;
}

std::string PartitionKey(uint16_t firstLine) { return PartKey(firstLine); }

bool DecodePartitionKey(std::string_view key, uint16_t& firstLine) {
  if (key.size() != 3 || Byte(key, 0) != 2) return false;
  firstLine = static_cast<uint16_t>((Byte(key, 1) << 8) | Byte(key, 2));
  return true;
}

// The entry's own line and column are not in the value, since the key holds them. What the value
// holds is the line index within the item, which lets a reader work back to the first line.
std::string EncodeLayoutItem(const LayoutItem& entry) {
  std::string v;
  v += static_cast<char>(entry.width);
  v += static_cast<char>(entry.attribute);
  v += static_cast<char>(TypeCode(entry.type));
  AppendWordLE(v, entry.lineIndex);
  AppendWordLE(v, entry.height);
  v += static_cast<char>(entry.format);
  v += static_cast<char>(entry.flags);
  if (entry.isText()) {
    AppendString(v, entry.text);
  } else if (entry.linkPath.empty()) {
    AppendString(v, ItemKeyString(entry));
  } else {
    std::string slot;
    AppendString(slot, ItemKeyString(entry));
    // Zero padding puts the link path's length byte at index 20 whatever the key's length: a
    // 3-byte key string takes 4 bytes with its length and gets 7 zeros. A key string over 10 bytes
    // would be cut here, which is why LayoutItemProblem limits it.
    slot.resize(kLinkedKeySlot, '\0');
    v += slot;
    AppendString(v, entry.linkPath);
  }
  return v;
}

bool DecodeLayoutItem(std::string_view key, std::string_view value, LayoutItem& out) {
  LayoutItem item;
  if (!DecodeItemKey(key, item.line, item.column)) return false;
  // The nine fixed bytes and the length byte of the text or key string must be there before any of
  // them is read.
  if (value.size() < kItemFixedBytes + 1) return false;
  item.width = Byte(value, 0);
  item.attribute = Byte(value, 1);
  // The code is taken as stored, without a test for a known type. Whatever is not None is decoded
  // as a field item.
  item.type = static_cast<FieldType>(Byte(value, 2));
  item.lineIndex = WordLE(value, 3);
  item.height = WordLE(value, 5);
  item.format = Byte(value, 7);
  item.flags = Byte(value, 8);
  // ReadLayout subtracts the line index from the line to find the first line, so an index of 0 or
  // one beyond the height must not get through.
  if (item.height < 1 || item.lineIndex < 1 || item.lineIndex > item.height) return false;
  const size_t n = Byte(value, kItemFixedBytes);
  const size_t at = kItemFixedBytes + 1;
  if (item.isText()) {
    if (at + n > value.size()) return false;
    item.text = std::string(value.substr(at, n));
  } else {
    // A value longer than the fixed part and the longest key string holds a link path.
    const bool linked = value.size() > at + kMaxItemKeyString;
    // An unlinked value has at most 20 bytes, a linked one at least 21. In a linked value a longer
    // key string would run out of its slot into the link path. In an unlinked one the next check
    // refuses it, as 10 + 11 is already more than 20.
    if (n > kMaxItemKeyString && linked) return false;
    if (at + n > value.size()) return false;
    if (linked) {
      // Index 20, which exists because a linked value has more than 20 bytes. A path length of 0
      // is accepted and leaves an item that isLookup() does not count as a lookup.
      const size_t pathAt = kItemFixedBytes + kLinkedKeySlot;
      const size_t p = Byte(value, pathAt);
      if (pathAt + 1 + p > value.size()) return false;
      item.linkPath = std::string(value.substr(pathAt + 1, p));
    }
    bool hasLine = false;
    uint16_t lineOfKey = 0;
    // The line component only has to be well formed; the entry's line index was taken from the
    // fixed part.
    if (!SplitItemKeyString(value.substr(at, n), item.field, hasLine, lineOfKey)) return false;
  }
  // Assigned last, so a refused value leaves the caller's item as it was.
  out = std::move(item);
  return true;
}

FieldKey ItemFieldKey(std::string_view keyString) {
  FieldKey field;
  bool hasLine = false;
  uint16_t line = 0;
  // A failed split may already have filled `field`, so an empty key is returned in its place.
  if (!SplitItemKeyString(keyString, field, hasLine, line)) return {};
  return field;
}

std::string EncodeLayoutPartition(const LayoutPartition& partition) {
  std::string v;
  // The kinds end at 4 and fit in the low three bits. A Sub-summary of variable height is stored
  // as 0x82.
  v += static_cast<char>(static_cast<uint8_t>(partition.kind) |
                         (partition.variableHeight ? 0x80 : 0));
  AppendWordLE(v, partition.lastLine);
  v += FieldKeySlot(partition.sortField);
  AppendString(v, partition.linkPath);
  return v;
}

bool DecodeLayoutPartition(std::string_view key, std::string_view value, LayoutPartition& out) {
  LayoutPartition p;
  if (!DecodePartitionKey(key, p.firstLine)) return false;
  if (value.size() < kPartitionFixedBytes) return false;
  // Bits 3 to 6 are ignored. Three bits can also hold 5, 6 and 7, which the next line refuses.
  const uint8_t kind = Byte(value, 0) & 0x07;
  if (kind > static_cast<uint8_t>(PartitionKind::Footer)) return false;
  p.kind = static_cast<PartitionKind>(kind);
  p.variableHeight = (Byte(value, 0) & 0x80) != 0;
  p.lastLine = WordLE(value, 1);
  // A short value leaves the sort field and the link path empty.
  if (value.size() >= kPartitionFixedBytes + kFieldKeySlotSize &&
      !ReadFieldKeySlot(value.substr(kPartitionFixedBytes), p.sortField))
    return false;
  // Index 8: three fixed bytes and the five of the sort field slot. A value of exactly 8 bytes has
  // a sort field slot but no link path.
  const size_t pathAt = kPartitionFixedBytes + kFieldKeySlotSize;
  if (value.size() > pathAt) {
    const size_t n = Byte(value, pathAt);
    if (pathAt + 1 + n > value.size()) return false;
    p.linkPath = std::string(value.substr(pathAt + 1, n));
  }
  out = std::move(p);
  return true;
}

std::string_view LayoutItemProblem(const LayoutItem& item) {
  if (item.line < 1 || item.line > kMaxLayoutLine) return "the line is outside 1..65000";
  if (item.height < 1) return "the height is 0";
  // The sum is computed as int, so a large height can't wrap around to a small line. The height
  // was tested for 0 before, which would have made the last line smaller than the first.
  if (item.line + item.height - 1 > kMaxLayoutLine) return "the item reaches past line 65000";
  if (item.column < 1 || item.column > kMaxLayoutColumn) return "the column is outside 1..240";
  if (item.width < 1) return "the width is 0";
  // Column 200 with width 41 ends on column 240 and fits; width 42 would end on 241.
  if (item.column + item.width - 1 > kMaxLayoutColumn)
    return "the item reaches past column 240";
  if (item.isText()) {
    if (item.text.empty()) return "the text is empty";
    if (item.text.size() > kMaxItemText) return "the text is longer than 240 characters";
    if (item.text.size() != item.width) return "the width of a text item is not its length";
    if (item.height != 1) return "a text item is more than one line high";
    if (!item.field.empty() || !item.linkPath.empty())
      return "a text item has a field key or link path";
    return {};
  }
  if (!IsFieldType(item.type)) return "the field type is not a type code";
  if (!IsFieldKey(item.field)) return "the field key is not one identifier";
  // The line component takes 3 of the 10 bytes, so a multi-line item leaves 7 for the field key,
  // its length byte included.
  if (item.field.size() + (item.height > 1 ? 3 : 0) > kMaxItemKeyString)
    return "the field key is too long for an item";
  if (item.height > 1 && !IsTextResult(item.type))
    return "only text fields can be more than one line high";
  if (item.linkPath.size() > kMaxLinkPath) return "the link path is longer than 230 characters";
  if (!item.text.empty()) return "a field item has a text";
  return {};
}

std::string_view LayoutPartitionProblem(const LayoutPartition& partition) {
  if (partition.firstLine < 1 || partition.firstLine > kMaxLayoutLine)
    return "the first line is outside 1..65000";
  // First and last line may be equal, for a partition of one line.
  if (partition.lastLine < partition.firstLine || partition.lastLine > kMaxLayoutLine)
    return "the last line is before the first line or past line 65000";
  if (static_cast<uint8_t>(partition.kind) > static_cast<uint8_t>(PartitionKind::Footer))
    return "the partition kind is not one of the five";
  if (partition.kind == PartitionKind::SubSummary) {
    // The sort field goes into a fixed slot when stored, so its limit is tighter than that of an
    // item's field key.
    if (!IsFieldKey(partition.sortField) || partition.sortField.size() > kMaxSlottedFieldKey)
      return "a sub-summary needs a sort field key of at most 4 bytes";
    if (partition.linkPath.size() > kMaxLinkPath)
      return "the link path is longer than 230 characters";
  } else if (!partition.sortField.empty() || !partition.linkPath.empty()) {
    return "only a sub-summary has a sort field";
  }
  return {};
}

bool PartitionsOverlap(const LayoutPartition& a, const LayoutPartition& b) {
  // Both ends belong to the partition: 1..3 and 3..5 overlap, 1..3 and 4..6 do not.
  return a.firstLine <= b.lastLine && b.firstLine <= a.lastLine;
}

// ---- paths ----

std::string LayoutCataloguePath() { return KeyByte(cat::Layouts) + KeyByte(cat::Members); }
std::string LayoutPath(LayoutId id) { return LayoutCataloguePath() + KeyByte(id); }
std::string LayoutItemsPath(LayoutId id) { return LayoutPath(id) + KeyByte(kLayoutItemsKey); }
std::string LayoutPartitionsPath(LayoutId id) {
  return LayoutPath(id) + KeyByte(kLayoutPartitionsKey);
}
std::string LayoutIdValue(LayoutId id) { return KeyByte(id); }

// ---- reading ----

std::vector<LayoutId> ListLayouts(Store& store, int db) {
  std::vector<LayoutId> ids;
  if (!store.StoreHas(db, LayoutCataloguePath())) return ids;
  LentSlot catalogue(store, store.OpenSubtree(db, LayoutCataloguePath()));
  if (!catalogue.ok()) return ids;
  std::string key;
  ValueKind kind = ValueKind::None;
  // A layout's key is a length byte and one id byte; entries and longer keys in the catalogue are
  // not layouts.
  while (store.StoreNextKey(catalogue.get(), key, &kind))
    if (kind == ValueKind::Group && key.size() == 2) ids.push_back(Byte(key, 1));
  return ids;
}

bool ReadLayout(Store& store, int db, LayoutId id, LayoutModel& out) {
  if (!IsLayoutGroup(store, db, id)) return false;
  // Cleared only once the layout is known to exist, so on false the caller's model is unchanged.
  out = LayoutModel{};
  out.id = id;
  // The first entry of each multi-line item, by the cell of its first line.
  std::map<std::pair<uint16_t, uint8_t>, size_t> heads;
  WalkEntries(store, db, LayoutItemsPath(id),
              [&](const std::string& key, const std::string& value) {
                LayoutItem entry;
                if (!DecodeLayoutItem(key, value, entry)) {
                  out.badEntries.push_back(key);
                  return;
                }
                if (entry.lineIndex > 1 && entry.line >= entry.lineIndex) {
                  const auto head = heads.find(
                      {static_cast<uint16_t>(entry.line - entry.lineIndex + 1), entry.column});
                  if (head != heads.end()) {
                    const LayoutItem& first = out.items[head->second];
                    // Dropped, as the head stands for it. An entry whose head is absent, or has
                    // another field or height, stays in the model as an item with its own line
                    // index.
                    if (first.field == entry.field && first.height == entry.height) return;
                  }
                }
                // Has to come before the push_back, while the size is still the index this entry
                // will get. An index stays valid when the vector grows; a pointer might not.
                if (entry.lineIndex == 1 && entry.height > 1)
                  heads[{entry.line, entry.column}] = out.items.size();
                out.items.push_back(std::move(entry));
              });
  WalkEntries(store, db, LayoutPartitionsPath(id),
              [&](const std::string& key, const std::string& value) {
                LayoutPartition partition;
                if (DecodeLayoutPartition(key, value, partition))
                  out.partitions.push_back(std::move(partition));
                else
                  out.badEntries.push_back(key);
              });
  return true;
}

std::vector<FieldKey> FieldsOfLayout(Store& store, int db, LayoutId id) {
  std::vector<FieldKey> fields;
  LayoutModel model;
  if (!ReadLayout(store, db, id, model)) return fields;
  for (const LayoutItem& item : model.items)
    if (item.isField()) fields.push_back(item.field);
  // Compares the bytes after the length byte, so that keys sort by content and not by length
  // first. A decoded field key has at least one such byte. Equal keys end up side by side, as
  // std::unique needs.
  std::sort(fields.begin(), fields.end(), [](const FieldKey& a, const FieldKey& b) {
    return CompareBytes(reinterpret_cast<const uint8_t*>(a.data()) + 1,
                        static_cast<int>(a.size()) - 1,
                        reinterpret_cast<const uint8_t*>(b.data()) + 1,
                        static_cast<int>(b.size()) - 1) < 0;
  });
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  return fields;
}

LayoutId StoredLayoutChoice(Store& store, int db, uint8_t settingKey) {
  std::string value;
  if (!store.StoreGet(db, KeyByte(cat::Settings) + KeyByte(settingKey), value)) return 0;
  // The value is itself a one-component key: length 1, then the id. Whether that layout still
  // exists is not tested here; ExistingOrFirst does that.
  if (value.size() != 2 || Byte(value, 0) != 1) return 0;
  return Byte(value, 1);
}

// ---- choosing ----

bool StepLayout(Store& store, int catalogueSlot, LayoutId current, LayoutStep step,
                LayoutId& out) {
  const bool forward = step == LayoutStep::Next || step == LayoutStep::First;
  const LayoutId from = step == LayoutStep::First  ? 0
                        : step == LayoutStep::Last ? 255
                                                   : current;
  // The walk starts at a key and returns what lies beyond it, so `current` is not returned itself.
  // First is a step forward from 0, Last a step back from 255.
  store.StoreSeek(catalogueSlot, KeyByte(from));
  std::string key;
  ValueKind kind = ValueKind::None;
  while (forward ? store.StoreNextKey(catalogueSlot, key, &kind)
                 : store.StorePrevKey(catalogueSlot, key, &kind)) {
    if (kind != ValueKind::Group || key.size() != 2) continue;
    const LayoutId id = Byte(key, 1);
    if (id == 0 || id == 255) continue;
    out = id;
    return true;
  }
  return false;
}

void OpenLayout(Store& store, int db, LayoutId id, int itemsSlot, int cursorSlot,
                int partitionsSlot) {
  // When the items can't be opened, the other two slots are not touched and no partition group is
  // created.
  if (!store.OpenSubtreeInto(db, LayoutItemsPath(id), itemsSlot)) return;
  if (cursorSlot >= 0) store.CopySlotInto(itemsSlot, cursorSlot);
  if (partitionsSlot < 0) return;
  const std::string partitions = LayoutPartitionsPath(id);
  // Written only when a partition slot is asked for, so opening a layout for output does not add
  // this group.
  if (!store.StoreHas(db, partitions)) store.StorePutEmpty(db, partitions + '\0');
  store.OpenSubtreeInto(db, partitions, partitionsSlot);
}

LayoutId SelectCurrentLayout(Store& store, int db) {
  const LayoutId stored = StoredLayoutChoice(store, db, 1);
  const LayoutId id = ExistingOrFirst(store, db, stored);
  if (id == 0) {
    store.ReportErrorInFile();  // there is always a layout
    return 0;
  }
  // Only a replaced choice is written, so selecting a layout that still exists leaves the setting
  // alone.
  if (id != stored) PutLayoutChoice(store, db, 1, id);
  OpenLayout(store, db, id, slots::CurrentItems, slots::CurrentItemsCursor,
             slots::CurrentPartitions);
  return id;
}

LayoutId SelectOutputLayout(Store& store, int db, LayoutId wanted) {
  const LayoutId id = ExistingOrFirst(store, db, wanted);
  if (id == 0) {
    store.ReportErrorInFile();
    return 0;
  }
  // Stored even when the same id is there already, since `wanted` comes from the caller and not
  // from the setting.
  PutLayoutChoice(store, db, 2, id);
  OpenLayout(store, db, id, slots::OutputItems, -1, -1);
  return id;
}

bool PartitionOfLine(Store& store, int partitionsSlot, uint16_t line, LayoutPartition& out) {
  std::string key, value;
  const std::string wanted = PartitionKey(line);
  if (store.StoreGet(partitionsSlot, wanted, value)) {
    key = wanted;
  } else {
    ValueKind kind = ValueKind::None;
    // StorePrev is given no key to start from: it goes back from where the failed StoreGet for
    // `wanted` left the slot, so no other call on this slot may come between them.
    if (!store.StorePrev(partitionsSlot, key, value, &kind) || kind != ValueKind::Entry)
      return false;
  }
  LayoutPartition partition;
  if (!DecodeLayoutPartition(key, value, partition)) return false;
  if (partition.firstLine > line || line > partition.lastLine) return false;
  out = std::move(partition);
  return true;
}

// ---- writing ----

LayoutId CreateLayout(Store& store, int db) {
  std::string id;
  {
    LentSlot layouts(store, store.OpenSubtree(db, KeyByte(cat::Layouts)));
    if (!layouts.ok()) return 0;
    id = NextId(store, layouts.get());
  }
  // LayoutId is one byte, so the new key must be a length byte and a single id byte. The 0
  // returned otherwise is not a layout id.
  if (id.size() != 2) {
    store.Misuse("CreateLayout: no layout id is left");
    return 0;
  }
  // `id` already has its length byte and is appended as it is. Creating the item group is what
  // makes the layout exist.
  store.StorePutEmpty(db, LayoutCataloguePath() + id + KeyByte(kLayoutItemsKey) + '\0');
  return Byte(id, 1);
}

void CreateLayoutWithId(Store& store, int db, LayoutId id) {
  if (id < 1 || id > 127) {
    store.Misuse("CreateLayoutWithId: not a layout id");
    return;
  }
  {
    LentSlot layouts(store, store.OpenSubtree(db, KeyByte(cat::Layouts)));
    if (!layouts.ok()) return;
    // Without this, a later CreateLayout could hand out the same id again.
    RaiseIdCounter(store, layouts.get(), KeyByte(id));
  }
  store.StorePutEmpty(db, LayoutItemsPath(id) + '\0');
}

void PutLayoutItem(Store& store, int db, LayoutId id, const LayoutItem& item) {
  if (!LayoutItemProblem(item).empty()) {
    store.Misuse("PutLayoutItem: an item that cannot be stored");
    return;
  }
  const std::string items = LayoutItemsPath(id);
  LayoutItem entry = item;
  for (uint16_t i = 1; i <= item.height; ++i) {
    entry.line = static_cast<uint16_t>(item.line + i - 1);
    entry.lineIndex = i;
    store.StorePut(db, items + ItemKey(entry.line, entry.column), EncodeLayoutItem(entry));
  }
}

void PutLayoutPartition(Store& store, int db, LayoutId id, const LayoutPartition& partition) {
  if (!LayoutPartitionProblem(partition).empty()) {
    store.Misuse("PutLayoutPartition: a partition that cannot be stored");
    return;
  }
  const std::string partitions = LayoutPartitionsPath(id);
  if (!store.StoreHas(db, partitions)) store.StorePutEmpty(db, partitions + '\0');
  // The first line alone is the key, so a layout holds one partition per first line. Overlap with
  // others is not tested here; PartitionsOverlap answers that for a pair.
  store.StorePut(db, partitions + PartitionKey(partition.firstLine),
                 EncodeLayoutPartition(partition));
}

void PutLayoutChoice(Store& store, int db, uint8_t settingKey, LayoutId id) {
  // The id is stored without a look at the catalogue; the Select functions pass one they have just
  // found there.
  store.StorePut(db, KeyByte(cat::Settings) + KeyByte(settingKey), LayoutIdValue(id));
}

}  // namespace cv
