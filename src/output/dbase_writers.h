// dBASE II and dBASE III/IV tables. Numbers in headers are low byte first.
//
// dBASE II header (521 bytes):
//   0  2            1  records (at most 65535), 2 bytes     3  month   4  day
//   5  year - 1900 (at most 255)                            6  record length, 2 bytes
//   8  32 descriptors of 16 bytes for the first 32 fields, the byte 13 after the last one
//      written, zeros in the places left
// dBASE II descriptor: 0 name (11 bytes: the first 10 characters of the field's name, each
//   character other than a digit or a letter A-Z, a-z written as ":", zero-filled),
//   11 "N" for a number field else "C", 12 length, 13-14 zero, 15 decimals of "N".
//
// dBASE III/IV header (32 x fields + 34 bytes):
//   0  3     1  year - 1900 (at most 255)   2  month   3  day   4  records, 4 bytes
//   8  header length, 2 bytes   10  record length, 2 bytes   12  20 zero bytes
//   32 one descriptor of 32 bytes a field, then the byte 13 and the character "0"
// dBASE III descriptor: 0 name (11 bytes: the field's name folded by CollationKey, its
//   first 10 characters, a-z made upper case, every character other than a digit or A-Z
//   written as "_", zero-filled), 11 "N" number, "D" date (types 3, 8), else "C",
//   12-15 zero, 16 length (8 for a date), 17 decimals of "N", 18-31 zero.
//
// Records: a blank, then each field in exactly its length: text, time (and in dBASE II
// date) values cut and padded with blanks on the right; number text cut and padded on the
// left; in dBASE III a date as YYYYMMDD, eight blanks for an empty date or a value that
// does not read as one. The record length is 1 + the sum of the lengths. The trailer is
// the byte 26.
//
// Only the first 255 fields are exported (the older formats cannot describe more; the
// record length then fits its 16 bits). The record count is written again when the run
// ends, so that it states the records the file holds.
#pragma once
#include <memory>

#include "output/export_writer.h"

namespace cv {

constexpr size_t kMaxDBaseFields = 255;
constexpr size_t kDBase2Descriptors = 32;
constexpr size_t kDBase2HeaderLength = 521;

std::unique_ptr<ExportWriter> MakeDBase2Writer(const ExportTable& table);
std::unique_ptr<ExportWriter> MakeDBase3Writer(const ExportTable& table);

// The name of a field in a descriptor, 11 bytes.
std::string DBase2FieldName(std::string_view name);
std::string DBase3FieldName(std::string_view name);

}  // namespace cv
