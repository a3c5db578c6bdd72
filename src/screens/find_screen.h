// The Find screen: the find pages, the search that turns them into the found set, and the
// ways back to browsing.
//
//   (6)(0)              identifier counter of the pages (deleted when Find opens without a
//                       page, so that the first page is (1) again)
//   (6)(5)(page)(field) the criterion typed into that field on that page, stored as the
//                       field editor stores values; the pages stay in the file between
//                       Find sessions
//   (7)(record)         the found set, made afresh by every search
//   (9)                 the summary cache, deleted whenever the browsed set changes here
//
// While the Find screen is up it has three pool slots: one on (6), one on (6)(5) (the
// screen's RecordSource) and a second cursor on (6)(5) (its BrowseSet); CurrentRecordKey
// names the page on screen. F10 runs RunFind (database/search.h) over the pages; a record is
// found when it meets every criterion of one page at least.
//
// FindScreen is the one object that owns this state for an open file (record_screen_set.h
// holds it and reaches it from the main menu's Find and the Find screen's Esc, F2 and F10).
#pragma once
#include <functional>
#include <string_view>

#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kFindPatternText =
    "To find records, type a pattern, then press F10.";
inline constexpr std::string_view kSearchPromptText =
    "(Please wait)    To cancel this search, press Esc.";
inline constexpr std::string_view kEmptyPatternText =
    "This pattern is empty.  To browse all the records, select Find All.";
inline constexpr std::string_view kNoMatchText =
    "No records matched the find pattern.  To browse records, first select Find.";
inline constexpr std::string_view kSearchCancelledText = "Search cancelled.";
inline constexpr std::string_view kPageClearedText = "Page cleared.";
inline constexpr std::string_view kAllPagesClearedText = "All pages cleared.";
inline constexpr std::string_view kInvalidRecordsText =
    "Now browsing the invalid records.  To correct them, select Modify.";
inline constexpr std::string_view kNoInvalidRecordsText =
    "There are no invalid records.  To browse records, first select Find.";

class FindScreen {
 public:
  FindScreen() = default;
  FindScreen(const FindScreen&) = delete;
  FindScreen& operator=(const FindScreen&) = delete;

  // The main menu's "Find": opens the Find screen on the first page.
  void StartFind(RecordContext& rc);
  // F2 on the Find screen.
  void FindMenu(RecordContext& rc);
  // F10 on the Find screen.
  void RunSearch(RecordContext& rc);
  // Esc on the Find screen.
  void LeaveFind(RecordContext& rc);
  // The Browse screen on the found set (7).
  void BrowseFoundSet(RecordContext& rc);
  void KeepNoFoundSetForAllRecords(RecordContext& rc);

  // Polled while searching; empty: CancelRequested on the dialogue, at most every 50 ms
  // and not before the search has run that long, so that keys typed ahead of a short
  // search are kept for the screens after it.
  std::function<bool(RecordContext&)> cancelRequested;

 private:
  void OpenPages(RecordContext& rc);
  void CloseSlots(RecordContext& rc);
  void NewPage(RecordContext& rc);
  void ClearPages(RecordContext& rc);
  void FindAll(RecordContext& rc);
  void InvalidRecords(RecordContext& rc);
  void ToBrowse(RecordContext& rc, int browseSet);

  // The slots of the screen; -1 when closed.
  int finds_ = -1;
  int pages_ = -1;
  int pagesCursor_ = -1;
  // The Browse state StartFind left.
  int keptBrowseSet_ = slots::RecordsCursor;
  RecordKey keptRecord_;
  bool keptSorted_ = false;
};

}  // namespace cv
