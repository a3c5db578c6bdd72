// The index search behind Find and the matching of links: RunFind turns find requests into
// the set of matching records, answered from the field indexes alone (no record is read).
//
//   requests   (request)(field) = criterion: one group per request (a find page); an
//              entry or a parts group per field, as the field editor stores values
//   result     (record) empty entries, in record order: the records that meet every
//              criterion of at least one request
//
// A criterion is read with the term reader of its field's type (database/index_terms.h): before
// each term an operator ("<", ">", "=", "<=", ">=", "<>" negates), after it the range
// marker "..". Each term selects index terms of (1)(field):
//   none        text types: every index term that begins with the term (prefix); other
//               types: the equal term
//   "="         the equal term
//   "<" / "<="  the index terms before the term (or up to and including it)
//   ">" / ">="  the index terms after the term (or from it on)
//   "a..b"      from a up to and including b; "a.." runs to the last term
// and matches the records listed under them. Every term of a criterion must match ("red
// car" needs both words), a negated term must not; every criterion of a request must hold;
// any request may. A lone "=" matches the records without a value in the field, "<>="
// those with one. Comparisons are between encoded terms, so numbers, dates and times
// compare by value and words without regard to case. Zero's two number terms, "0" and
// "-0", count as one value: a criterion on either takes both.
//
// Match mode Link treats every term as if "=" preceded it (operators, negations and range
// markers as typed are ignored, and a criterion without a term asks for nothing); it is
// never cancelled.
//
// Sets are built in memory and merged in record order; the result group is written once,
// at the end. The order in which the criteria of one request are applied does not change
// the result, so the selective ones go first and the ranges and negations after them.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "database/record_index.h"
#include "store/store.h"

namespace cv {

enum class MatchMode : uint8_t { Find = 0, Link = 2 };

// What RunFind reports.
enum FindStatus : int {
  kFindEmptyPattern = 0,  // no criterion of any request held a term or a lone "="
  kFindDone = 1,
  kFindCancelled = 2,  // the cancel check answered true; the result stays empty
};

// Polled between index terms, criteria and requests in match mode Find; true stops the
// search. An empty check never stops it.
using FindCancelCheck = std::function<bool()>;

// Clears the result group and fills it with the records matching any request of the group
// of `requests`, looked up in the field indexes of the database `db`. `found` (when given)
// receives the number of records written. The result slot stands at the start of its group
// afterwards.
// REQUIRES: `db` is a database's top level; `requests` and `result` are open slots on
// groups (they may lie in other files than `db`).
int RunFind(Store& store, int requests, MatchMode mode, int db, int result,
            const FindCancelCheck& cancelled = {}, uint32_t* found = nullptr);

// The search alone: the identifiers of the matching records (one-component keys, in record
// order) into `found`, nothing written. Returns as RunFind.
int FindMatches(Store& store, int requests, MatchMode mode, int db,
                std::vector<RecordKey>& found, const FindCancelCheck& cancelled = {});

// The number of members of the slot's group (the found set's FoundCount); the slot does not
// move.
uint32_t CountGroupMembers(Store& store, int slot);

}  // namespace cv
