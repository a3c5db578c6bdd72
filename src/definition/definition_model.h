// The model a definition text is read into: the fields, links, layouts, records, sort
// order, macros and raw keys of a database application, each with the line it was written
// on. The reader is definition.h, the builder definition_builder.h; the sort decls and the
// macros have their own units that read, build and print them (sort_decls.h,
// macro_definitions.h).
//
// Identifiers are given as ordinals: the n-th identifier of the sequence 1, 2 ... 7F,
// 80 80 ... (the builder turns them into key components).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/macro_catalogue.h"
#include "database/sort_fields.h"
#include "definition/record_list.h"
#include "values/field_type.h"

namespace cv {

struct SortDecl {
  size_t fieldIndex = 0;  // index into Definition::fields (not for a lookup field)
  SortDirection direction = SortDirection::Ascending;
  // A field of a lookup file: the link (an index into Definition::links), and the field's
  // key (one component) and type in the lookup file.
  std::optional<size_t> link;
  FieldKey lookupField;
  FieldType lookupType = FieldType::None;
};

// One criterion of a find page: a field and the pattern as the Find screen takes it.
struct FindCriterionDecl {
  size_t fieldIndex = 0;  // index into Definition::fields
  std::string pattern;    // code page 437, 1 to 255 characters
};
// A record is found when it meets every criterion of one page.
using FindPageDecl = std::vector<FindCriterionDecl>;

struct MacroStepDecl {
  uint16_t number = 0;
  MacroStep step;        // a snapshot step: its kind step
  std::string callName;  // a call: the name of the macro called (resolved at the end)
  // A snapshot step records one of these: a layout choice, a Find pattern (its pages, the
  // first first), a Sort order.
  std::optional<uint8_t> layoutChoice;
  std::optional<std::vector<FindPageDecl>> findPattern;
  std::optional<std::vector<SortDecl>> sortOrder;
  int line = 0;
  bool snapshot() const { return layoutChoice || findPattern || sortOrder; }
};

struct MacroDecl {
  std::string name;
  KeyCode nickname = 0;
  std::vector<MacroStepDecl> steps;
  int line = 0;
};

struct FieldDecl {
  std::string name;  // trimmed, code page 437
  FieldType type = FieldType::Text;
  uint64_t ordinal = 0;  // the field's identifier, as an ordinal
  int line = 0;
  // Calculation fields (types 7, 8, 11): the formula as written, its rounding, and the code
  // it compiles to (made when the definition is read).
  std::string formula;
  std::optional<int> rounding;
  std::string compiled;
  // Summary fields (type 5): the kind, and the summarized field as an index into
  // Definition::fields.
  SummaryKind summaryKind = SummaryKind::Total;
  size_t summarized = 0;
  // Validation rules of a data field: the flags Unique and Must Enter (rule:: of
  // database/validation_rules.h; List and Range follow from the items and limits), the list
  // items and the range limits as written (an empty limit is none).
  uint8_t ruleFlags = 0;
  std::vector<std::string> listItems;
  std::string smallest;
  std::string largest;
};

struct ItemDecl {
  LayoutItem item;        // field items: `field` empty, `type` filled from the field
  size_t fieldIndex = 0;  // field items: the index into Definition::fields
  int line = 0;
  // Lookup items: the link (an index into Definition::links); `item` then holds the lookup
  // field's key, its type and the link path.
  std::optional<size_t> link;
};

// A field of a lookup file, as corvanta-make reads it from the file.
struct LookupFieldDecl {
  std::string name;
  FieldKey key;  // a one-component key
  FieldType type = FieldType::None;
};

// One link of [links]. Links get the identifiers 1, 2 ... in the order written.
struct LinkDecl {
  std::string file;  // the lookup file as written (code page 437)
  std::string name;  // 'Customer', 'Customer #2'
  struct Pair {
    size_t trigger = 0;  // index into Definition::fields
    FieldKey match;      // the match field's key in the lookup file
  };
  std::vector<Pair> pairs;
  std::vector<LookupFieldDecl> fields;  // of the lookup file; empty when it was not read
  // The lookup file's records (values by field key), for the lookups of calculations.
  std::vector<std::vector<std::pair<FieldKey, std::string>>> records;
  int line = 0;
};

struct PartitionDecl {
  LayoutPartition partition;  // `sortField` empty
  std::optional<size_t> sortFieldIndex;
  int line = 0;
};

struct LayoutDecl {
  LayoutId id = 0;
  int line = 0;
  std::vector<ItemDecl> items;            // in the order written
  std::vector<PartitionDecl> partitions;  // in the order written
};

struct RawDecl {
  std::string text;  // the lines of the [raw] section, as written
  std::string file;
  int firstLine = 0;  // the line of the first of them
};

struct Definition {
  std::optional<LayoutId> currentLayout;
  std::optional<LayoutId> outputLayout;
  std::vector<FieldDecl> fields;    // in identifier order
  std::vector<LinkDecl> links;      // in identifier order
  std::vector<LayoutDecl> layouts;  // in the order written
  RecordList records;               // in identifier order
  std::vector<SortDecl> sortOrder;  // the sort order (14), first sort field first
  std::vector<MacroDecl> macros;    // in identifier order
  std::vector<RawDecl> raw;
};

}  // namespace cv
