// The browse set of a batch run (the tools' --find and --sort): the records that Find would
// find for the requests given, in the order that Sort would put them, prepared in the file
// as the Find and Sort screens leave them: the requests as the find pages, the found set
// (7), the sort order (14) and the sorted index (8). A run without requests browses all
// records (5); one without sort fields is unsorted.
//
// Fields are named by their names, compared without regard to the case of a-z. A sort field
// may be a field of a linked file, named as the definition names lookup items ("Link.Field",
// "Link.Link.Field"); `links` finds the lookup files.
//
// REQUIRES: `db` is the main slot of a database that may be changed (a batch tool works on a
// copy of the file in memory); slots::Records and slots::FoundSet are free for it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "database/links.h"
#include "database/sort_fields.h"
#include "database/work_progress.h"
#include "store/store.h"

namespace cv {

// One criterion of a request: the field's name and the pattern as the Find screen takes it
// (CP437).
struct FindCriterion {
  std::string field;
  std::string pattern;
};
// The criteria of one find page: a record must meet all of them; it is found when it meets
// one of the requests.
using FindRequestList = std::vector<std::vector<FindCriterion>>;

struct SortRequest {
  std::string field;
  SortDirection direction = SortDirection::Ascending;
};

struct BatchSelection {
  int browseSet = -1;  // slots::Records or slots::FoundSet
  bool allRecords = true;
  bool sorted = false;
  uint32_t count = 0;  // records in the browse set
};

// Prepares the browse set. False with `error` (one line) for an unknown field, a field that
// cannot be searched or sorted, a pattern too long for a find page, or a pattern Find would
// call empty.
bool SelectBatchRecords(Store& store, int db, const FindRequestList& requests,
                        const std::vector<SortRequest>& sorts, WorkProgress& progress,
                        Links& links, BatchSelection& out, std::string& error);

}  // namespace cv
