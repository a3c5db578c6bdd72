// Zoom: browsing the records of a linked file that match the record shown (LookupBrowse),
// and going back to the file it was reached from. It is the Zoom command of the record
// command chain and the LinkedFiles plug of the record screens at once; the lookup items
// themselves are the LookupItems it is given, which it passes everything else on to.
//
// Zoom takes the item under the cursor: a lookup item follows the first link of its path;
// anything else the file's only link, or the link chosen from the list of them (the link
// chooser) when there are several. The context of the file shown (its screen, record,
// browse set, sorted state, layout, cursor and scroll) is saved in the base file under
// (10)(11)(level) (database/browse_contexts.h); the lookup file, opened again for writing,
// becomes the file shown, on the Browse screen, with the matching records as its found set
// (none: all of its records, and the message says so). Its sorted index is dropped, as a
// Find drops it. A lookup file may be zoomed from in turn. The mode indicator shows the
// chain of file names joined by "»", its oldest part cut off with "..." past 26 characters.
//
// Esc on the Browse screen of a linked file goes back one level: the context saved is put
// back and the screen shown as it was; a Modify screen begins a new change set, an Add or
// Modify screen into which something had been typed resumes the field editor.
//
// A file that is shown already (the base file, or one the chain passes through) is not
// zoomed into again: its found set and layout would be lost under the saved context.
//
// REQUIRES: the objects given outlive this one; `files` is the Links plug's file set.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/browse_contexts.h"
#include "database/lookup_files.h"
#include "database/sorted_record_order.h"
#include "screens/entry_helpers.h"
#include "screens/forwarding_commands.h"
#include "screens/record_plugs.h"

namespace cv {

inline constexpr std::string_view kNoLookupFilesText = "There are no lookup files defined.";
inline constexpr std::string_view kNoMatchBrowsingAllText =
    "No records match.  Now browsing All records.  To return, press Esc.";
inline constexpr std::string_view kAlreadyBrowsedText =
    "This lookup file is being browsed already.";
inline constexpr std::string_view kLookupFileFixedText =
    "This lookup file cannot be changed or is in use, so it cannot be browsed.";

// The chain of file names as the mode indicator shows it: joined by "»", and when that is
// longer than 26 characters, "..." and its last 23.
std::string LinkChainText(const std::vector<std::string>& names);

class LinkedFileBrowse final : public ForwardingCommands, public LinkedFiles {
 public:
  LinkedFileBrowse(Dialog& d, EntryScreens& entry, LookupFiles& files, LinkedFiles& items,
                   SortedRecordOrder& order, RecordCommands& others);
  ~LinkedFileBrowse() override;
  LinkedFileBrowse(const LinkedFileBrowse&) = delete;
  LinkedFileBrowse& operator=(const LinkedFileBrowse&) = delete;

  // The "Zoom" entry of the main, Add and Modify menus.
  void Zoom(RecordContext& rc) override;
  // Browses the records of the linked file that `linkPath` (or, when empty, the chosen link)
  // leads to from the record shown.
  void LookupBrowse(RecordContext& rc, std::string_view linkPath);

  void PrepareLayout(RecordContext& rc) override { items_.PrepareLayout(rc); }
  bool LookupLines(RecordContext& rc, const LayoutItem& item,
                   std::vector<std::string>& lines) override {
    return items_.LookupLines(rc, item, lines);
  }
  void RefreshLookupItems(RecordContext& rc, const FieldKey& field) override {
    items_.RefreshLookupItems(rc, field);
  }
  void CursorMoved(RecordContext& rc) override { items_.CursorMoved(rc); }
  bool LeaveLinkedFile(RecordContext& rc) override;
  bool LinkedFileShown() const override { return !levels_.empty(); }

  // What the mode indicator shows: empty while the base file is shown.
  std::string ChainText() const;

 private:
  // What a level keeps in memory beside the context saved in the file.
  struct Level {
    int db;
    RecordScreenState state;
    BrowseContext context;
    std::optional<SavedScreenState> addState;
  };
  bool Shown(int db, int current) const;
  void Enter(RecordContext& rc, int lookup, const std::vector<RecordKey>& matching);
  void ShowAgain(RecordContext& rc);

  Dialog& d_;
  EntryScreens& entry_;
  LookupFiles& files_;
  LinkedFiles& items_;
  SortedRecordOrder& order_;
  int baseDb_ = -1;
  std::vector<Level> levels_;
  // The names of the base file and of each file zoomed into, for the mode indicator.
  std::vector<std::string> names_;
};

}  // namespace cv
