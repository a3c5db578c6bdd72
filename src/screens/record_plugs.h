// The plug points of the record screens: one small interface for each unit that is built
// later, called where the record screens reach it. The units that work on records alone plug
// in below the screens (database/calculations.h, validation.h, links.h, record_order.h); the
// ones here own screens of their own:
//
//   RecordCommands  Show index, Ditto, Validation, Undo, Override, Zoom and the Preset screen
//   OutputScreens   the main menu's "Output" (print, export, import) and "Import from file"
//   SortScreen      the main menu's "Sort"
//   LinkedFiles     lookup items on the layout, browsing a linked file and going back
//
// A RecordContext starts with a default for each (record_context.h): a command that is not
// built says so with kNotAvailableText; the rest does nothing, as a file without links shows.
// A unit plugs in by setting its pointer in RecordContext::plugs.
// REQUIRES: a plugged-in unit outlives the context's use of it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "database/calculations.h"
#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/links.h"
#include "database/record_order.h"
#include "database/validation.h"

namespace cv {

class RecordContext;

// The message of a menu item whose command is not in this version.
inline constexpr std::string_view kNotAvailableText =
    "This command is not available in this version.";

// The record commands of the Find, Add, Modify and Preset menus, on the field under the cursor,
// and the Preset screen. Each clears the invalid-value flag, except Override; those that put a
// value into the field set state.continueEditing.
class RecordCommands {
 public:
  virtual ~RecordCommands() = default;
  virtual void ShowIndex(RecordContext& rc) = 0;
  virtual void Ditto(RecordContext& rc) = 0;
  virtual void ValidationCommand(RecordContext& rc) = 0;
  virtual void Undo(RecordContext& rc) = 0;
  virtual void Override(RecordContext& rc) = 0;
  // "Zoom" of the main, Add and Modify menus: the linked file of the field under the cursor.
  virtual void Zoom(RecordContext& rc) = 0;
  // "Preset" of the Add menu; F2 on the Preset screen; Esc and F10 on it.
  virtual void StartPreset(RecordContext& rc) = 0;
  virtual void PresetMenu(RecordContext& rc) = 0;
  virtual void LeavePreset(RecordContext& rc) = 0;
};

class OutputScreens {
 public:
  virtual ~OutputScreens() = default;
  // The main menu's "Output". False when no Output screen ran (the record screen is then
  // left as it was).
  virtual bool OutputScreen(RecordContext& rc) = 0;
  // "Import from file" of the Add menu, after Add has finished or dropped the record being
  // added: true when an import ran and no imported record was invalid.
  virtual bool ImportScreen(RecordContext& rc) = 0;
  // False while import is not built: Add then keeps the record being added as it is.
  virtual bool ImportBuilt() const = 0;
};

class SortScreen {
 public:
  virtual ~SortScreen() = default;
  // The main menu's "Sort". False when no Sort screen ran; otherwise `message` (at most 80
  // characters, may be empty) is shown once the first record is.
  virtual bool Run(RecordContext& rc, std::string& message) = 0;
};

class LinkedFiles {
 public:
  virtual ~LinkedFiles() = default;
  // The browsing layout was (re)loaded: the link code prepares it (the item trigger set).
  virtual void PrepareLayout(RecordContext& rc) = 0;
  // The lines of a lookup item's value from the linked record, each wrapped to the item's
  // width. False when no record is linked (the item shows empty).
  virtual bool LookupLines(RecordContext& rc, const LayoutItem& item,
                           std::vector<std::string>& lines) = 0;
  // `field` of the shown record changed: the lookup items it triggers are shown again.
  virtual void RefreshLookupItems(RecordContext& rc, const FieldKey& field) = 0;
  // The cursor moved on the Add or Modify screen: a lookup item it reached whose link matches
  // no record, or several, says so.
  virtual void CursorMoved(RecordContext& rc) { (void)rc; }
  // Esc on the Browse screen while a linked file is shown: back to the file it was reached
  // from. True when it went back (the key is used up).
  virtual bool LeaveLinkedFile(RecordContext& rc) = 0;
  // True while a linked file is shown: an empty found set of it means all its records.
  virtual bool LinkedFileShown() const = 0;
};

// Where the record screens reach the later units; never null.
struct RecordPlugs {
  Calculations* calculations;
  Validation* validation;
  Links* links;
  SortOrder* sortOrder;
  RecordCommands* commands;
  OutputScreens* output;
  SortScreen* sort;
  LinkedFiles* linkedFiles;
};

}  // namespace cv
