// A database file written back as a definition (docs/definition-format.md).
//
// The fields, layouts and records that the definition format describes are written in
// their sections; then the file is rebuilt in memory from what was written, and every
// key of the file that the rebuilt tree lacks or holds differently is written into
// [raw], so that building the output gives the same key tree again. What cannot be
// written that way (a key the rebuilt tree has that the file lacks, a record value the
// CSV cannot hold, an index that does not match its values) is told in `notes`.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "store/store_dump.h"

namespace cv {

// False with a message when the image cannot be read as a key tree.
bool PrintDefinition(const PageImage& image, std::ostream& out, std::vector<std::string>& notes,
                     std::string& error);

}  // namespace cv
