// CopyGroup: copies the entries of one slot's group, from where it stands, into another
// slot's group, nested groups with all they hold. Keys and values are stored as they are;
// a nested group is created afresh (emptied when it exists) in the destination. The source
// slot ends after its last entry.
#pragma once

namespace cv {

class Store;

void CopyGroup(Store& store, int source, int dest);

}  // namespace cv
