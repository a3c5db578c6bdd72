// One export run: the records of the browse set, in browsing order, written through the
// fields of the output layout into a new file of one of the seven types. No screen: the
// caller has entered the destination's directory and asked about an existing file; it
// shows progress and learns of Esc through the WorkProgress.
//
// Order: sorted, the records come from the SortOrder plug point in sort order; otherwise
// in identifier order of the browse set (walked through a copy of its slot, so browsing
// keeps its place; all records are read in one pass over the pages). A run from `startAt`
// (resume) begins with that record, when the browse set holds it (else nothing is
// written), and goes on in the same order.
//
// Writing: the header of the format, one piece a record, the trailer. The keyboard is
// asked (CancelRequested) before each record; once cancelled, the record in hand is not
// written, the records written so far stay and the trailer is left out. A run that ends
// writes the dBASE record count again as the number of records written. A write that fails
// removes the partly written file, so that no file is left looking complete.
//
// The own format (ExportType::Corvanta) is a new database file (database_export.h).
//
// REQUIRES: `db` is a database's top level; `browseSet` stands on all records (5) or the
// found set (7) of it; the layout exists.
#pragma once
#include <cstdint>
#include <string>

#include "database/layout_model.h"
#include "database/links.h"
#include "database/record_index.h"
#include "database/record_order.h"
#include "database/work_progress.h"
#include "output/export_settings.h"
#include "output/record_destination.h"
#include "platform/clock.h"
#include "store/block_file.h"
#include "store/store.h"

namespace cv {

struct ExportJob {
  ExportType type = ExportType::Corvanta;
  std::string fileName;  // the file to create, relative to the current directory
  LayoutId layout = 0;   // the output layout
  int browseSet = -1;
  bool sorted = false;
  // The browse set is all records (5): an unsorted export into a file without lookup
  // fields then reads them in one pass over the pages (the others read record by record).
  bool allRecords = false;
  uint32_t setCount = 0;  // RecordCount for all records, FoundCount for the found set
  RecordKey startAt;      // empty: from the first record
};

// What a run uses besides the job.
struct ExportWorld {
  Store& store;
  int db;
  BlockIo& io;
  const Clock& clock;
  SortOrder& sortOrder;
  Links& links;
};

enum class ExportEnd : uint8_t {
  Completed,
  Cancelled,
  CreateFailed,  // the file or database could not be created (or is the open database
                 // itself): nothing was written
  WriteFailed,   // a write failed: the partly written file was removed
};

struct ExportResult {
  ExportEnd end = ExportEnd::Completed;
  uint32_t written = 0;  // records written completely
  RecordKey lastRecord;  // the record written last or being written when the run stopped
};

// `progress` is told the running count after each record is taken in hand.
ExportResult ExportRecords(const ExportWorld& world, const ExportJob& job,
                           WorkProgress& progress);

// The same run into a destination of the batch tools instead of a file of `job.type` (which
// is not used, nor is `job.fileName`): the same fields, walk and values. CreateFailed when
// the destination does not begin, WriteFailed when it fails later (it cleans up itself).
ExportResult ExportRecordsTo(const ExportWorld& world, const ExportJob& job,
                             RecordDestination& destination, WorkProgress& progress);

}  // namespace cv
