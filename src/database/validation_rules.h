// The validation rules of a data field as they are stored in its definition, the form a value
// is compared in, and the writing side a definition builder needs.
//
//   (3)(5)(field)(7)          one byte of rule flags (absent when no rule is set)
//   (3)(5)(field)(9)(form)    the list: one entry per allowed value, keyed by its form,
//                             holding the item as typed (at most 60 characters)
//   (3)(5)(field)(10)(1)/(2)  the smallest / largest limit in form
//   (3)(5)(field)(10)(3)/(4)  the same limits as typed
//   (3)(6)(field)             empty entry: the field has the Must Enter rule
//   (3)(7)(field)             empty entry: the field has a non-empty list
// The sets (3)(6) and (3)(7) are deleted when they become empty.
//
// Items and limits are kept in the form of database/value_form.h. A blank value passes every
// rule but Must Enter; the empty form of a value without a term is in no list and no range.
//
// Readers take any bytes: a flags value that is not one byte reads as no rule.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/value_form.h"
#include "store/store.h"
#include "values/field_type.h"

namespace cv {

// Rule flag bits under (3)(5)(field)(7), and the bits of an invalid-records entry.
namespace rule {
constexpr uint8_t Unique = 1;
constexpr uint8_t List = 2;
constexpr uint8_t Range = 4;
constexpr uint8_t MustEnter = 8;
constexpr uint8_t All = Unique | List | Range | MustEnter;
}  // namespace rule

constexpr uint8_t kFieldListKey = 9;
constexpr uint8_t kFieldRangeKey = 10;
constexpr uint8_t kRangeSmallestForm = 1;
constexpr uint8_t kRangeLargestForm = 2;
constexpr uint8_t kRangeSmallestText = 3;
constexpr uint8_t kRangeLargestText = 4;
// Keys under the field catalogue (3): the fields with Must Enter, with a list.
constexpr uint8_t kMustEnterSetKey = 6;
constexpr uint8_t kListSetKey = 7;

constexpr size_t kMaxRuleText = 60;
// The rules of one field, read from its definition.
struct FieldRules {
  uint8_t flags = 0;
  std::optional<std::string> smallest;  // forms of the limits that exist
  std::optional<std::string> largest;
};
// False when the field has no definition. A range flag without limits tests nothing.
bool ReadFieldRules(Store& store, int db, std::string_view field, FieldRules& out);
// True when `form` is a key of the field's list.
bool ListHasForm(Store& store, int db, std::string_view field, std::string_view form);

struct ListItem {
  std::string form;
  std::string text;  // as typed; may be empty (the panel then shows the form as text)
};
// The list items in key order (the order they are shown and compared in).
std::vector<ListItem> ReadListItems(Store& store, int db, std::string_view field);
// The limits as typed; empty when absent.
struct RangeTexts {
  std::string smallest;
  std::string largest;
};
RangeTexts ReadRangeTexts(Store& store, int db, std::string_view field);

// The fields of the set (3)(6) or (3)(7), in key order.
std::vector<FieldKey> RuleFieldSet(Store& store, int db, uint8_t setKey);

// ---- writing (definition builders) ----

// Stores the flags (0 deletes them) and keeps (3)(6) and (3)(7) in step with the flags and the
// list. REQUIRES: the field exists; the list, if any, is written before.
void PutRuleFlags(Store& store, int db, std::string_view field, uint8_t flags);
// Adds an item to the list, keyed by the form of `text` for the field's type; an item
// whose form is there already replaces it. REQUIRES: !IsBlankValue(text), ValueForm(type,
// text) is not empty, at most 60 characters.
void PutListItem(Store& store, int db, std::string_view field, FieldType type,
                 std::string_view text);
// Stores one limit (`largest` or the smallest) as typed and in form.
// REQUIRES: as PutListItem.
void PutRangeLimit(Store& store, int db, std::string_view field, FieldType type, bool largest,
                   std::string_view text);

}  // namespace cv
