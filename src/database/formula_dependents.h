// The two dependency sets that drive recalculation, kept beside the field definitions:
//
//   (15)(6)(G)(C)           calculation field C uses field G of this file, directly or
//                           through other calculation fields (closed transitively)
//   (15)(6)(0)(path)(C)     C uses a field of a lookup file through that link path; C is
//                           also entered under every trigger field of the path's first link
//   (15)(6)(255)(C)         C's formula refers to no field at all
//   (15)(9)(G)(S)           summary field S summarizes field G
//
// Entries are empty. A member set is walked in key order, the order of creation, in which
// every calculation comes after the calculations it uses. Only the calculations whose code
// is evaluated (types 4, 6, 7, 8, 11) are entered; a code that does not decode has no
// entries (the record calculation still empties its field).
//
// The sets are rebuilt from the definitions when a file lacks them; a file without any
// calculation (or summary) field has no (15)(6) (or (15)(9)) and gets none.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "database/calculations.h"  // kNoFieldKey: the calculations that use no field
#include "database/field_definitions.h"

namespace cv {

class Store;

// The trigger fields of links. Without one, those of the file's link records (10)(5) are
// taken.
class LinkTriggers {
 public:
  virtual ~LinkTriggers() = default;
  // The trigger fields of the link `linkKey` (a one-component key) of this file.
  virtual std::vector<FieldKey> TriggerFields(std::string_view linkKey) = 0;
};

std::string FormulaDependentsPath();  // (15)(6)
std::string SummaryDependentsPath();  // (15)(9)

// The members of (15)(6)(field) / (15)(9)(field) in key order; empty when there are none.
std::vector<FieldKey> FormulaDependentsOf(Store& store, int db, std::string_view field);
std::vector<FieldKey> SummaryDependentsOf(Store& store, int db, std::string_view field);

// Replace (15)(6) / (15)(9) with the sets the field definitions give.
void RebuildFormulaDependents(Store& store, int db, LinkTriggers* links = nullptr);
void RebuildSummaryDependents(Store& store, int db);
// Rebuilds each set that the file lacks (when a file is opened).
void RebuildMissingDependents(Store& store, int db, LinkTriggers* links = nullptr);

}  // namespace cv
