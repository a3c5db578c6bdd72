// What Add, Modify, Remove and the field editor share, below all of them: their calls of the
// later units (validation, calculations, lookups, through RecordContext::plugs), the change
// set of the Modify screen ((2)(7) old values, (2)(8) the Undo group), FinishRecordChanges
// and FinishModify (a record's indexes brought up to date), the commit point after a
// finished record, and the screen state saved around an import.
//
// EntryScreens is the one object that owns this state for an open file (record_screen_set.h
// holds it and hands it to the screens).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "database/field_definitions.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kMustEnterOnLayoutText =
    "To add or modify, every field defined as \"Must Enter\" must be on the layout.";
inline constexpr std::string_view kCorrectFirstText =
    "Correct or Override the invalid value first.";

// The message of a value that breaks a rule: "This field is invalid.  " and the reason.
std::string InvalidFieldMessage(RuleBroken rule);

// Copies one field's value between record-like groups: a non-empty plain value as it is; a
// line group afresh with every line; no value (or an empty entry): an empty entry with
// `markEmpty`, else the key is deleted in the target.
void CopyValue(Store& store, int source, int target, std::string_view field, bool markEmpty);

// True when the record group of `slot` holds at least one entry or group.
bool GroupHasEntry(Store& store, int slot);

// The change set of the Modify (and Preset) screen.
class ChangeSet {
 public:
  // (2)(7) and (2)(8) created afresh and empty, slots kept on them; flags cleared.
  void Begin(RecordContext& rc);
  // Slots closed, (2)(7) and (2)(8) deleted.
  void Drop(RecordContext& rc);
  // Keeps the field's value before its first change in this change set.
  void SaveOldValue(RecordContext& rc, int recordSlot, std::string_view field);

  bool active() const { return oldValues_ >= 0; }
  bool changed() const { return changed_; }
  int oldValuesSlot() const { return oldValues_; }
  int undoSlot() const { return undo_; }

 private:
  void CloseSlots(RecordContext& rc);
  int oldValues_ = -1;
  int undo_ = -1;
  bool changed_ = false;
};

// The state saved before an import from the Add screen and when Preset is entered.
struct SavedScreenState {
  int browseSet = 0;
  int recordSource = 0;
  bool recordChanged = false;
  int cursorRow = 1;
  int cursorCol = 1;
  RecordKey currentRecordKey;
  int layoutScrollRow = 0;
  int layoutScrollCol = 0;
};

class EntryScreens {
 public:
  EntryScreens() = default;
  EntryScreens(const EntryScreens&) = delete;
  EntryScreens& operator=(const EntryScreens&) = delete;

  // The program ends while a record is open (a key script used up): the record is left
  // as Esc would leave it. On Add a record holding a value is finished and kept, an empty
  // one dropped; on Modify the record is finished. Nothing is asked or checked.
  void FinishOpenRecord(RecordContext& rc);

  void SaveScreenState(RecordContext& rc);
  void RestoreScreenState(RecordContext& rc);

  ChangeSet changes;
  std::optional<SavedScreenState> saved;
};

// ---- the later units, where Add, Modify, Remove and the field editor call them ----

// MustEnterOnLayout of the validation unit for the browsing layout.
bool MustEnterOnLayout(RecordContext& rc);
// The Must Enter check of `record` on the browsing layout; when it fails, the message of the
// field that failed, with a beep.
bool CheckMustEnter(RecordContext& rc, const RecordKey& record);
// The rules of `field` on the current record; when it fails and `message` is set, the
// reason, with a beep.
bool CheckField(RecordContext& rc, const FieldKey& field, bool message);
// `field` of the current record changed (kNoFieldKey: a new record's calculations that use no
// field): its dependents recalculated (against the change set's old values on Modify), and the
// items of what changed shown again, lookup items included.
void FieldChanged(RecordContext& rc, EntryScreens& es, const FieldKey& field);
void DropLookupResults(RecordContext& rc);
void ForgetRecord(RecordContext& rc, const RecordKey& record);
// `valuesSlot` holds the values `record` had before it was removed or changed.
void RecheckUniqueAfterRemoval(RecordContext& rc, const RecordKey& record, int valuesSlot);

// The Must Enter check before a record is finished. When it fails (the seam has shown
// why) the invalid-value flag is set and the menu line offers Override; false then.
bool PassesMustEnter(RecordContext& rc);

// Back on the Browse screen from Add or Modify: the status line and the record painted,
// the menu line asked for.
void ReturnToBrowse(RecordContext& rc);

// The commit point after a finished record: every changed page is written and the file
// committed, so that a finished record survives a crash.
void CommitFinishedRecord(RecordContext& rc);

// (2)(3): the record whose finishing is owed while it is open on Add or Modify, so that a
// file committed in the middle (by the idle flush) and then stopped is put right when it
// is opened again. Marked when a record is shown on those screens, cleared when it is
// finished or dropped.
void MarkRecordOwed(RecordContext& rc, const RecordKey& record);
void ClearRecordOwed(RecordContext& rc);
// The owed record found when a file is opened: a record left on the Modify screen (its old
// values still in (2)(7)) has its indexes brought from those values, and the change set
// goes; any other is finished as a new record (FinishRecordChanges).
void FinishOwedRecord(RecordContext& rc, const RecordKey& record);

// Computes the record's calculation fields (when it exists in state.recordSource), indexes
// it as a new record, deletes (2)(3) and asks for the menu line.
void FinishRecordChanges(RecordContext& rc, const RecordKey& record);
// Brings the record's indexes from the old values of the change set to its values (when
// anything changed), deletes (2)(3) and drops the change set.
void FinishModify(RecordContext& rc, EntryScreens& es, const RecordKey& record);

// OpenGroupIfPresent (database/record_index.h) under the name the entry screens' callers use.
inline int OpenGroupIfThere(Store& store, int slot, std::string_view key) {
  return OpenGroupIfPresent(store, slot, key);
}

// Slot on the record group state.recordSource/(currentRecordKey); -1 when it is not there.
int OpenCurrentRecord(RecordContext& rc);

}  // namespace cv
