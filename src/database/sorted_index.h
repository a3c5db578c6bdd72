// The sorted index (8): the records in the order of the sort fields, as a tree of nodes
// with one level per sort field, whose last level lists record identifiers. The sort run
// (sort_run.h) builds it; the walkers (sort_walker.h) step through it. Records never move.
//
//   (8)                   the sorted index; the browse screen's sorted mark
//     (node)              a node group; node identifiers come in the sequence of
//                         identifiers.h, the root is (1)
//       (sortkey)         in a node of level 1 .. n-1: the child node's identifier (a
//                         one-component key); the records whose key at this level is
//                         sortkey continue in that child, which holds the next field's keys
//       (sortkey)(record) in a node of level n: an empty entry; records with equal keys
//                         stand in identifier order
//       (FF)              in every node but the root: the parent's identifier followed by
//                         the sortkey under which this node hangs (two one-component keys),
//                         the way back up
//     (FF)                the unfinished mark: the index does not hold every record. It
//                         stands while a sort run builds the index and stays after a run
//                         that was cancelled, so that a file left by a crash or a cancel
//                         opens unsorted instead of with a partial order
//
// n is the number of sort fields of the run; with one field the root is the last level.
// Sort keys never begin with FF (sort_keys.h) and identifiers never are the single byte FF,
// so (FF) is the last member of every group that holds it.
//
// REQUIRES: `db` is a slot on a database's top level.
#pragma once
#include <cstdint>
#include <string>

#include "store/store.h"

namespace cv {

constexpr uint8_t kBackLinkKey = 0xFF;
constexpr uint8_t kUnfinishedMarkKey = 0xFF;

std::string SortedIndexPath();  // (8)
std::string RootNode();         // (1), as a one-component key

// True when (8) exists and holds no unfinished mark: the index a finished run made.
bool SortedIndexFinished(Store& store, int db);
// The sorted state a file opens with: true when the index is finished and holds its root
// node (every run makes one); otherwise (8) is made afresh and empty (an unfinished index is
// dropped; an empty (8) is only the mark an open leaves, committed before a crash) and the
// answer is false.
bool OpenSortedState(Store& store, int db);

}  // namespace cv
