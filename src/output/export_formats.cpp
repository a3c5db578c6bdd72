/*
 * Maps an export type to a new writer that the caller owns.
 */
#include "output/export_formats.h"

#include "output/dbase_writers.h"
#include "output/dif_writer.h"
#include "output/separated_text_writers.h"

namespace cv {

std::unique_ptr<ExportWriter> MakeExportWriter(ExportType type, const ExportTable& table) {
  switch (type) {
    case ExportType::Ascii:
      return MakeAsciiWriter(table);
    case ExportType::Tessarine:
      return MakeTessarineWriter(table);
    case ExportType::Merge:
      return MakeMergeWriter(table);
    case ExportType::Dif:
      return MakeDifWriter(table);
    case ExportType::DBase2:
      return MakeDBase2Writer(table);
    case ExportType::DBase3:
      return MakeDBase3Writer(table);
    // This type has no file writer and gives null; ExportRecords sends it to DatabaseSink instead,
    // and FileSink uses its writer without testing for null.
    case ExportType::Corvanta:
      break;
  }
  return nullptr;
}

}  // namespace cv
