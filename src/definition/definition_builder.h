// Building a database file from a Definition (definition.h).
//
// Calculation fields get their formula text (5) and code (6), summary fields their
// summary definition (5), and the dependency sets (15)(6) and (15)(9) are made from them as
// the program rebuilds them.
// The catalogue (settings, fields, layouts) is made by the program's own writing
// routines (CreateDatabase, AddField, CreateLayout, PutLayoutItem ...) on a store in
// memory; the [raw] lines are applied to that small tree; then the whole tree is written
// in key order, with the records (5)(record)(field) and the value indexes
// (1)(field)(term)(record) added as they are reached, page by page by the bulk loader.
// The result is the tree that creating the database and adding each record with
// CreateRecord, PutFieldValue and AddRecordToIndexes would give, in full pages.
//
// The output is written to a temporary file beside OUT and renamed at the end
// (store/file_replacement.h): on any failure nothing is left at OUT (an older file there stays
// as it was); a file in use by a running program is refused; a journal left beside OUT
// goes, so that it never rolls the new file back.
#pragma once
#include <string>
#include <vector>

#include "database/identifiers.h"  // IdentifierOfOrdinal
#include "definition/definition.h"
#include "platform/filesystem.h"
#include "store/store_dump.h"

namespace cv {

// Computes the calculation fields of every record from their compiled codes (as adding or
// importing the record would), replacing any values they had.
// REQUIRES: every calculation field's `compiled` is set.
void CalculateRecords(Definition& def);

// Checks the [raw] sections of a definition: their syntax, that they leave the version
// stamp, the records (5) and the indexes (1) alone, that they apply to what the other
// sections make, and that no identifier counter is left below an identifier in use.
// Problems "FILE:LINE: what".
void CheckRawSections(const Definition& def, DefinitionProblems& problems);

// Writes the whole key tree of the database to `out`, in document order (the implicit
// top-level group not opened). False with a message when the sink stops or the catalogue
// cannot be made (a raw line that does not apply).
// REQUIRES: ParseDefinition accepted `def`.
bool EmitDatabaseTree(const Definition& def, TreeSink& out, std::string& error);

// Builds the file `outPath`. False with a message ("OUT.db: cannot write the file",
// "OUT.db: the file is in use by another program").
bool BuildDatabaseFile(const Definition& def, FileSystem& fs, const std::string& outPath,
                       std::string& error);

}  // namespace cv
