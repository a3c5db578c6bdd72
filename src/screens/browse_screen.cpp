#include "screens/browse_screen.h"

#include "database/catalogue.h"
#include "database/sorted_index.h"
#include "screens/cursor_steps.h"
#include "screens/layout_screen.h"
#include "screens/record_keys.h"
#include "screens/record_paint.h"
#include "screens/record_steps.h"
#include "store/page_format.h"
#include "ui/error_reports.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

std::string Group(std::string key) { return key + '\0'; }
std::string Setting(uint8_t k) { return KeyByte(cat::Settings) + KeyByte(k); }

// A group the file must hold: reported as an error in the file when missing; the command
// is abandoned when the user goes on.
void RequireGroup(RecordContext& rc, const std::string& key) {
  if (StoreHasGroup(rc.store, rc.db, key)) return;
  rc.store.ReportErrorInFile();
  Escape();
}

uint32_t CountEntries(Store& store, int slot) {
  uint32_t n = 0;
  std::string key;
  store.StoreRewind(slot);
  while (store.StoreNextKey(slot, key)) ++n;
  store.StoreRewind(slot);
  return n;
}

bool GroupIsEmpty(Store& store, int slot) {
  std::string key;
  store.StoreRewind(slot);
  const bool empty = !store.StoreNextKey(slot, key);
  store.StoreRewind(slot);
  return empty;
}

void ReadRecordCountSetting(RecordContext& rc) {
  std::string value;
  if (!rc.store.StoreGet(rc.db, Setting(settings::RecordCount), value)) {
    rc.state.recordCount = 0;
    SaveRecordCount(rc);
    return;
  }
  if (!DecodeRecordCount(value, rc.state.recordCount)) {
    // A count that is not 5 bytes: reported, then counted again from the records.
    rc.store.ReportErrorInFile();
    rc.state.recordCount = CountEntries(rc.store, slots::RecordsCursor);
    SaveRecordCount(rc);
  }
}

// Browses the found set (7) when the file holds one (slot 18 on it, counted), else all
// records. When a linked file is shown and its found set is empty, all of its records are
// browsed.
void ChooseBrowseSet(RecordContext& rc) {
  const std::string found = KeyByte(cat::FoundSet);
  if (!StoreHasGroup(rc.store, rc.db, found)) {
    BrowseAllRecords(rc);
    return;
  }
  rc.store.OpenSubtreeInto(rc.db, found, slots::FoundSet);
  rc.state.foundCount = CountEntries(rc.store, slots::FoundSet);
  rc.state.browseSet = slots::FoundSet;
  if (rc.state.foundCount == 0 && rc.plugs.linkedFiles->LinkedFileShown()) BrowseAllRecords(rc);
}

void CallFieldEditor(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.recordChanged = true;
  if (rc.screens->EditField(rc)) return;
  if (st.screenMode == ScreenMode::Browse) {
    st.continueEditing = false;
    RecordMessage(rc, kBrowseRefusalText);
  } else {
    st.lastKey = key::UsedUp;
  }
}

bool CursorInMultiLineItem(RecordContext& rc) {
  LayoutItem here;
  return ItemEntryAt(rc.store, slots::CurrentItemsCursor, rc.state.cursorRow,
                     rc.state.cursorCol, here) &&
         here.isMultiLine();
}

// What closing the file leaves behind: the sorted mark only when the records are sorted,
// the found set only when it is browsed.
void DropUnusedSets(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  if (!st.sortedFlag) rc.store.StoreDelete(rc.db, KeyByte(cat::SortedIndex));
  if (st.browseSet == slots::RecordsCursor) {
    rc.store.CloseStoreFile(slots::FoundSet);
    rc.store.StoreDelete(rc.db, KeyByte(cat::FoundSet));
  }
}

// Esc on the Browse screen, before the close question.
void BrowseEscape(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  ShowMessage(rc.d, "");
  ShowPrompt(rc.d, kPleaseWait);
  DropUnusedSets(rc);
  if (rc.plugs.linkedFiles->LeaveLinkedFile(rc)) st.lastKey = key::UsedUp;
}

// The file goes on being browsed after the close question was answered with Esc: the
// sorted mark that Esc deleted is there again (empty), as at open.
void ContinueAfterCloseQuestion(RecordContext& rc) {
  const std::string sorted = KeyByte(cat::SortedIndex);
  if (!StoreHasGroup(rc.store, rc.db, sorted)) rc.store.StorePutEmpty(rc.db, Group(sorted));
  rc.state.menuLineFlag = true;
  ScrollToCursor(rc);
}

void VersionLine(RecordContext& rc) {
  ShowMessage(rc.d, "");
  ShowPrompt(rc.d, kVersionText);
  for (;;) {
    const KeyCode k = rc.d.GetKey();
    if (k == key::Enter || k == key::Esc) break;
    rc.d.Beep();
  }
  rc.state.menuLineFlag = true;
}

void CopyToClipboard(RecordContext& rc, const std::string& value) {
  rc.store.StorePut(
      rc.db, KeyByte(cat::WorkArea) + KeyByte(work::Clipboard) + KeyByte(work::ClipboardText),
      value.substr(0, kMaxValueLength));
}

}  // namespace

void OpenRecordSets(RecordContext& rc) {
  Store& store = rc.store;
  RecordScreenState& st = rc.state;
  const std::string records = KeyByte(cat::Records);
  const std::string fields = FieldsTreePath();
  RequireGroup(rc, records);
  RequireGroup(rc, fields);
  store.OpenSubtreeInto(rc.db, records, slots::Records);
  store.OpenSubtreeInto(rc.db, records, slots::RecordsCursor);
  store.OpenSubtreeInto(rc.db, fields, slots::Fields);

  std::string value;
  // The browsing layout's identifier must be there; after the report the first layout is
  // taken (SelectCurrentLayout writes it back).
  if (!store.StoreGet(rc.db, Setting(settings::BrowseLayout), value)) store.ReportErrorInFile();
  {
    LayoutId id = StoredLayoutChoice(store, rc.db, settings::BrowseLayout);
    const LayoutId before = id;
    rc.d.keys.macros().LayoutChoice(id);
    if (id != before && id != 0) PutLayoutChoice(store, rc.db, settings::BrowseLayout, id);
  }

  ReadRecordCountSetting(rc);

  if (store.StoreGet(rc.db, Setting(settings::OwedRecord), value))
    rc.screens->FinishRecordLeftOpen(rc, value);

  ChooseBrowseSet(rc);

  // An index that a crash or a cancel left unfinished is dropped: the records open unsorted.
  st.sortedFlag = OpenSortedState(store, rc.db);

  st.currentRecordKey = NoRecordKey();
  FirstRecord(rc);
  if (st.currentRecordKey == NoRecordKey()) st.sortedFlag = false;

  const bool formulas =
      !store.StoreHas(rc.db, KeyByte(cat::Dependents) + KeyByte(dependents::Formulas));
  const bool summaries =
      !store.StoreHas(rc.db, KeyByte(cat::Dependents) + KeyByte(dependents::Summaries));
  if (formulas || summaries)
    rc.plugs.calculations->RebuildDependents(store, rc.db, formulas, summaries);
  // Summaries are computed afresh in every session: a cached value (or a cancelled "?")
  // of an earlier one is not kept.
  store.StoreDelete(rc.db, KeyByte(cat::Summaries));

  st.recordSource = slots::Records;
  st.screenMode = ScreenMode::Browse;
  st.pendingText.clear();
  st.menuLineFlag = true;
  rc.screen().layoutScrollRow = 0;
  rc.screen().layoutScrollCol = 0;
}

void LoadBrowseLayout(RecordContext& rc) {
  Store& store = rc.store;
  RecordScreenState& st = rc.state;
  RedrawRecordScreen(rc);
  st.layoutId = SelectCurrentLayout(store, rc.db);
  // A layout whose items could not be opened has been reported; it cannot be browsed.
  if (!store.IsOpen(slots::CurrentItems) || !store.IsOpen(slots::CurrentItemsCursor)) Escape();
  rc.plugs.linkedFiles->PrepareLayout(rc);

  st.noRecordsMessage =
      std::string(st.browseSet == slots::RecordsCursor ? kNoRecordsText : kNoFoundRecordsText);
  if (GroupIsEmpty(store, slots::Fields)) {
    rc.d.helpTopic = help::NoFields;
    st.noRecordsMessage = std::string(kNoFieldsText);
    RecordMessage(rc, st.noRecordsMessage);
  } else if (GroupIsEmpty(store, slots::CurrentItems)) {
    st.noRecordsMessage = std::string(kEmptyLayoutText);
    RecordMessage(rc, st.noRecordsMessage);
  } else if (st.sortedFlag || CurrentInBrowseSet(rc)) {
    ShowCurrentRecord(rc);
  } else {
    GoToFirstRecord(rc);
  }

  std::vector<FieldKey> recalculated;
  rc.plugs.calculations->CalculateLayoutFields(store, rc.db, st.currentRecordKey,
                                               slots::CurrentItems, recalculated);
  for (const FieldKey& field : recalculated) PaintFieldItems(rc, field);
  st.menuLineFlag = true;
  CursorFirstField(rc);
  ScrollToCursor(rc);
}

void MainMenu(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  const PageMarks marks = SavePageMarks(rc.d);
  ShowPageMarks(rc.d, false, false);
  const int choice = MenuChoose(rc.d, menu::Main);
  RestorePageMarks(rc.d, marks);
  st.menuLineFlag = true;
  switch (choice) {
    case 1:
      rc.screens->MenuFind(rc);
      break;
    case 2:
      rc.screens->MenuAdd(rc);
      break;
    case 3:
      rc.screens->MenuModify(rc);
      break;
    case 4:
      rc.screens->MenuRemove(rc);
      break;
    case 5: {
      std::string message;
      if (!rc.plugs.sort->Run(rc, message)) break;
      message = message.substr(0, Screen::kCols);
      RedrawRecordScreen(rc);
      GoToFirstRecord(rc);
      if (!message.empty()) RecordMessage(rc, message);
      break;
    }
    case 6:
      if (!rc.plugs.output->OutputScreen(rc)) break;
      RedrawRecordScreen(rc);
      ShowCurrentRecord(rc);
      break;
    case 7:
      LayoutScreen(rc.d, rc.store, rc.db, rc.state.cursorRow, rc.state.cursorCol);
      LoadBrowseLayout(rc);
      break;
    case 8:
      VersionLine(rc);
      break;
    case 9:
      st.dittoSource.clear();
      rc.plugs.commands->Zoom(rc);
      break;
    default:
      break;
  }
}

void CopyFieldUnderCursor(RecordContext& rc) {
  Store& store = rc.store;
  const std::string clipboard = KeyByte(cat::WorkArea) + KeyByte(work::Clipboard);
  store.StorePutEmpty(rc.db, Group(clipboard));
  LayoutItem entry;
  if (ItemEntryAt(store, slots::CurrentItemsCursor, rc.state.cursorRow, rc.state.cursorCol,
                  entry)) {
    if (entry.isText()) {
      CopyToClipboard(rc, entry.text);
    } else if (entry.isLookup() && entry.type != FieldType::Summary) {
      std::vector<std::string> lines;
      if (rc.plugs.linkedFiles->LookupLines(rc, entry, lines) && !lines.empty()) {
        if (!entry.isMultiLine()) {
          CopyToClipboard(rc, lines.front());
        } else {
          for (size_t i = 0; i < lines.size() && i < 0xFFFF; ++i)
            if (!lines[i].empty())
              store.StorePut(rc.db, clipboard + PartKey(static_cast<uint16_t>(i + 1)),
                             lines[i].substr(0, kMaxValueLength));
        }
      }
    } else if (entry.type == FieldType::Summary) {
      std::string value;
      bool computed = false;
      if (rc.state.screenMode == ScreenMode::Browse &&
          ItemSummaryValue(rc, entry, value, computed))
        CopyToClipboard(rc, value);
    } else {
      LentSlot record(
          store, OpenGroupIfPresent(store, rc.state.recordSource, rc.state.currentRecordKey));
      std::string value;
      ValueKind kind = ValueKind::None;
      if (record.ok() && store.StoreGet(record.get(), entry.field, value, &kind)) {
        if (kind == ValueKind::Entry) {
          CopyToClipboard(rc, value);
        } else {
          LentSlot lines(store, store.OpenSubtree(record.get(), entry.field));
          std::string key;
          while (store.StoreNext(lines.get(), key, value, &kind))
            if (kind == ValueKind::Entry) store.StorePut(rc.db, clipboard + key, value);
        }
      }
    }
  }
  RecordMessage(rc, kFieldCopiedText);
}

void HandleRecordKey(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  const ScreenMode mode = st.screenMode;
  const int rowBefore = st.cursorRow, colBefore = st.cursorCol;

  // Keys for the field editor first.
  if (st.continueEditing) {
    CallFieldEditor(rc);
  } else if (st.lastKey == key::Enter) {
    if (mode == ScreenMode::Find) RecordMessage(rc, LastLineMessage(ScreenMode::Find));
    if (CursorInMultiLineItem(rc)) {
      CallFieldEditor(rc);
    } else {
      CursorEnterStep(rc);
      st.lastKey = key::UsedUp;
    }
  } else if (key::IsChar(st.lastKey) || st.lastKey == key::BkSpc || st.lastKey == key::Del ||
             st.lastKey == key::CtrlDel || st.lastKey == key::PasteField) {
    CallFieldEditor(rc);
  }

  const KeyCode k = st.lastKey;
  if (k == key::UsedUp || key::IsChar(k) || k == key::Enter) {
    // Used up, or a character or Enter the editor gave back: nothing more.
  } else if (k == key::Esc) {
    if (st.screenMode == ScreenMode::Browse) {
      BrowseEscape(rc);
    } else {
      rc.screens->Leave(rc);
      st.lastKey = key::UsedUp;
    }
  } else if (k == key::F2) {
    if (st.screenMode == ScreenMode::Browse)
      MainMenu(rc);
    else
      rc.screens->Menu(rc);
    st.lastKey = key::UsedUp;
  } else if (k == key::F10) {
    if (st.screenMode == ScreenMode::Modify)
      RecordStepKey(rc, key::PgDn);
    else
      rc.screens->Accept(rc);
    st.lastKey = key::UsedUp;
  } else if (k == key::Tab) {
    CursorTab(rc);
  } else if (k == key::BkTab) {
    CursorBackTab(rc);
  } else if (CursorArrowKey(rc, k)) {
  } else if (k == key::Home) {
    CursorFieldHome(rc);
  } else if (k == key::End) {
    CursorFieldEnd(rc);
  } else if (k == key::CtrlHome) {
    CursorFirstField(rc);
  } else if (k == key::CtrlEnd) {
    CursorLastField(rc);
  } else if (k == key::PgUp || k == key::PgDn || k == key::CtrlPgUp || k == key::CtrlPgDn) {
    if (st.screenMode == ScreenMode::Add && k == key::PgDn)
      rc.screens->Accept(rc);
    else
      RecordStepKey(rc, k);
  } else if (k == key::CopyField) {
    CopyFieldUnderCursor(rc);
  } else if (k == key::ItemStart) {
    CursorItemStart(rc);
  } else if (k == key::ItemEnd) {
    CursorItemEnd(rc);
  } else {
    rc.d.Beep();
  }
  ScrollToCursor(rc);
  // A lookup item reached on Add or Modify tells when its link matches no record or several.
  if ((st.screenMode == ScreenMode::Add || st.screenMode == ScreenMode::Modify) &&
      (st.cursorRow != rowBefore || st.cursorCol != colBefore))
    rc.plugs.linkedFiles->CursorMoved(rc);
}

void BrowseFile(RecordContext& rc) {
  Store& store = rc.store;
  RecordScreenState& st = rc.state;
  store.StorePutEmpty(rc.db, Group(KeyByte(cat::WorkArea)));
  store.StorePutEmpty(rc.db, Group(KeyByte(cat::WorkArea) + KeyByte(work::Clipboard)));
  st.invalidValue = false;
  st.continueEditing = false;

  OpenRecordSets(rc);
  LoadBrowseLayout(rc);
  if (st.browseSet == slots::FoundSet)
    RecordMessage(rc, st.foundCount == 1 ? kFoundRecordText : kFoundRecordsText);

  try {
    RecordKeyLoop(rc);
  } catch (const ScriptEnded&) {
    // A key script used up ends the program as closing the file would, from every linked
    // file shown back to the base file (whose open record the caller finishes).
    for (;;) {
      const bool linked = rc.plugs.linkedFiles->LinkedFileShown();
      if (linked) rc.screens->FinishOpenRecord(rc);
      DropUnusedSets(rc);
      if (!linked || !rc.plugs.linkedFiles->LeaveLinkedFile(rc)) break;
    }
    throw;
  }
}

void RecordKeyLoop(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  for (;;) {
    ReadRecordKey(rc);
    const bool ended = RunWithRecoveryPoint([&] { HandleRecordKey(rc); });
    if (!ended) {
      // Back to the Browse screen of all records.
      BrowseAllRecords(rc);
      st.sortedFlag = false;
      st.recordSource = slots::Records;
      st.screenMode = ScreenMode::Browse;
      st.pendingText.clear();
      // Nothing is being edited on the Browse screen.
      st.continueEditing = false;
      st.invalidValue = false;
      LoadBrowseLayout(rc);
      RecordMessage(rc, kOperationCancelledText);
      st.lastKey = key::UsedUp;
    }
    if (st.lastKey == key::Esc) {
      if (Confirm(rc.d, kCloseFileQuestion)) break;
      ContinueAfterCloseQuestion(rc);
    }
  }
}

}  // namespace cv
