// The text formats of one line per record:
//
//  ASCII      fields separated by ","; a number field is its number text, unquoted; any
//             other field is the value in double quotes, each double quote in it written
//             as a single quote; each record ends with CR LF.
//  Tessarine  fields separated by TAB, no quotes, each TAB in a value written as the
//             character 16; each record ends with CR.
//  Merge      fields separated by "\" and the record ended by "\" CR LF; each "\" in a
//             value written as "/". A physical line is ended with "&" CR LF before a value
//             (or a part of a multi-line value) that would take it past 251 characters;
//             a value longer than 251 characters stays on the line it meets.
//
// A multi-line value is its parts joined with nothing between them.
#pragma once
#include <memory>

#include "output/export_writer.h"

namespace cv {

std::unique_ptr<ExportWriter> MakeAsciiWriter(const ExportTable& table);
std::unique_ptr<ExportWriter> MakeTessarineWriter(const ExportTable& table);
std::unique_ptr<ExportWriter> MakeMergeWriter(const ExportTable& table);

}  // namespace cv
