// Field definitions: the field catalogue (3) of a database and the stored form of one
// field, (3)(5)(field), for the whole program; the writing side a definition builder needs.
//
// A FieldKey is the field's identifier as a one-component StoreKey ("\x01\x05" for the
// field 5): record values (5)(record)(field), the value index (1)(field), layout items,
// sort orders and formulas all name a field by it. Key strings concatenate, so
// FieldDefinitionPath(f) + KeyByte(1) is the key of the field's name.
//
//   (3)(0)            field identifier counter (the catalogue's NextId)
//   (3)(5)(field)     one group per field:
//     (1)             the name, 1..19 characters, leading and trailing blanks trimmed
//     (2)             one byte: the FieldType code
//     (5)             the formula text (calculation fields; absent when empty), or the
//                     SummaryDefinition (summary fields)
//     (6)             the compiled formula (calculation fields)
//     (7)             one byte of validation flags (fields with validation)
//   (1)(field)()      the value index of a data or calculation field
//
// Readers take any bytes: a definition without a name or type, or a summary definition
// that does not decode, reads as not there (false), never as a crash. The type sets are
// in values/field_type.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"
#include "values/field_type.h"

namespace cv {

using FieldKey = std::string;  // a one-component StoreKey

constexpr size_t kMaxFieldNameLength = 19;
constexpr size_t kMaxFormulaText = 255;

// Keys under a field's group (3)(5)(field).
constexpr uint8_t kFieldNameKey = 1;
constexpr uint8_t kFieldTypeKey = 2;
constexpr uint8_t kFieldFormulaKey = 5;  // formula text, or the summary definition
constexpr uint8_t kFieldCompiledKey = 6;
constexpr uint8_t kFieldValidationKey = 7;

enum class SummaryKind : uint8_t { Total = 1, Average = 2, Count = 3 };

// The value of (5) of a summary field: the kind byte, then the summarized field's key as
// a length-prefixed key string; at most 10 bytes.
struct SummaryDefinition {
  SummaryKind kind = SummaryKind::Total;
  FieldKey field;
  bool operator==(const SummaryDefinition&) const = default;
};
// False when the bytes are not a summary definition (kind outside 1..3, a key string that
// is not one component or runs past the end).
bool DecodeSummaryDefinition(std::string_view bytes, SummaryDefinition& out);
// REQUIRES: the field key is one component and the result fits in 10 bytes.
std::string EncodeSummaryDefinition(const SummaryDefinition& def);

struct FieldDefinition {
  FieldKey key;
  std::string name;
  FieldType type = FieldType::None;
  std::string formulaText;      // (5) of a calculation field
  std::string compiledFormula;  // (6)
  SummaryDefinition summary;    // (5) of a summary field, when hasSummary
  bool hasSummary = false;
  uint8_t validationFlags = 0;  // (7), when hasValidation
  bool hasValidation = false;
};

// Key paths from the database's top level.
std::string FieldsTreePath();                             // (3)(5)
std::string FieldDefinitionPath(std::string_view field);  // (3)(5)(field)
std::string FieldIndexPath(std::string_view field);       // (1)(field)

// True when `key` is one well-formed component (1..8 bytes, an identifier).
bool IsFieldKey(std::string_view key);

// A field's key in the fixed 5-byte slot that sort entries and Sub-summary partitions
// store it in: the length of the key string (at most 4), the field key, zero bytes to fill.
constexpr size_t kFieldKeySlotSize = 5;
constexpr size_t kMaxSlottedFieldKey = 4;
// REQUIRES: field.size() <= kMaxSlottedFieldKey.
std::string FieldKeySlot(std::string_view field);
// Reads the first kFieldKeySlotSize bytes of `slot`: false when there are fewer, or the
// length is above 4, or the bytes are no field key. A length of 0 gives the empty key.
bool ReadFieldKeySlot(std::string_view slot, FieldKey& field);

// The type of `field`, read through a slot on the fields tree (3)(5) (fixed slot 19 in
// the record screens). False when the field has no definition or no type byte.
bool ReadFieldType(Store& store, int fieldsSlot, std::string_view field, FieldType& type);

// The definition of one field, from the database slot. False when the field has no
// definition, or the definition has no name or no type.
bool ReadFieldDefinition(Store& store, int db, std::string_view field, FieldDefinition& out);

// Every field in key order (the order of creation, listing and calculation). Definitions
// that do not read (no name, no type) are left out.
std::vector<FieldDefinition> ReadFieldDefinitions(Store& store, int db);

// The name as it is stored: leading and trailing blanks removed.
std::string TrimFieldName(std::string_view name);
// Empty when `name` (after trimming) can be a field name; otherwise what is wrong with it.
std::string_view FieldNameProblem(std::string_view name);

// The field whose name equals `name` (both trimmed, letters compared without regard to
// case). False when there is none.
bool FindFieldByName(Store& store, int db, std::string_view name, FieldKey& out);

// Adds a field: takes the next field identifier from (3)(0), stores (3)(5)(field)() with
// its trimmed name and type, and creates its empty value index (1)(field)() when the type
// has one (data and calculation types). Returns the new field's key.
// REQUIRES: FieldNameProblem(name) is empty, IsFieldType(type), and no field has the name
// already (FindFieldByName); the database has its catalogue (3)() and (1)().
FieldKey AddField(Store& store, int db, std::string_view name, FieldType type);
// The same under a given identifier (a one-component key); the counter (3)(0) is raised to
// it. REQUIRES: as AddField, and IsFieldKey(field) and no field of that key exists.
void AddFieldWithKey(Store& store, int db, std::string_view field, std::string_view name,
                     FieldType type);

// Stores one property of a field's definition ((5), (6), (7), (9), (10) ...); an empty
// value deletes it. REQUIRES: the field exists.
void PutFieldProperty(Store& store, int db, std::string_view field, uint8_t property,
                      std::string_view value);

}  // namespace cv
