// The reader of each import type but the own database format: the one place that knows
// every reader.
#pragma once
#include <cstddef>
#include <memory>

#include "output/export_settings.h"
#include "output/import_input.h"
#include "output/import_reader.h"

namespace cv {

// The reader of `type`, or null when the file's header is not one of that type.
// REQUIRES: type is not ExportType::Corvanta; `bytes` outlives the reader.
std::unique_ptr<ImportReader> MakeImportReader(ExportType type, ImportBytes& bytes,
                                               size_t fieldLimit);

}  // namespace cv
