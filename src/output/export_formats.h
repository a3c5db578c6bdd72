// The writer of each export type but the own database format: the one place that knows
// every writer.
#pragma once
#include <memory>

#include "output/export_settings.h"
#include "output/export_writer.h"

namespace cv {

// The writer of a file format. REQUIRES: type is not ExportType::Corvanta.
std::unique_ptr<ExportWriter> MakeExportWriter(ExportType type, const ExportTable& table);

}  // namespace cv
