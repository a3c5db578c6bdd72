// The lookup items of the browsing layout: the LinkedFiles plug of the record screens. A
// lookup item shows its field's value in the record its link path leads to from the shown
// record (through the Links plug); without such a record it is empty. When a trigger field of
// the first link of an item's path changes, the kept matches are dropped and the item is
// painted again at once.
//
// The triggers are collected from the items whenever the layout is (re)loaded and kept here,
// for the one layout shown. Browsing the records of a linked file is LinkedFileBrowse's
// (linked_browse.h), which passes the lookup items on to this.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "database/layout_model.h"
#include "screens/guarded_links.h"
#include "screens/record_plugs.h"

namespace cv {

inline constexpr std::string_view kNoRecordsMatchText = "No records match.";
inline constexpr std::string_view kMultipleRecordsMatchText =
    "Multiple records match.  Data from the first matching record is used.";

class LookupItems final : public LinkedFiles {
 public:
  explicit LookupItems(GuardedLinks& links) : links_(links) {}
  void PrepareLayout(RecordContext& rc) override;
  bool LookupLines(RecordContext& rc, const LayoutItem& item,
                   std::vector<std::string>& lines) override;
  void RefreshLookupItems(RecordContext& rc, const FieldKey& field) override;
  // On a lookup item: "No records match." (not for an empty trigger) or "Multiple records
  // match.  Data from the first matching record is used.".
  void CursorMoved(RecordContext& rc) override;
  bool LeaveLinkedFile(RecordContext&) override { return false; }
  bool LinkedFileShown() const override { return false; }

 private:
  GuardedLinks& links_;
  // Trigger field -> the lookup items (their first lines) it triggers.
  std::map<FieldKey, std::vector<LayoutItem>> triggered_;
};

}  // namespace cv
