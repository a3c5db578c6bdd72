// Where the batch tools' export runs put the records: anything that takes the exported
// fields once and then each record's values (a stream of a writer's bytes, an SQLite
// database). The export run (export_run.h) drives it as it drives the Export screen's files.
#pragma once
#include <cstdint>
#include <vector>

#include "database/record_values.h"
#include "output/export_writer.h"

namespace cv {

class RecordDestination {
 public:
  virtual ~RecordDestination() = default;
  // Before the first record. False when the destination cannot take the records.
  virtual bool Begin(const ExportTable& table) = 0;
  // One record's values, one per field of the table. False when a write failed.
  virtual bool Record(const std::vector<FieldText>& values) = 0;
  // After the last record (`completed` false: the run stopped early). False when a write
  // failed.
  virtual bool Finish(bool completed, uint32_t written) = 0;
};

}  // namespace cv
