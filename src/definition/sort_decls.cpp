/*
 * Carries sort fields between three forms: the name a definition writes, a SortDecl, and the
 * SortEntry that is stored. In a SortDecl a set link selects the lookup members, and an unset one
 * selects fieldIndex. Orders grow through AddSortDecl, which ReadSortDecls also uses, so an order
 * read back from storage meets the same limits as one built from text.
 */
#include "definition/sort_decls.h"

#include "database/field_definitions.h"
#include "database/identifiers.h"
#include "definition/definition.h"
#include "definition/definition_lexer.h"
#include "definition/definition_tree.h"
#include "definition/lookup_file_reader.h"
#include "store/store_tree.h"

namespace cv {

namespace {

// Links are indexed from 0 and their identifiers counted from 1, so link 0 gets the key of ordinal
// 1.
std::string LinkPathOf(size_t link) { return OneComponentKey(IdentifierOfOrdinal(link + 1)); }

FieldType TypeOf(const Definition& def, const SortDecl& decl) {
  return decl.link ? decl.lookupType : def.fields[decl.fieldIndex].type;
}

bool SameField(const SortDecl& a, const SortDecl& b) {
  return a.link == b.link &&
         (a.link ? a.lookupField == b.lookupField : a.fieldIndex == b.fieldIndex);
}

}  // namespace

bool SortFieldNamed(const Definition& def, std::string_view name, SortDecl& decl) {
  // The file's own fields are tried first, so one of them wins over a lookup name that reads the
  // same.
  if (const std::optional<size_t> f = FindFieldDecl(def.fields, TrimFieldName(name))) {
    decl.fieldIndex = *f;
    return true;
  }
  const std::optional<LookupReference> ref = ResolveLookupName(def.links, name);
  if (!ref) return false;
  decl.link = ref->link;
  decl.lookupField = ref->field->key;
  decl.lookupType = ref->field->type;
  return true;
}

std::string SortFieldName(const Definition& def, const SortDecl& decl) {
  if (!decl.link) return def.fields[decl.fieldIndex].name;
  const LinkDecl& link = def.links[*decl.link];
  // REQUIRES: decl.lookupField is the key of a field in this link's lookup file.
  return LookupName(link, *FindLookupFieldByKey(link, decl.lookupField));
}

std::string AddSortDecl(const Definition& def, const SortDecl& decl, std::string_view where,
                        std::vector<SortDecl>& order) {
  const std::string name = SortFieldName(def, decl);
  if (IsSummary(TypeOf(def, decl)))
    return "the summary field " + Quoted(name) + " cannot be a sort field";
  // A sort entry holds the field's key in a slot of its own.
  if (decl.link && decl.lookupField.size() > kMaxSlottedFieldKey)
    return "the identifier of " + Quoted(name) + " is too long for a sort field";
  // The direction is not compared, so one field ascending and again descending still counts as
  // twice.
  for (const SortDecl& other : order)
    if (SameField(other, decl))
      return "the field " + Quoted(name) + " stands in " + std::string(where) + " twice";
  if (order.size() == kMaxSortEntries)
    return "at most " + std::to_string(kMaxSortEntries) + " sort fields";
  order.push_back(decl);
  return {};
}

SortEntry SortEntryOf(const Definition& def, const std::vector<std::string>& fieldIds,
                      const SortDecl& decl) {
  if (decl.link)
    return SortEntry{decl.direction, decl.lookupType, decl.lookupField, LinkPathOf(*decl.link)};
  return SortEntry{decl.direction, def.fields[decl.fieldIndex].type,
                   OneComponentKey(fieldIds[decl.fieldIndex]), ""};
}

namespace {

// A sort entry's field as a decl; false when the definition cannot name it.
bool DeclOfEntry(const SortEntry& e, const Definition& def, const FieldsById& fieldOf,
                 SortDecl& decl) {
  decl.direction = e.direction;
  if (e.linkPath.empty()) {
    // The stored key has one byte ahead of the component, and the keys of fieldOf are the bare
    // component.
    const auto f = fieldOf.find(e.field.substr(1));
    if (f == fieldOf.end() || def.fields[f->second].type != e.type) return false;
    decl.fieldIndex = f->second;
    return true;
  }
  const std::optional<LookupReference> ref =
      LookupFieldOfPath(def.links, e.linkPath, e.field, e.type);
  if (!ref) return false;
  decl.link = ref->link;
  decl.lookupField = ref->field->key;
  decl.lookupType = ref->field->type;
  return true;
}

}  // namespace

bool ReadSortDecls(const KeyTreeNode& order, const Definition& def, const FieldsById& fieldOf,
                   std::vector<SortDecl>& out) {
  if (!order.group) return false;
  std::vector<SortDecl> decls;
  uint8_t position = 0;
  for (const auto& [key, entry] : order.children) {
    if (key.empty()) continue;
    SortEntry e;
    SortDecl decl;
    // Keys must be the single bytes 1, 2, 3 and so on: after 1, a key of 3 fails because position
    // is 2 by then. Encoding the entry again refuses bytes that decode but would not be written
    // that way. AddSortDecl's text is dropped and only its emptiness counts, so `where` can be
    // blank.
    if (entry.group || key.size() != 1 || static_cast<uint8_t>(key[0]) != ++position ||
        !DecodeSortEntry(entry.value, e) || EncodeSortEntry(e) != entry.value ||
        !DeclOfEntry(e, def, fieldOf, decl) || !AddSortDecl(def, decl, "", decls).empty())
      return false;
  }
  // `out` is replaced only here, so a refused order leaves it as it was.
  out = std::move(decls);
  return true;
}

}  // namespace cv
