// A database application as a readable definition (docs/definition-format.md): the model
// a definition text is read into, and the reader. The reader checks everything that can
// be checked without a store: names, types, options, positions, overlaps, references to
// fields, and every record value against its field's type; each problem is reported with
// the file and line it stands on. A Definition that ParseDefinition accepted can be built
// without further errors (definition_builder.h).
//
// Identifiers are given as ordinals: the n-th identifier of the sequence 1, 2 ... 7F,
// 80 80 ... (the builder turns them into key components).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/sort_fields.h"
#include "definition/macro_definitions.h"
#include "definition/sort_decls.h"
#include "values/field_type.h"

namespace cv {

// Problems found while reading, each "FILE:LINE: what".
class DefinitionProblems {
 public:
  static constexpr size_t kMaxKept = 50;
  void Add(const std::string& file, int line, const std::string& what);
  bool empty() const { return count_ == 0; }
  size_t count() const { return count_; }
  // The kept messages (at most kMaxKept), then a line counting the rest.
  std::vector<std::string> Messages() const;

 private:
  std::vector<std::string> messages_;
  size_t count_ = 0;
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

struct RecordValue {
  uint32_t field = 0;  // index into Definition::fields
  std::string value;   // code page 437, 1..255 characters
};

struct RecordDecl {
  uint64_t ordinal = 0;             // the record's identifier, as an ordinal
  std::vector<RecordValue> values;  // in field order, each field at most once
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
  std::vector<RecordDecl> records;  // in identifier order
  std::vector<SortDecl> sortOrder;  // the sort order (14), first sort field first
  std::vector<MacroDecl> macros;    // in identifier order
  std::vector<RawDecl> raw;
};

// Reads a file named in a definition (a CSV file), relative to the definition's own
// directory as the caller decides. False with a message when it cannot be read.
using DefinitionFileReader =
    std::function<bool(const std::string& name, std::string& text, std::string& error)>;

// Reads a whole definition. `file` names it in messages. False when there was any
// problem; the problems are in `problems`.
bool ParseDefinition(std::string_view text, const std::string& file,
                     const DefinitionFileReader& readFile, Definition& out,
                     DefinitionProblems& problems);

// The field of that name (trimmed; letters A-Z compared without case), as an index.
std::optional<size_t> FindFieldDecl(const std::vector<FieldDecl>& fields,
                                    std::string_view name);

// Compiles the formula of the calculation field fields[field] into its `compiled`, with
// the names of `fields`: a formula may use the data fields and the calculations above it.
// A name LINK.FIELD is a field of the lookup file of one of `links`.
// False with the offset in the formula and the reason.
bool CompileFieldFormula(std::vector<FieldDecl>& fields, size_t field, size_t& offset,
                         std::string& reason, const std::vector<LinkDecl>& links = {});

// Whether a value can be stored in a field of `type`: empty when it can, otherwise what
// is wrong with it. The value is in code page 437.
std::string ValueProblem(FieldType type, std::string_view value);

// The words of the format (shared by the reader and the printer).
// "text", "number", "date", "time" (also for the calculations giving them), "summary";
// "" for the other types.
std::string_view FieldTypeWord(FieldType type);
std::string_view SummaryKindWord(SummaryKind kind);  // "total", "average", "count"
std::string_view PartitionKindWord(PartitionKind kind);
std::string_view SortDirectionWord(SortDirection direction);  // "ascending", "descending"
std::string_view SizeModeWord(uint8_t sizeBits);  // "" for bits that name no size mode
std::string_view JustificationWord(Justification j);
// A name or text as a word of a statement: bare when it can be, else quoted with escapes.
// The result is UTF-8.
std::string DefinitionWord(std::string_view cp437);
// The same, always quoted.
std::string QuotedWord(std::string_view cp437);

}  // namespace cv
