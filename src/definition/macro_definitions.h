// The [macros] section of a definition: macros written as readable steps, read into decls,
// put into the catalogue (16) by the builder, and taken back out of a file by the printer.
//
//   [macros]
//   macro "Oslo list" nickname=F5
//     keys "<F2>f<Enter>Oslo<F10>"   keys in the notation of key scripts, "<0x0105>" for a
//     menu 5 2                       key without a name; a menu choice: menu, item (0: Esc)
//     message "Found them"           the special functions by name: message, user, beep,
//     repeat                         date, time, copy, paste, repeat, next, end, escape,
//       keys "<Down>"                start-of-field, end-of-field; call "NAME"
//     next
//     layout 2                       snapshot steps: a recorded layout choice, the layout's
//     find City=Oslo or City=Rome    identifier; a Find pattern, its pages parted by "or";
//     sort City Name descending      a Sort order, each field ascending unless it says so
//     end
//
// Steps are numbered 1, 2, ... unless a step says step=N; each gets the level of the
// repeat blocks around it unless it says level=N. A repeat and its next name each other.
// Macros get the identifiers 1, 2, ... in the order written.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "database/macro_catalogue.h"
#include "definition/definition_model.h"
#include "definition/sort_decls.h"

namespace cv {

class Store;
struct DefWord;      // definition/definition_lexer.h
struct KeyTreeNode;  // definition/definition_tree.h

// Reads the statements of [macros] sections into `macros`.
class MacroReader {
 public:
  explicit MacroReader(std::vector<MacroDecl>& macros) : macros_(macros) {}
  // One statement of line `line`; the problem, or empty.
  std::string Statement(const std::vector<DefWord>& w, int line);
  // At the end of the definition: what is wrong (line, problem): repeats left open, calls
  // of a macro not written, fields and layouts of snapshot steps that `def` lacks.
  std::vector<std::pair<int, std::string>> Finish(const Definition& def);

 private:
  // The field names of a find or sort step as written, resolved at the end (the fields may
  // come after [macros]).
  struct NamedFields {
    size_t macro = 0;
    size_t step = 0;
    std::vector<std::vector<std::pair<std::string, std::string>>> pages;  // name, pattern
    std::vector<std::pair<std::string, SortDirection>> sortFields;
  };
  std::string MacroHeader(const std::vector<DefWord>& w, int line);
  std::string Step(const std::vector<DefWord>& w, int line);
  std::string FindStep(const std::vector<DefWord>& words, NamedFields& named);
  std::string SortStep(const std::vector<DefWord>& words, NamedFields& named);
  std::string Close(int line);
  void ResolveFields(const Definition& def, const NamedFields& named);

  std::vector<MacroDecl>& macros_;
  std::vector<size_t> openRepeats_;  // steps of the current macro
  std::vector<NamedFields> named_;
  std::vector<std::pair<int, std::string>> late_;
};

// The keys of a keys step: characters, "<Name>", "<<" for "<", "<0xHHHH>".
bool ParseMacroKeys(std::string_view text, std::vector<KeyCode>& keys, std::string& error);
std::string MacroKeysText(const std::vector<KeyCode>& keys);

// Puts the macros of `def` into the catalogue of `db`, its fields under the identifiers
// `fieldIds` (component bytes); empty, or what could not be stored.
std::string PutMacros(Store& store, int db, const Definition& def,
                      const std::vector<std::string>& fieldIds);

// The macros of a file's tree (the node of (16)), when every one of them can be written in
// [macros] and gives back the same bytes; otherwise none (the keys go to [raw]). Snapshot
// steps name the fields of `def` (found by `fieldOf`) and its layouts.
std::vector<MacroDecl> ExtractMacros(const KeyTreeNode* catalogue, const Definition& def,
                                     const FieldsById& fieldOf);
void WriteMacros(const Definition& def, std::ostream& out);

}  // namespace cv
