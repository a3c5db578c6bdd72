/*
 * Translates between the stored keys of a field and a FieldDefinition, and adds new fields to the
 * catalogue. The readers open a field's group and share one routine that fills the definition
 * relative to that slot; finding a field by name goes through the list of them all. The adding
 * functions check name and type, settle the identifier against the catalogue's counter, and then
 * write the group, name, type and, where the type calls for it, an empty index.
 */
#include "database/field_definitions.h"

#include "database/catalogue_keys.h"
#include "database/identifiers.h"
#include "database/store_groups.h"
#include "platform/cp437.h"
#include "store/page_format.h"

namespace cv {

namespace {

// One kind byte and one length byte leave 8 for the key string, which itself starts with a length
// byte, so a summarized field's identifier can take at most 7 bytes here.
constexpr size_t kMaxSummaryDefinition = 10;
constexpr size_t kMaxIdentifier = 8;

// Only the space counts: a leading tab stays, and FieldNameProblem then rejects it as a control
// character.
bool IsBlank(char c) { return c == ' '; }

// Reads the definition whose group slot stands on (3)(5)(field).
bool ReadDefinitionFrom(Store& store, int fieldSlot, FieldDefinition& out) {
  std::string value;
  if (!store.StoreGet(fieldSlot, KeyByte(kFieldNameKey), value) || value.empty()) return false;
  out.name = value;
  if (!store.StoreGet(fieldSlot, KeyByte(kFieldTypeKey), value) || value.size() != 1)
    return false;
  out.type = static_cast<FieldType>(static_cast<uint8_t>(value[0]));
  // The optional parts are cleared so that a reused `out` keeps nothing from an earlier field.
  // After an early false above, `out` may already hold the new name.
  out.formulaText.clear();
  out.compiledFormula.clear();
  out.hasSummary = false;
  out.summary = SummaryDefinition{};
  // The type has to be known by now, because the same key holds a summary definition or formula
  // text depending on it. A summary that does not decode leaves hasSummary false, and the
  // definition still reads.
  if (store.StoreGet(fieldSlot, KeyByte(kFieldFormulaKey), value)) {
    if (IsSummary(out.type))
      out.hasSummary = DecodeSummaryDefinition(value, out.summary);
    else
      out.formulaText = value;
  }
  if (store.StoreGet(fieldSlot, KeyByte(kFieldCompiledKey), value)) out.compiledFormula = value;
  out.hasValidation =
      store.StoreGet(fieldSlot, KeyByte(kFieldValidationKey), value) && value.size() == 1;
  out.validationFlags = out.hasValidation ? static_cast<uint8_t>(value[0]) : 0;
  return true;
}

}  // namespace

// The bytes 01 02 01 05 read as kind 1 (Total), a key string of length 2, and the key 01 05. Bytes
// after the key are ignored as long as the total stays within the limit.
bool DecodeSummaryDefinition(std::string_view bytes, SummaryDefinition& out) {
  if (bytes.size() < 2 || bytes.size() > kMaxSummaryDefinition) return false;
  const uint8_t kind = static_cast<uint8_t>(bytes[0]);
  if (kind < 1 || kind > 3) return false;
  const size_t keyLen = static_cast<uint8_t>(bytes[1]);
  if (2 + keyLen > bytes.size()) return false;
  const std::string_view key = bytes.substr(2, keyLen);
  if (!IsFieldKey(key)) return false;
  out.kind = static_cast<SummaryKind>(kind);
  out.field = std::string(key);
  return true;
}

std::string EncodeSummaryDefinition(const SummaryDefinition& def) {
  std::string out;
  out += static_cast<char>(def.kind);
  out += static_cast<char>(def.field.size());
  out += def.field;
  return out;
}

std::string FieldsTreePath() { return KeyByte(cat::Fields) + KeyByte(cat::Members); }

std::string FieldDefinitionPath(std::string_view field) {
  return FieldsTreePath() + std::string(field);
}

std::string FieldIndexPath(std::string_view field) {
  return KeyByte(cat::Indexes) + std::string(field);
}

// The key 01 05 becomes 02 01 05 00 00. resize() also cuts, so a 5-byte key would lose its last
// byte; hence the precondition.
std::string FieldKeySlot(std::string_view field) {
  std::string slot(1, static_cast<char>(field.size()));
  slot += field;
  slot.resize(kFieldKeySlotSize, '\0');
  return slot;
}

// The limit on n keeps the key inside the five bytes. The filler is not examined, and `field` is
// already overwritten when the final test fails.
bool ReadFieldKeySlot(std::string_view slot, FieldKey& field) {
  if (slot.size() < kFieldKeySlotSize) return false;
  const size_t n = static_cast<uint8_t>(slot[0]);
  if (n > kMaxSlottedFieldKey) return false;
  field = std::string(slot.substr(1, n));
  return n == 0 || IsFieldKey(field);
}

// The length byte must cover exactly the rest: 02 88 C5 passes (3 = 2 + 1), while 01 05 01 06, two
// components, fails.
bool IsFieldKey(std::string_view key) {
  if (key.size() < 2) return false;
  const size_t len = static_cast<uint8_t>(key[0]);
  return len >= 1 && len <= kMaxIdentifier && key.size() == len + 1;
}

bool ReadFieldType(Store& store, int fieldsSlot, std::string_view field, FieldType& type) {
  if (!IsFieldKey(field)) return false;
  std::string value;
  if (!store.StoreGet(fieldsSlot, std::string(field) + KeyByte(kFieldTypeKey), value) ||
      value.size() != 1)
    return false;
  type = static_cast<FieldType>(static_cast<uint8_t>(value[0]));
  return true;
}

bool ReadFieldDefinition(Store& store, int db, std::string_view field, FieldDefinition& out) {
  if (!IsFieldKey(field)) return false;
  LentSlot slot(store, OpenGroupIfPresent(store, db, FieldDefinitionPath(field)));
  if (!slot.ok()) return false;
  out.key = std::string(field);
  return ReadDefinitionFrom(store, slot.get(), out);
}

std::vector<FieldDefinition> ReadFieldDefinitions(Store& store, int db) {
  std::vector<FieldDefinition> out;
  if (!store.StoreHas(db, FieldsTreePath())) return out;
  LentSlot fields(store, store.OpenSubtree(db, FieldsTreePath()));
  if (!fields.ok()) return out;
  std::string key;
  ValueKind kind = ValueKind::None;
  while (store.StoreNextKey(fields.get(), key, &kind)) {
    if (kind != ValueKind::Group) continue;
    // Opens the group the scan stands on, so it has to come before the next StoreNextKey.
    LentSlot one(store, store.OpenCurrentSubtree(fields.get()));
    FieldDefinition def;
    def.key = key;
    if (ReadDefinitionFrom(store, one.get(), def)) out.push_back(std::move(def));
  }
  return out;
}

std::string TrimFieldName(std::string_view name) {
  size_t b = 0, e = name.size();
  while (b < e && IsBlank(name[b])) ++b;
  while (e > b && IsBlank(name[e - 1])) --e;
  return std::string(name.substr(b, e - b));
}

std::string_view FieldNameProblem(std::string_view name) {
  const std::string trimmed = TrimFieldName(name);
  if (trimmed.empty()) return "the field name is empty";
  if (trimmed.size() > kMaxFieldNameLength)
    return "the field name is longer than 19 characters";
  // The cast keeps bytes from 128 up from turning negative where char is signed, which would make
  // them look like control characters.
  for (char c : trimmed)
    if (static_cast<uint8_t>(c) < 32) return "the field name holds a control character";
  return {};
}

bool FindFieldByName(Store& store, int db, std::string_view name, FieldKey& out) {
  const std::string wanted = TrimFieldName(name);
  for (const FieldDefinition& def : ReadFieldDefinitions(store, db))
    if (SameIgnoringAsciiCase(TrimFieldName(def.name), wanted)) {
      out = def.key;
      return true;
    }
  return false;
}

namespace {

void CheckNewField(Store& store, std::string_view name, FieldType type) {
  if (FieldNameProblem(name).empty() && IsFieldType(type)) return;
  store.Misuse("AddField: a field name or type that cannot be stored");
}

void StoreNewField(Store& store, int db, std::string_view field, std::string_view name,
                   FieldType type) {
  const std::string path = FieldDefinitionPath(field);
  store.StorePutEmpty(db, path + '\0');
  store.StorePut(db, path + KeyByte(kFieldNameKey), TrimFieldName(name));
  store.StorePut(db, path + KeyByte(kFieldTypeKey),
                 std::string(1, static_cast<char>(TypeCode(type))));
  // CheckDatabaseData expects this group for such a type even while no record has a value in the
  // field.
  if (HasValueIndex(type)) store.StorePutEmpty(db, FieldIndexPath(field) + '\0');
}

}  // namespace

FieldKey AddField(Store& store, int db, std::string_view name, FieldType type) {
  CheckNewField(store, name, type);
  FieldKey field;
  {
    LentSlot catalogue(store, store.OpenSubtree(db, KeyByte(cat::Fields)));
    if (!catalogue.ok()) return {};
    field = NextId(store, catalogue.get());
  }
  StoreNewField(store, db, field, name, type);
  return field;
}

void AddFieldWithKey(Store& store, int db, std::string_view field, std::string_view name,
                     FieldType type) {
  CheckNewField(store, name, type);
  if (!IsFieldKey(field)) store.Misuse("AddFieldWithKey: not a field key");
  {
    LentSlot catalogue(store, store.OpenSubtree(db, KeyByte(cat::Fields)));
    if (!catalogue.ok()) return;
    // Raising the counter keeps a later AddField from being given this identifier again.
    RaiseIdCounter(store, catalogue.get(), field);
  }
  StoreNewField(store, db, field, name, type);
}

void PutFieldProperty(Store& store, int db, std::string_view field, uint8_t property,
                      std::string_view value) {
  const std::string key = FieldDefinitionPath(field) + KeyByte(property);
  // Absence stands for empty: ReadDefinitionFrom then finds no entry and leaves the matching part
  // cleared.
  if (value.empty())
    store.StoreDelete(db, key);
  else
    store.StorePut(db, key, value);
}

}  // namespace cv
