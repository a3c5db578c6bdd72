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

#include "definition/definition.h"
#include "store/store_dump.h"

namespace cv {

// False with a message when the image cannot be read as a key tree. `lookupFiles` reads the
// lookup file of a link by its file name ('customer.db'); when it can, the lookup items and
// the formulas over its fields are written by name (LINK.FIELD), and building the
// definition then needs that file beside it.
bool PrintDefinition(const PageImage& image, std::ostream& out, std::vector<std::string>& notes,
                     std::string& error, const DefinitionFileReader& lookupFiles = {});

}  // namespace cv
