// The record screens of one open file behind the interface the record key loop calls
// (record_screens.h): Find, Add, Modify, Remove and the field editor, with the state they
// keep while the file is open. It sits above all of them and is the only unit that knows
// them all; none of them calls it.
//
// Constructing it over a RecordContext plugs it in (rc.screens). REQUIRES: it outlives the
// context's use of it.
#pragma once
#include "screens/entry_helpers.h"
#include "screens/find_screen.h"
#include "screens/record_context.h"
#include "screens/record_screens.h"

namespace cv {

class RecordScreenSet final : public RecordScreens {
 public:
  explicit RecordScreenSet(RecordContext& rc) { rc.screens = this; }
  RecordScreenSet(const RecordScreenSet&) = delete;
  RecordScreenSet& operator=(const RecordScreenSet&) = delete;

  void MenuFind(RecordContext& rc) override;
  void MenuAdd(RecordContext& rc) override;
  void MenuModify(RecordContext& rc) override;
  void MenuRemove(RecordContext& rc) override;
  // Find, Add and Modify have their own; Preset's are the record commands' (record_plugs.h).
  void Leave(RecordContext& rc) override;
  void Menu(RecordContext& rc) override;
  void Accept(RecordContext& rc) override;
  bool EditField(RecordContext& rc) override;
  void RewrapCurrentRecord(RecordContext& rc) override;
  void RecordStepped(RecordContext& rc, const RecordKey& left) override;
  void FinishRecordLeftOpen(RecordContext& rc, const RecordKey& record) override;
  void FinishOpenRecord(RecordContext& rc) override { entry.FinishOpenRecord(rc); }

  EntryScreens entry;
  FindScreen find;
};

}  // namespace cv
