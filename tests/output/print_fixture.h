// Print runs in tests: a database built from a definition in memory and open in slot 1,
// a target that keeps the bytes sent (or fails a write), prompts that answer as told, and
// a progress that cancels at a given record.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "database/catalogue.h"
#include "database/record_index.h"
#include "database/record_order.h"
#include "database/sort_fields.h"
#include "database/sort_run.h"
#include "definition/definition_builder.h"
#include "output/print_run.h"
#include "store/page_format.h"
#include "support/definitions.h"
#include "support/store_fixture.h"

namespace cv::test {

// Stands in for a printer. IsScreen is false, and the two screen calls answer false and record
// nothing, so bytes holds just what went through Send.
class BytesTarget final : public PrintTarget {
 public:
  bool IsScreen() const override { return false; }
  bool Send(std::string_view b) override {
    // The count starts at zero and runs only while failAfter is set: 0 fails the first Send, 2
    // lets two through and fails the third and those after it. A failed Send adds nothing to
    // bytes.
    if (failAfter >= 0 && sends++ >= failAfter) return false;
    bytes += b;
    return true;
  }
  bool ShowLine(std::string_view, std::string_view) override { return false; }
  bool ShowPageEnd() override { return false; }
  std::string bytes;
  int failAfter = -1;  // the Send that fails
  int sends = 0;
};

class TestPrompts final : public PrintPrompts {
 public:
  bool Pause() override {
    ++pauses;
    // Pauses count from 1, so cancelAtPause = 2 cancels at the second one; -1 is never reached.
    return pauses != cancelAtPause;
  }
  bool FirstPageNumber(int& n) override {
    ++asked;
    n = firstPage;
    return firstPage > 0;
  }
  int pauses = 0;
  int cancelAtPause = -1;
  int asked = 0;
  int firstPage = 1;
};

// RunPrint reports its progress through Advance, and a cancel is requested once that count reaches
// at_. The default of -1 never cancels; 0 would cancel before any progress.
class CancelAt final : public WorkProgress {
 public:
  explicit CancelAt(int64_t at = -1) : at_(at) {}
  void Advance(int64_t done) override { done_ = done; }
  bool CancelRequested() override { return at_ >= 0 && done_ >= at_; }

 private:
  int64_t at_;
  int64_t done_ = 0;
};

// Lines joined with the printer's line end.
inline std::string PrintedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}
// n must not be negative, since the cast would turn it into a huge count.
inline std::string BlankLines(int n) {
  return PrintedLines(std::vector<std::string>(static_cast<size_t>(n)));
}

class PrintFixture : public ::testing::Test {
 protected:
  // Must come before SortBy and Job, which both use all_. A failed ASSERT leaves only this method,
  // so the calling test goes on.
  void Build(const char* definition) {
    std::string error;
    const Definition def = ParsedDefinition(definition, "print.def");
    ASSERT_TRUE(BuildDatabaseFile(def, w_.fs, "/app.db", error)) << error;
    ASSERT_TRUE(s().OpenStoreFile(1, "/app.db"));
    all_ = std::make_unique<LentSlot>(s(), s().OpenSubtree(1, KeyByte(cat::Records)));
  }
  Store& s() { return *w_.store; }
  // Sorts all records by the named text fields, ascending.
  void SortBy(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      FieldKey key;
      ASSERT_TRUE(FindFieldByName(s(), 1, name, key)) << name;
      ASSERT_EQ(AddSortEntry(s(), 1, {SortDirection::Ascending, FieldType::Text, key, ""}),
                SortAddResult::Added);
    }
    QuietProgress quiet;
    ASSERT_EQ(RunSort(s(), 1, all_->get(), quiet), SortResult::Sorted);
    sorted_ = true;
  }
  // Copies sorted_ at the time of the call, so sort, or reset the flag, before making the job.
  PrintJob Job(PrintOptions options, PrintCommand command = PrintCommand::Print) {
    PrintJob job;
    job.command = command;
    job.options = options;
    job.layout = 1;
    job.browseSet = all_->get();
    job.sorted = sorted_;
    return job;
  }
  // Does not touch result_; a test that brings its own target or progress checks the returned
  // value.
  PrintResult Run(const PrintJob& job, PrintTarget& target, WorkProgress& progress) {
    const PrintWorld world{s(), 1, clock_, links_};
    return RunPrint(world, job, target, prompts_, progress);
  }
  // Every byte a run sends.
  std::string Print(const PrintJob& job) {
    BytesTarget target;
    CancelAt never;
    result_ = Run(job, target, never);
    return target.bytes;
  }

  StoreWorld w_;
  // Declared after w_ and so destroyed before it, while the store the slot came from still exists.
  std::unique_ptr<LentSlot> all_;
  bool sorted_ = false;
  // A fixed time, so that date and time marks print the same bytes in each run.
  Clock clock_{CalendarDate{2027, 1, 3}, TimeOfDay{9, 5, 0}};
  NoLinks links_;
  TestPrompts prompts_;
  PrintResult result_;
};

inline PrintOptions PlainOptions(int paperLength) {
  PrintOptions o;
  o.printer = 1;
  o.paperLength = paperLength;
  return o;
}

}  // namespace cv::test
