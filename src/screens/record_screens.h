// What the record key loop (browse_screen.h) reaches of the screens built above it: the main
// menu's Find, Add, Modify and Remove, the Esc, F2 and F10 keys of the screen shown, the field
// editor, and the record steps that concern an open record. The loop and the screens below it
// call through this interface only, so that nothing below calls up; record_screen_set.h puts
// the real screens behind it.
//
// NoRecordScreens is what a context starts with: nothing happens, and there is no field
// editor (the loop then refuses typing on Browse). A test may plug in its own.
#pragma once
#include "database/record_index.h"

namespace cv {

class RecordContext;

class RecordScreens {
 public:
  virtual ~RecordScreens() = default;

  // The main menu's Find, Add, Modify and Remove.
  virtual void MenuFind(RecordContext& rc) = 0;
  virtual void MenuAdd(RecordContext& rc) = 0;
  virtual void MenuModify(RecordContext& rc) = 0;
  virtual void MenuRemove(RecordContext& rc) = 0;

  // Esc, F2 and F10 (PgDn on Add) on the screen of state.screenMode, never Browse.
  virtual void Leave(RecordContext& rc) = 0;
  virtual void Menu(RecordContext& rc) = 0;
  virtual void Accept(RecordContext& rc) = 0;

  // The field editor on state.lastKey at the cursor: leaves in lastKey the key that made it
  // stop, or key::UsedUp. False when there is no field editor (nothing was done).
  virtual bool EditField(RecordContext& rc) = 0;
  // Brings the current record's text values into the shape of their items.
  virtual void RewrapCurrentRecord(RecordContext& rc) = 0;
  // After a record step on the Modify screen, for the record left.
  virtual void RecordStepped(RecordContext& rc, const RecordKey& left) = 0;
  // The record a file was closed on while it was open (the owed record (2)(3)), found when
  // the file is opened again: it is finished, its indexes brought up to date.
  virtual void FinishRecordLeftOpen(RecordContext& rc, const RecordKey& record) = 0;
  // The program ends while a record is open on Add or Modify: it is left as Esc would leave
  // it (EntryScreens::FinishOpenRecord).
  virtual void FinishOpenRecord(RecordContext& rc) = 0;
};

class NoRecordScreens final : public RecordScreens {
 public:
  void MenuFind(RecordContext&) override {}
  void MenuAdd(RecordContext&) override {}
  void MenuModify(RecordContext&) override {}
  void MenuRemove(RecordContext&) override {}
  void Leave(RecordContext&) override {}
  void Menu(RecordContext&) override {}
  void Accept(RecordContext&) override {}
  bool EditField(RecordContext&) override { return false; }
  void RewrapCurrentRecord(RecordContext&) override {}
  void RecordStepped(RecordContext&, const RecordKey&) override {}
  void FinishRecordLeftOpen(RecordContext&, const RecordKey&) override {}
  void FinishOpenRecord(RecordContext&) override {}
};

}  // namespace cv
