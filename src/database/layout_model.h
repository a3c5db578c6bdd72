// The layout model: where field items and text items stand on the grid of lines 1..65000
// and columns 1..240, the partitions that group lines for printing, which layout is the
// current one and which the output one, and the writing side a definition builder needs.
//
//   (2)(1), (2)(2)       the current and the output layout: the id as a one-component key
//   (4)(0)               layout identifier counter
//   (4)(5)(id)           one layout (the id is one byte, never 0 or 255):
//     (5)(line col)      items: a 3-byte key, line high byte first, then the column
//     (10)(first line)   partitions: a 2-byte key, high byte first
//     (2), (3)           output and import settings (owned by printing, export, import)
//
// A stored item value (byte 0 is the store's length byte):
//   0     length: 10 + length of the text or key string; 21 + link path length with one
//   1     width (columns, 1..240)
//   2     attribute
//   3     field type (0 for a text item)
//   4-5   line index within the item, 1..height, low byte first
//   6-7   height, low byte first
//   8     DisplayFormat (255: the defaults)
//   9     ItemFlags (bits 0-2 SizeMode, bits 4-7 currency index)
//   10    text (a length-prefixed string, at most 240), or the field's key string (length,
//         then the field component, then on every line of an item higher than one line a
//         2-byte line component, high byte first); with a link path the key string takes
//         the fixed 11 bytes 10..20
//   21    link path (length-prefixed, at most 230), lookup items only
// A stored partition value:
//   0     length: 9 + length of the link path
//   1     bits 0-2 PartitionKind, bit 7 "Variable height"
//   2-3   last line, low byte first
//   4-8   sort field of a Sub-summary: its key string in a fixed 5-byte slot
//   9     link path of the sort field (length-prefixed), empty otherwise
//
// A field item of height h is h entries, one per line, with line indexes 1..h; ReadLayout
// reads them back as one item. Decoders take any bytes and answer false for values that
// do not hold an item or a partition.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue_keys.h"
#include "database/field_definitions.h"
#include "store/store.h"
#include "values/display_options.h"
#include "values/field_type.h"

namespace cv {

using LayoutId = uint8_t;

constexpr uint16_t kMaxLayoutLine = 65000;
constexpr int kMaxLayoutColumn = 240;
constexpr size_t kMaxItemText = 240;
constexpr size_t kMaxItemKeyString = 10;
constexpr size_t kMaxLinkPath = 230;

constexpr uint8_t kTextAttribute = 3;
constexpr uint8_t kFieldAttribute = 11;

// Keys under a layout's root (4)(5)(id).
constexpr uint8_t kLayoutItemsKey = 5;
constexpr uint8_t kLayoutPartitionsKey = 10;
constexpr uint8_t kLayoutOutputKey = 2;
constexpr uint8_t kLayoutImportKey = 3;

inline constexpr std::string_view kFirstLayoutMessage = "This is the first layout.";
inline constexpr std::string_view kLastLayoutMessage = "This is the last layout.";
inline constexpr std::string_view kLastOutputLayoutMessage = "This is the last layout. ";

// One item (ReadLayout, PutLayoutItem) or one stored entry of it (DecodeLayoutItem,
// EncodeLayoutItem: `line` and `lineIndex` are then the entry's own).
struct LayoutItem {
  uint16_t line = 1;  // the upper left cell
  uint8_t column = 1;
  uint8_t width = 1;
  uint8_t attribute = kTextAttribute;
  FieldType type = FieldType::None;  // None: a text item
  uint16_t lineIndex = 1;
  uint16_t height = 1;
  uint8_t format = kDefaultDisplayFormat;
  uint8_t flags = 0;
  std::string text;      // text items
  FieldKey field;        // field items: the field's own component (no line component)
  std::string linkPath;  // lookup items: the field lies in a linked file

  bool isText() const { return type == FieldType::None; }
  bool isField() const { return !isText(); }
  bool isLookup() const { return isField() && !linkPath.empty(); }
  // An item whose stored key string carries line components.
  bool isMultiLine() const { return isField() && height > 1; }
  uint8_t sizeModeBits() const { return SizeModeBits(flags); }
  bool operator==(const LayoutItem&) const = default;
};

enum class PartitionKind : uint8_t {
  Header = 0,
  Body = 1,
  SubSummary = 2,
  GrandSummary = 3,
  Footer = 4
};
std::string_view PartitionKindName(PartitionKind kind);  // "Header" ... "Footer"

struct LayoutPartition {
  uint16_t firstLine = 1;
  uint16_t lastLine = 1;
  PartitionKind kind = PartitionKind::Body;
  bool variableHeight = false;
  FieldKey sortField;    // Sub-summary only
  std::string linkPath;  // of the sort field, Sub-summary only
  bool operator==(const LayoutPartition&) const = default;
};

// ---- stored forms ----

// The one-component StoreKeys of an item entry and of a partition.
std::string ItemKey(uint16_t line, uint8_t column);
bool DecodeItemKey(std::string_view key, uint16_t& line, uint8_t& column);
std::string PartitionKey(uint16_t firstLine);
bool DecodePartitionKey(std::string_view key, uint16_t& firstLine);

// One entry of an item: the item's properties with `lineIndex` and this entry's line.
// The key string carries the line component when height > 1.
// REQUIRES: LayoutItemProblem(item) is empty.
std::string EncodeLayoutItem(const LayoutItem& entry);
// `key` is the entry's one-component key, `value` the stored value (without the store's
// length byte). False when they do not hold an item entry.
bool DecodeLayoutItem(std::string_view key, std::string_view value, LayoutItem& out);
// The field key of an item's key string with any line component removed (the field key
// an item refers to); empty when the key string is not well formed.
FieldKey ItemFieldKey(std::string_view keyString);

// REQUIRES: LayoutPartitionProblem(partition) is empty.
std::string EncodeLayoutPartition(const LayoutPartition& partition);
bool DecodeLayoutPartition(std::string_view key, std::string_view value, LayoutPartition& out);

// Empty when the item (line 1 for the whole item) can be stored; otherwise what is wrong:
// outside the grid, width 0 or past column 240, a text item whose width is not its text
// length, a multi-line item of a type other than 1 and 6, a field key or link path too
// long, an unknown type code.
std::string_view LayoutItemProblem(const LayoutItem& item);
// Empty when the partition can be stored; otherwise what is wrong.
std::string_view LayoutPartitionProblem(const LayoutPartition& partition);
// True when two partitions share a line.
bool PartitionsOverlap(const LayoutPartition& a, const LayoutPartition& b);

// ---- paths ----

std::string LayoutCataloguePath();              // (4)(5)
std::string LayoutPath(LayoutId id);            // (4)(5)(id)
std::string LayoutItemsPath(LayoutId id);       // (4)(5)(id)(5)
std::string LayoutPartitionsPath(LayoutId id);  // (4)(5)(id)(10)
std::string LayoutIdValue(LayoutId id);         // the value of (2)(1), (2)(2)

// ---- reading ----

struct LayoutModel {
  LayoutId id = 0;
  std::vector<LayoutItem> items;            // in key order of their first line
  std::vector<LayoutPartition> partitions;  // in line order
  std::vector<std::string> badEntries;      // keys of entries that did not decode
};

// The layouts of the database in id order.
std::vector<LayoutId> ListLayouts(Store& store, int db);
// Reads a layout's items (entries of one multi-line item joined into one) and partitions.
// False when the layout does not exist.
bool ReadLayout(Store& store, int db, LayoutId id, LayoutModel& out);
// The field keys the field items of a layout refer to (without line components), sorted,
// each once; lookup items included. Empty when the layout does not exist.
std::vector<FieldKey> FieldsOfLayout(Store& store, int db, LayoutId id);
// The stored current / output layout id; 0 when absent or not one byte.
LayoutId StoredLayoutChoice(Store& store, int db, uint8_t settingKey);

// ---- choosing ----

enum class LayoutStep { Previous, Next, First, Last };

// The neighbouring layout of `current` in the catalogue slot (on (4)(5)); First and Last
// ignore `current`. False at the ends (and for First/Last of an empty catalogue).
bool StepLayout(Store& store, int catalogueSlot, LayoutId current, LayoutStep step,
                LayoutId& out);

// Opens the layout `id`: its items in `itemsSlot`, optionally a second cursor on them in
// `cursorSlot` (-1: none) and its partitions in `partitionsSlot` (-1: none; (10)() is
// created when missing). REQUIRES: the layout exists.
void OpenLayout(Store& store, int db, LayoutId id, int itemsSlot, int cursorSlot,
                int partitionsSlot);

// The layout under (2)(1), or the first layout (written back to (2)(1)) when that one is
// gone; opens it as slots 12 (items), 13 (second cursor) and 14 (partitions). Returns the
// id. A database without any layout is an error in the file (0 is returned when that
// report returns).
LayoutId SelectCurrentLayout(Store& store, int db);
// Stores `id` under (2)(2), or the first layout when `id` is gone, and opens its items as
// slot 11. Returns the id stored.
LayoutId SelectOutputLayout(Store& store, int db, LayoutId id);

// The partition that holds `line`, through a slot on a layout's partitions: the partition
// keyed by the line or else the nearest one before it, when its last line reaches `line`.
bool PartitionOfLine(Store& store, int partitionsSlot, uint16_t line, LayoutPartition& out);

// ---- writing (definition builders) ----

// A new layout with an empty item group (4)(5)(id)(5)(); the id from (4)(0).
// REQUIRES: (4) exists and fewer than 127 layouts were ever made.
LayoutId CreateLayout(Store& store, int db);
// The same under a given id (1..127); the counter (4)(0) is raised to it.
// REQUIRES: no layout of that id exists.
void CreateLayoutWithId(Store& store, int db, LayoutId id);
// Stores every entry of the item (height entries for a field item). REQUIRES: the layout
// exists and LayoutItemProblem(item) is empty.
void PutLayoutItem(Store& store, int db, LayoutId id, const LayoutItem& item);
// Stores the partition, creating (10)() when missing. REQUIRES: the layout exists and
// LayoutPartitionProblem(partition) is empty.
void PutLayoutPartition(Store& store, int db, LayoutId id, const LayoutPartition& partition);
// Stores the current (settingKey 1) or output (2) layout choice.
void PutLayoutChoice(Store& store, int db, uint8_t settingKey, LayoutId id);

}  // namespace cv
