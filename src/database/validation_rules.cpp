/*
 * Reads and writes the validation rules held under a field's definition. The writers build paths
 * from the database's top level and create a group before its first entry; the readers open a
 * group if it is present and otherwise report nothing found. Limits and list items are stored both
 * in comparison form and as typed. Items have to be written before PutRuleFlags, which looks at
 * the stored list to decide whether the field joins the list set.
 */
#include "database/validation_rules.h"

#include "database/catalogue.h"
#include "database/record_index.h"
#include "database/store_groups.h"
#include "store/page_format.h"

namespace cv {

namespace {

std::string FieldCataloguePath() { return KeyByte(cat::Fields); }
std::string RuleSetPath(uint8_t setKey) { return KeyByte(cat::Fields) + KeyByte(setKey); }
std::string ListPath(std::string_view field) {
  return FieldDefinitionPath(field) + KeyByte(kFieldListKey);
}
std::string RangePath(std::string_view field) {
  return FieldDefinitionPath(field) + KeyByte(kFieldRangeKey);
}

// The component bytes of a one-component key made of `form`.
std::string FormKey(std::string_view form) {
  // A length byte comes first: 'red' becomes the bytes 03 72 65 64.
  return std::string(1, static_cast<char>(form.size())) + std::string(form);
}

bool HasListItems(Store& store, int db, std::string_view field) {
  LentSlot list(store, OpenGroupIfPresent(store, db, ListPath(field)));
  std::string key;
  return list.ok() && store.StoreNextKey(list.get(), key);
}

void PutSetMember(Store& store, int db, uint8_t setKey, std::string_view field, bool member) {
  const std::string set = RuleSetPath(setKey);
  if (!member) {
    StoreRemoveFromSet(store, db, set, field);
    return;
  }
  // The group is created once, before its first member.
  if (!store.StoreHas(db, set)) store.StorePutEmpty(db, set + '\0');
  store.StorePutEmpty(db, set + std::string(field));
}

std::optional<std::string> ReadForm(Store& store, int rangeSlot, uint8_t key) {
  std::string value;
  // nullopt keeps a missing limit apart from one stored with an empty form.
  if (!store.StoreGet(rangeSlot, KeyByte(key), value)) return std::nullopt;
  return value;
}

}  // namespace

bool ReadFieldRules(Store& store, int db, std::string_view field, FieldRules& out) {
  // Reset first, so that a field without a definition does not keep rules from an earlier call.
  out = FieldRules{};
  LentSlot def(store, OpenGroupIfPresent(store, db, FieldDefinitionPath(field)));
  if (!def.ok()) return false;
  std::string value;
  // Bits outside rule::All are masked off: a stored 20 (16 + 4) reads as 4, Range alone.
  if (store.StoreGet(def.get(), KeyByte(kFieldValidationKey), value) && value.size() == 1)
    out.flags = static_cast<uint8_t>(value[0]) & rule::All;
  // Limits are loaded only under the Range flag; stored limits stay unseen while it is off.
  if (out.flags & rule::Range) {
    LentSlot range(store, OpenGroupIfPresent(store, def.get(), KeyByte(kFieldRangeKey)));
    if (range.ok()) {
      out.smallest = ReadForm(store, range.get(), kRangeSmallestForm);
      out.largest = ReadForm(store, range.get(), kRangeLargestForm);
    }
  }
  return true;
}

bool ListHasForm(Store& store, int db, std::string_view field, std::string_view form) {
  // An empty form would become a lone zero byte, the very path PutListItem writes to create the
  // list, so it is refused before the lookup.
  if (form.empty() || form.size() > kMaxValueForm) return false;
  return store.StoreHas(db, ListPath(field) + FormKey(form));
}

std::vector<ListItem> ReadListItems(Store& store, int db, std::string_view field) {
  std::vector<ListItem> items;
  LentSlot list(store, OpenGroupIfPresent(store, db, ListPath(field)));
  if (!list.ok()) return items;
  std::string key, value;
  ValueKind kind = ValueKind::None;
  // The first key byte is the length and is dropped to get the form; substr(1) on an empty key
  // would throw.
  while (store.StoreNext(list.get(), key, value, &kind))
    if (kind == ValueKind::Entry && !key.empty()) items.push_back({key.substr(1), value});
  return items;
}

RangeTexts ReadRangeTexts(Store& store, int db, std::string_view field) {
  RangeTexts texts;
  LentSlot range(store, OpenGroupIfPresent(store, db, RangePath(field)));
  if (!range.ok()) return texts;
  texts.smallest = store.StoreValue(range.get(), KeyByte(kRangeSmallestText));
  texts.largest = store.StoreValue(range.get(), KeyByte(kRangeLargestText));
  return texts;
}

std::vector<FieldKey> RuleFieldSet(Store& store, int db, uint8_t setKey) {
  LentSlot set(store, OpenGroupIfPresent(store, db, RuleSetPath(setKey)));
  if (!set.ok()) return {};
  return GroupKeys(store, set.get());
}

void PutRuleFlags(Store& store, int db, std::string_view field, uint8_t flags) {
  // The view points into a temporary string that lives until the call returns.
  PutFieldProperty(store, db, field, kFieldValidationKey,
                   flags == 0 ? std::string_view{} : std::string(1, static_cast<char>(flags)));
  if (!store.StoreHas(db, FieldCataloguePath())) return;
  // Both sets are updated on each call, so a cleared flag also takes the field out. Flags 10 (List
  // 2 + MustEnter 8) with no stored items put it in the Must Enter set but not in the list set.
  PutSetMember(store, db, kMustEnterSetKey, field, (flags & rule::MustEnter) != 0);
  PutSetMember(store, db, kListSetKey, field,
               (flags & rule::List) != 0 && HasListItems(store, db, field));
}

void PutListItem(Store& store, int db, std::string_view field, FieldType type,
                 std::string_view text) {
  const std::string list = ListPath(field);
  if (!store.StoreHas(db, list)) store.StorePutEmpty(db, list + '\0');
  // An empty form would land on the path that creates the list, hence the precondition on
  // ValueForm.
  store.StorePut(db, list + FormKey(ValueForm(type, text)), text);
}

void PutRangeLimit(Store& store, int db, std::string_view field, FieldType type, bool largest,
                   std::string_view text) {
  const std::string range = RangePath(field);
  if (!store.StoreHas(db, range)) store.StorePutEmpty(db, range + '\0');
  // ReadFieldRules takes the form and ReadRangeTexts the text, so the two are written together;
  // the other limit is left alone.
  store.StorePut(db, range + KeyByte(largest ? kRangeLargestForm : kRangeSmallestForm),
                 ValueForm(type, text));
  store.StorePut(db, range + KeyByte(largest ? kRangeLargestText : kRangeSmallestText), text);
}

}  // namespace cv
