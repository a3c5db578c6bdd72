#include "definition/sort_decls.h"

#include "definition/definition.h"
#include "definition/definition_lexer.h"
#include "definition/definition_tree.h"
#include "store/store_tree.h"

namespace cv {

std::string AddSortDecl(const std::vector<FieldDecl>& fields, const SortDecl& decl,
                        std::string_view where, std::vector<SortDecl>& order) {
  const std::string& name = fields[decl.fieldIndex].name;
  if (IsSummary(fields[decl.fieldIndex].type))
    return "the summary field " + Quoted(name) + " cannot be a sort field";
  for (const SortDecl& other : order)
    if (other.fieldIndex == decl.fieldIndex)
      return "the field " + Quoted(name) + " stands in " + std::string(where) + " twice";
  if (order.size() == kMaxSortEntries)
    return "at most " + std::to_string(kMaxSortEntries) + " sort fields";
  order.push_back(decl);
  return {};
}

SortEntry SortEntryOf(const std::vector<FieldDecl>& fields,
                      const std::vector<std::string>& fieldIds, const SortDecl& decl) {
  return SortEntry{decl.direction, fields[decl.fieldIndex].type,
                   OneComponentKey(fieldIds[decl.fieldIndex]), ""};
}

bool ReadSortDecls(const KeyTreeNode& order, const std::vector<FieldDecl>& fields,
                   const FieldsById& fieldOf, std::vector<SortDecl>& out) {
  if (!order.group) return false;
  std::vector<SortDecl> decls;
  uint8_t position = 0;
  for (const auto& [key, entry] : order.children) {
    if (key.empty()) continue;
    SortEntry e;
    if (entry.group || key.size() != 1 || static_cast<uint8_t>(key[0]) != ++position ||
        !DecodeSortEntry(entry.value, e) || !e.linkPath.empty() ||
        EncodeSortEntry(e) != entry.value)
      return false;
    const auto f = fieldOf.find(e.field.substr(1));
    if (f == fieldOf.end() || fields[f->second].type != e.type || IsSummary(e.type))
      return false;
    for (const SortDecl& other : decls)
      if (other.fieldIndex == f->second) return false;
    decls.push_back(SortDecl{f->second, e.direction});
  }
  out = std::move(decls);
  return true;
}

}  // namespace cv
