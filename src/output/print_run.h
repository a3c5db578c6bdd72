// One print command over the browse set through the output layout: "Print", "Resume
// printing", "Align paper" and "Number columns". No screen: the lines go to a PrintTarget
// (a printer or file as bytes, or the screen), progress and Esc come through the
// WorkProgress, and pauses and the first-page question through PrintPrompts.
//
// Pages: the Header at the top of each page, then the partitions the sequencer chooses
// (leading Grand summary, leading Sub-summaries, one Body a record, trailing Sub-summaries
// where the sorted records change group, the trailing Grand summary), until the next one
// would pass the last free line (a Body may be split instead with Divide Body); then the
// Footer at the foot of the page and a form feed or blank lines to the paper length.
// Labels across print several records' Bodies side by side. "##", "//" and "::" in the
// Header and Footer texts become the page number, today's date and the time.
//
// Sorted records come from the sorted index through sort walker 1 (walker 2 and a restore
// of walker 1 serve the groups of the sub-summaries); unsorted ones in identifier order,
// all records in one pass over the pages, a found set through a copy of its slot. Summary
// items are valued through SummaryValue as the printing caller: a cached "?" is computed
// again, and a computation cancelled again cancels the run. The run changes no record; the
// summary cache may gain results.
//
// REQUIRES: `db` is a database's top level; `browseSet` stands on all records (5) or the
// found set (7); when `sorted`, the sorted index holds the browse set; the layout exists.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/layout_model.h"
#include "database/links.h"
#include "database/record_index.h"
#include "database/work_progress.h"
#include "output/print_settings.h"
#include "platform/clock.h"
#include "store/store.h"

namespace cv {

constexpr size_t kMaxPrintLine = 254;
constexpr int kMaxPageNumber = 9999;

enum class PrintCommand : uint8_t { Print = 1, Resume = 2, AlignPaper = 3, NumberColumns = 4 };

// Where a run's output goes.
class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // The screen: lines are shown, pages end with a pause, nothing is sent as bytes.
  virtual bool IsScreen() const = 0;
  // Printer bytes (setup string, encoded lines, form feeds). False when the write failed.
  virtual bool Send(std::string_view bytes) = 0;
  // Screen only: one line (one attribute a character). False: cancelled at a pause.
  virtual bool ShowLine(std::string_view text, std::string_view attrs) = 0;
  // Screen only: the page ended (pause, then clear). False: cancelled.
  virtual bool ShowPageEnd() = 0;
};

// The questions a run asks.
class PrintPrompts {
 public:
  virtual ~PrintPrompts() = default;
  // "Pause between pages": false when the user cancels.
  virtual bool Pause() = 0;
  // "Resume printing", when the first "##" is about to be printed: the number of the first
  // page (1..9999); false when the user cancels.
  virtual bool FirstPageNumber(int& number) = 0;
};

struct PrintJob {
  PrintCommand command = PrintCommand::Print;
  PrintOptions options;
  LayoutId layout = 0;
  int browseSet = -1;
  bool allRecords = true;  // the browse set is all records (5), not the found set (7)
  bool sorted = false;
  RecordKey startAt;  // Resume: the record shown; empty: from the first
};

struct PrintWorld {
  Store& store;
  int db;
  const Clock& clock;
  Links& links;
};

enum class PrintEnd : uint8_t { Completed, Cancelled, WriteFailed };

struct PrintResult {
  PrintEnd end = PrintEnd::Completed;
  uint32_t printed = 0;  // records whose Body was printed
  RecordKey lastRecord;  // the record printed last, or in hand when Esc stopped the run
};

// `progress` hears the running count as each Body record is taken in hand and is asked
// then whether to stop (that record is then not printed; it is the result's lastRecord).
PrintResult RunPrint(const PrintWorld& world, const PrintJob& job, PrintTarget& target,
                     PrintPrompts& prompts, WorkProgress& progress);

// The two ruler lines of "Number columns" for a line width (40, 66, 80 or 132).
std::string RulerLine(int which, int width);
int LineWidthOf(CharSpacing spacing);

}  // namespace cv
