#include "screens/edit_commands.h"

#include "database/link_definitions.h"
#include "database/record_index.h"
#include "screens/field_editor.h"
#include "screens/index_list.h"
#include "screens/record_command_helpers.h"
#include "screens/record_paint.h"

namespace cv {

namespace {

// The field has its new value in the current record: shown again, its dependents
// recalculated on Add and Modify, and the field editor takes the next key.
void ValuePutBack(RecordContext& rc, EntryScreens& entry, const LayoutItem& item) {
  const ScreenMode mode = rc.state.screenMode;
  if (mode == ScreenMode::Add || mode == ScreenMode::Modify) {
    DropLookupResults(rc);
    FieldChanged(rc, entry, item.field);
  }
  PaintItem(rc, item);
  rc.state.continueEditing = true;
}

}  // namespace

void EditCommands::Undo(RecordContext& rc) {
  LayoutItem item;
  if (!DataFieldAtCursor(rc, item)) {
    RecordMessage(rc, kPositionForUndoText);
    ClearInvalidValue(rc);
    return;
  }
  // The Undo group holds the field after an Undo (the changed value); the old values hold it
  // after a change. Each Undo moves the field's value from one to the other.
  const ChangeSet& changes = entry_.changes;
  int source = -1;
  int other = -1;
  if (changes.active()) {
    if (rc.store.StoreHas(changes.undoSlot(), item.field)) {
      source = changes.undoSlot();
      other = changes.oldValuesSlot();
    } else if (rc.store.StoreHas(changes.oldValuesSlot(), item.field)) {
      source = changes.oldValuesSlot();
      other = changes.undoSlot();
    }
  }
  LentSlot record(rc.store, source < 0 ? -1 : OpenCurrentRecord(rc));
  if (!record.ok()) {
    RecordMessage(rc, kNothingToUndoText);
    rc.state.continueEditing = true;
    ClearInvalidValue(rc);
    return;
  }
  CopyValue(rc.store, record.get(), other, item.field, true);
  CopyValue(rc.store, source, record.get(), item.field, false);
  rc.store.StoreDelete(source, item.field);
  ValuePutBack(rc, entry_, item);
  ClearInvalidValue(rc);
}

void EditCommands::Ditto(RecordContext& rc) {
  LayoutItem item;
  if (!DataFieldAtCursor(rc, item)) {
    RecordMessage(rc, kPositionForDittoText);
    ClearInvalidValue(rc);
    return;
  }
  const RecordKey& from = rc.state.dittoSource;
  if (!from.empty() && from != NoRecordKey() && from != rc.state.currentRecordKey) {
    LentSlot source(rc.store, OpenGroupIfPresent(rc.store, rc.state.recordSource, from));
    LentSlot record(rc.store, OpenCurrentRecord(rc));
    if (source.ok() && record.ok()) {
      const ScreenMode mode = rc.state.screenMode;
      if ((mode == ScreenMode::Modify || mode == ScreenMode::Preset) && entry_.changes.active())
        entry_.changes.SaveOldValue(rc, record.get(), item.field);
      CopyValue(rc.store, source.get(), record.get(), item.field, false);
      ValuePutBack(rc, entry_, item);
    }
  }
  ClearInvalidValue(rc);
}

void EditCommands::ShowIndex(RecordContext& rc) {
  const int topic = rc.d.helpTopic;
  rc.d.helpTopic = help::ShowIndex;
  LayoutItem item;
  // A lookup item's index is its field's in the linked file, only shown.
  const int lookup = ItemAtCursor(rc, item) && item.isLookup()
                         ? rc.plugs.links->PathFile(rc.store, rc.db, item.linkPath)
                         : -1;
  if (!ItemAtCursor(rc, item) || !item.isField() || !HasValueIndex(item.type) ||
      (item.isLookup() && lookup < 0)) {
    RecordMessage(rc, kPositionForShowIndexText);
  } else if (item.isLookup()) {
    const std::string name =
        LinkedFieldName(rc.store, *rc.plugs.links, rc.db, item.linkPath, item.field);
    std::string picked;
    ShowIndexList(rc, lookup, item.field, name, kReturnFromIndexPrompt, picked);
    rc.state.pendingText.clear();
    ShowScreenMenu(rc);
  } else {
    FieldDefinition def;
    const std::string name =
        ReadFieldDefinition(rc.store, rc.db, item.field, def) ? def.name : "";
    // A calculation field is typed into only on Find; elsewhere its index is only shown.
    const bool typable = IsDataType(item.type) || rc.state.screenMode == ScreenMode::Find;
    std::string picked;
    const bool chose =
        ShowIndexList(rc, rc.db, item.field, name,
                      typable ? kSelectIndexItemPrompt : kReturnFromIndexPrompt, picked);
    rc.state.pendingText = chose && typable ? picked + ' ' : std::string();
    ShowScreenMenu(rc);
  }
  rc.d.helpTopic = topic;
  ClearInvalidValue(rc);
}

}  // namespace cv
