// Sort orders of a definition by field: the lines of [sort] and the sort steps of [macros]
// read into decls, made into the sort entries the Sort screen stores, and read back from
// a stored order (14), or a macro's copy of one, for the printer. A sort field is a field of
// the file, or a field of a lookup file through a link (LINK.FIELD, a field whose lookup file
// was read).
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/sort_fields.h"
#include "definition/definition_model.h"

namespace cv {

struct KeyTreeNode;  // definition/definition_tree.h

// The fields of a file the printer writes in [fields]: component bytes -> index.
using FieldsById = std::map<std::string, size_t>;

// The sort field named `name`: a field of `def` or LINK.FIELD; false when it is neither.
bool SortFieldNamed(const Definition& def, std::string_view name, SortDecl& decl);
// Its name as a definition writes it.
std::string SortFieldName(const Definition& def, const SortDecl& decl);

// Appends the decl to `order`; the problem, or empty: a summary field, a field already
// there ("stands in WHERE twice"), a full order.
std::string AddSortDecl(const Definition& def, const SortDecl& decl, std::string_view where,
                        std::vector<SortDecl>& order);

// The entry a decl is stored as; `fieldIds` are the fields' identifiers (component bytes).
SortEntry SortEntryOf(const Definition& def, const std::vector<std::string>& fieldIds,
                      const SortDecl& decl);

// The decls of a stored order: the entries (1), (2) ... of `order`, each a field of
// `fieldOf` of its type or a field of a link's lookup file that LINK.FIELD names, stored as
// SortEntryOf stores it, none twice. False when any entry is not so (a gap, another key, a
// path through several links, a lookup file that was not read).
bool ReadSortDecls(const KeyTreeNode& order, const Definition& def, const FieldsById& fieldOf,
                   std::vector<SortDecl>& out);

}  // namespace cv
