/*
 * Picks the function that builds the reader for an import type and hands each one the same byte
 * source and field limit.
 */
#include "output/import_formats.h"

#include "output/dbase_readers.h"
#include "output/dif_reader.h"
#include "output/text_readers.h"

namespace cv {

std::unique_ptr<ImportReader> MakeImportReader(ExportType type, ImportBytes& bytes,
                                               size_t fieldLimit) {
  switch (type) {
    case ExportType::Ascii:
      return MakeAsciiReader(bytes, fieldLimit);
    case ExportType::DBase2:
      return MakeDBase2Reader(bytes, fieldLimit);
    case ExportType::Dif:
      return MakeDifReader(bytes, fieldLimit);
    case ExportType::Merge:
      return MakeMergeReader(bytes, fieldLimit);
    case ExportType::DBase3:
      return MakeDBase3Reader(bytes, fieldLimit);
    case ExportType::Tessarine:
      return MakeTessarineReader(bytes, fieldLimit);
    // ImportSource::Open deals with this type before calling here, because its reader works on a
    // store slot instead of bytes.
    case ExportType::Corvanta:
      break;
  }
  return nullptr;
}

}  // namespace cv
