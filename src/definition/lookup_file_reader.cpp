/*
 * Loads the fields and record values of a lookup file into a link declaration, and translates
 * between names of the form LINK.FIELD and the link path and key that stand for them. The file's
 * bytes are dumped into a KeyTree, from which ReadLookupFile picks what it needs. The find and
 * resolve functions then work on the filled declarations alone and return pointers into their
 * field lists, so those lists must not change while a result is in use.
 */
#include "definition/lookup_file_reader.h"

#include "database/field_definitions.h"
#include "database/identifiers.h"
#include "database/link_definitions.h"
#include "definition/definition_tree.h"
#include "store/page_format.h"
#include "store/store_dump.h"

namespace cv {

namespace {

// Accepts nullptr and entries and gives nullptr for them, so calls can be chained without a check
// after each step.
const KeyTreeNode* Child(const KeyTreeNode* node, uint8_t key) {
  if (!node || !node->group) return nullptr;
  const auto it = node->children.find(std::string(1, static_cast<char>(key)));
  return it == node->children.end() ? nullptr : &it->second;
}

// Changes a-z only; other bytes, such as accented letters, must match exactly.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// A value: the entry, or the parts of a parts group joined.
std::string ValueOf(const KeyTreeNode& node) {
  // The parts are joined in key order, the order of the map. The empty key and nested groups add
  // nothing.
  if (!node.group) return node.value;
  std::string value;
  for (const auto& [key, part] : node.children)
    if (!key.empty() && !part.group) value += part.value;
  return value;
}

}  // namespace

bool ReadLookupFile(std::string_view bytes, LinkDecl& link, std::string& error) {
  // A store is made of whole blocks, so other sizes are refused before the dump is tried.
  if (bytes.empty() || bytes.size() % kBlockSize != 0) {
    error = "it is not a database file";
    return false;
  }
  PageImage image;
  image.bytes.assign(bytes.begin(), bytes.end());
  KeyTree tree;
  if (!DumpStoreTree(image, tree, error)) return false;
  // A file can be a readable key tree and still lack this group; it is refused before `link` is
  // touched.
  const KeyTreeNode* fields = Child(Child(&tree.root(), 3), 5);
  if (!fields) {
    error = "it is not a database file";
    return false;
  }
  for (const auto& [id, node] : fields->children) {
    const KeyTreeNode* name = Child(&node, kFieldNameKey);
    const KeyTreeNode* type = Child(&node, kFieldTypeKey);
    // Skips the empty key and any field without a plain name and a type of exactly one byte, since
    // the type is read from that byte.
    if (id.empty() || !name || name->group || !type || type->group || type->value.size() != 1)
      continue;
    link.fields.push_back({name->value, OneComponentKey(id),
                           static_cast<FieldType>(static_cast<uint8_t>(type->value[0]))});
  }
  if (const KeyTreeNode* records = Child(&tree.root(), 5))
    for (const auto& [id, record] : records->children) {
      // A record group without values still gets its place in link.records. A file without a
      // records group is accepted and adds none.
      if (id.empty() || !record.group) continue;
      auto& values = link.records.emplace_back();
      for (const auto& [field, value] : record.children)
        if (!field.empty()) values.emplace_back(OneComponentKey(field), ValueOf(value));
    }
  return true;
}

const LookupFieldDecl* FindLookupField(const LinkDecl& link, std::string_view name) {
  for (const LookupFieldDecl& f : link.fields)
    if (SameName(f.name, name)) return &f;
  return nullptr;
}

const LookupFieldDecl* FindLookupFieldByKey(const LinkDecl& link, std::string_view key) {
  for (const LookupFieldDecl& f : link.fields)
    if (f.key == key) return &f;
  return nullptr;
}

std::string LookupName(const LinkDecl& link, const LookupFieldDecl& field) {
  return link.name + "." + field.name;
}

std::optional<LookupReference> ResolveLookupName(const std::vector<LinkDecl>& links,
                                                 std::string_view name) {
  // Either name may hold dots, so each dot is tried as the divider from the left: 'A.B.C' is first
  // link A with field B.C, then link A.B with field C.
  for (size_t dot = name.find('.'); dot != std::string_view::npos;
       dot = name.find('.', dot + 1)) {
    const std::string linkName = CapitalisedName(TrimFieldName(name.substr(0, dot)));
    for (size_t l = 0; l < links.size(); ++l) {
      if (linkName != CapitalisedName(links[l].name)) continue;
      const LookupFieldDecl* f = FindLookupField(links[l], TrimFieldName(name.substr(dot + 1)));
      // The first link whose name matches decides; later dots and links are not tried.
      if (!f) return std::nullopt;
      // Link identifiers count from 1, the index l from 0.
      return LookupReference{l, f, OneComponentKey(IdentifierOfOrdinal(l + 1))};
    }
  }
  return std::nullopt;
}

std::optional<LookupReference> LookupFieldOfPath(const std::vector<LinkDecl>& links,
                                                 std::string_view linkPath,
                                                 std::string_view key, FieldType type) {
  for (size_t l = 0; l < links.size(); ++l) {
    if (OneComponentKey(IdentifierOfOrdinal(l + 1)) != linkPath) continue;
    const LookupFieldDecl* f = FindLookupFieldByKey(links[l], key);
    if (!f || f->type != type) return std::nullopt;
    // The name must lead back to the same field. When two fields of a file are both named Region,
    // the name finds the first, so the key of the second gives nullopt instead of a name that
    // means another field.
    std::optional<LookupReference> ref = ResolveLookupName(links, LookupName(links[l], *f));
    if (!ref || ref->link != l || ref->field != f) return std::nullopt;
    return ref;
  }
  return std::nullopt;
}

}  // namespace cv
