// Sort orders of a definition by field: the lines of [sort] and the sort steps of [macros]
// read into decls, made into the sort entries the Sort screen stores, and read back from
// a stored order (14), or a macro's copy of one, for the printer.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "database/sort_fields.h"

namespace cv {

struct FieldDecl;    // definition/definition.h
struct KeyTreeNode;  // definition/definition_tree.h

struct SortDecl {
  size_t fieldIndex = 0;  // index into Definition::fields
  SortDirection direction = SortDirection::Ascending;
};

// The fields of a file the printer writes in [fields]: component bytes -> index.
using FieldsById = std::map<std::string, size_t>;

// Appends fields[field] to `order`; the problem, or empty: a summary field, a field
// already there ("stands in WHERE twice"), a full order.
std::string AddSortDecl(const std::vector<FieldDecl>& fields, const SortDecl& decl,
                        std::string_view where, std::vector<SortDecl>& order);

// The entry a decl is stored as; `fieldIds` are the fields' identifiers (component bytes).
SortEntry SortEntryOf(const std::vector<FieldDecl>& fields,
                      const std::vector<std::string>& fieldIds, const SortDecl& decl);

// The decls of a stored order: the entries (1), (2) ... of `order`, each a field of
// `fieldOf` of its type, stored as SortEntryOf stores it, none twice. False when any entry
// is not so (a field of a linked file, a gap, another key).
bool ReadSortDecls(const KeyTreeNode& order, const std::vector<FieldDecl>& fields,
                   const FieldsById& fieldOf, std::vector<SortDecl>& out);

}  // namespace cv
