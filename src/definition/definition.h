// A database application as a readable definition (docs/definition-format.md): the reader
// of the model a definition text is read into (definition_model.h). The reader checks
// everything that can be checked without a store: names, types, options, positions, overlaps,
// references to fields, and every record value against its field's type; each problem is
// reported with the file and line it stands on. A Definition that ParseDefinition accepted can
// be built without further errors (definition_builder.h).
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
#include "definition/definition_model.h"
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
