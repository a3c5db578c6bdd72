// The readers of dBASE II and dBASE III/IV tables (the byte tables are in dbase_writers.h).
//
// Header checks:
//   dBASE II   8 bytes, byte 0 is 2; then 32 descriptors of 16 bytes: those before the first
//              one that begins with the byte 13 are the fields, each with its type (byte 11:
//              "C", "L" or "N") and length (byte 12) and a name (bytes 0-9) of zeros and
//              characters 48 to 122; then one byte (521 in all).
//   dBASE III  32 bytes, byte 0 is 3, 131 or 132, bytes 8-9 the header length; then up to
//              255 descriptors of 32 bytes until a byte 13 stands where one would begin, each
//              with its type (byte 11: "C", "D", "L", "M", "N" or "R"), length (byte 16) and
//              a name (bytes 0-10) as above; then the bytes up to the header length.
// The record counts of the headers are not used: records are read to the end of the file.
//
// Records: a blank, then each field in exactly its length. A "D" value of 8 characters
// YYYYMMDD becomes MM/DD/YYYY, one beginning with a blank is empty; an "N" value loses its
// leading blanks. A record marked otherwise (a deleted record's "*") is read and dropped;
// the byte 26 is passed over. A record cut off by the end of the file is dropped.
#pragma once
#include <memory>
#include <string>

#include "output/import_reader.h"

namespace cv {

std::unique_ptr<ImportReader> MakeDBase2Reader(ImportBytes& bytes, size_t fieldLimit);
std::unique_ptr<ImportReader> MakeDBase3Reader(ImportBytes& bytes, size_t fieldLimit);

// A dBASE date value as stored by an import: YYYYMMDD as MM/DD/YYYY; empty when it begins
// with a blank; any other value as it is.
std::string DBaseDateText(std::string_view value);

}  // namespace cv
