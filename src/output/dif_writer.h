// DIF: every line ends with CR LF.
//
//   header    TABLE / 0,1 / ""   VECTORS / 0,<fields> / ""   TUPLES / 0,<records> / ""
//             DATA / 0,0 / ""    (records: at most 65535, in decimal)
//   record    -1,0 / BOT (when any field is exported), then per field:
//             a number field    0,<number text> / V
//             any other field   1,0 / "<value, each double quote written as a single quote>"
//             an empty number   1,0 / "" (a number cell without digits reads as 0)
//   trailer   -1,0 / EOD
#pragma once
#include <memory>

#include "output/export_writer.h"

namespace cv {

std::unique_ptr<ExportWriter> MakeDifWriter(const ExportTable& table);

}  // namespace cv
