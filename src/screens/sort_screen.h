// The Sort screen (the main menu's "Sort"): the sort order (14) as a list that the user
// adds to, reorders, edits and clears, and sorting the browsed records by it. A successful
// sort sets the browse screen's sorted state; "Unsort", a cancelled sort and every change of
// the list clear it. The list survives in the file; the sorted index is the engine's
// (database/sort_run.h), stepped through by SortedRecordOrder.
//
// Screen: title "Sort", the heading "  Sort Order" at row 3, column 10, the list in rows 5
// to 21, columns 8 to 79: each row the direction arrow (24 ascending, 25 descending), a
// blank and the field's name ("???" for a field that no longer exists).
#pragma once
#include <string>
#include <string_view>

#include "database/sorted_record_order.h"
#include "database/work_progress.h"
#include "screens/record_context.h"
#include "ui/screen_frame.h"

namespace cv {

inline constexpr std::string_view kSortTitle = "Sort";
inline constexpr std::string_view kSortHeading = "  Sort Order";
inline constexpr std::string_view kSortFieldPrompt =
    "Sort by which field?  Position the cursor, then press \x11\xC4\xC4\xD9.";
inline constexpr std::string_view kMoveFieldPrompt =
    "Move field where?  Position the cursor, then press \x11\xC4\xC4\xD9.";
inline constexpr std::string_view kSummarySortText =
    "Cannot sort by a summary field.  Choose another field.";
inline constexpr std::string_view kAlreadySortedText =
    "This field is already in the sort order.  Choose another.";
inline constexpr std::string_view kSortingPrompt =
    "(Please wait)    Press Esc to cancel sorting.";
inline constexpr std::string_view kSortCancelledText =
    "Sorting cancelled.  Records are unsorted.";
inline constexpr std::string_view kSortingRecordText = "Now sorting record ";
inline constexpr std::string_view kMissingFieldName = "???";

// The sort run's progress on the title row: "Now sorting record " at column 0 and the count
// at column 19; Esc stops it, read by a PacedCancelCheck (keys typed ahead of a short sort
// are kept for the screens after it).
class TitleRowProgress final : public WorkProgress {
 public:
  explicit TitleRowProgress(Dialog& d);
  ~TitleRowProgress() override;  // clears the text again (27 blanks)
  void Advance(int64_t done) override;
  bool CancelRequested() override;

 private:
  Dialog& d_;
  PacedCancelCheck cancel_;
};

class SortScreenUnit final : public SortScreen {
 public:
  // REQUIRES: `order` is the context's SortOrder plug.
  explicit SortScreenUnit(SortedRecordOrder& order) : order_(order) {}
  bool Run(RecordContext& rc, std::string& message) override;

 private:
  enum class Outcome : uint8_t { Leave, Stay, AddFields };
  // Start sorting: the browsed records sorted by the order.
  Outcome StartSorting(RecordContext& rc);

  SortedRecordOrder& order_;
};

}  // namespace cv
