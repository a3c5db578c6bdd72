// The record-screen state shared by the record screens (Browse, Find, Add, Modify, Remove,
// Preset), and the interfaces through which the record key loop reaches the screens above
// it (record_screens.h) and the units built later (record_plugs.h).
//
// A RecordContext is one per open file: the dialogue, the store, the database slot, the
// state (a plain copyable value, so Add and Preset can save and restore it), the screens and
// the plug points, each starting as its do-nothing default.
// The record screens are free functions over it (record_paint.h, record_steps.h,
// cursor_steps.h, browse_screen.h). Nothing here is global; a test builds a context over
// a test store and screen.
//
// Keys the loop hands on: `state.lastKey` is the key being handled. A handler that uses the
// key up sets it to key::UsedUp; a handler that stops on a key it does not own (the field
// editor) leaves that key there, and the loop looks it up as if it had just been typed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "platform/keycode.h"
#include "screens/record_plugs.h"
#include "screens/record_screens.h"
#include "store/store.h"
#include "ui/dialog.h"
#include "ui/help_topics.h"

namespace cv {

// Key codes of the record key loop that no keyboard key produces: they come from macro
// steps only (the macros every file gets give Ctrl-C the copy and Ctrl-P the paste).
namespace key {
constexpr KeyCode CopyField = 0x0105;
constexpr KeyCode PasteField = 0x0106;
constexpr KeyCode ItemStart = 0x0197;  // first line of a multi-line item, or field start
constexpr KeyCode ItemEnd = 0x019C;    // last line of a multi-line item and its value's end
// The last key after a handler used it up.
constexpr KeyCode UsedUp = 0xFFFF;
}  // namespace key

enum class ScreenMode : uint8_t {
  Browse = 0,
  Find = 1,
  Add = 2,
  Modify = 3,
  Remove = 4,
  Preset = 5
};
constexpr int kScreenModeCount = 6;

// Layout grid limits of the cursor.
constexpr int kMaxCursorRow = 65000;
constexpr int kMaxCursorCol = 240;

// Texts of the record screens (CP437).
inline constexpr std::string_view kNoRecordsText =
    "There are no records.  To add records, select Add.";
inline constexpr std::string_view kNoFoundRecordsText =
    "There are no found records.  To browse all the records, first select Find.";
inline constexpr std::string_view kNoFieldsText =
    "There are no fields defined for this file, press Esc, then select another.";
inline constexpr std::string_view kEmptyLayoutText =
    "The layout is empty.  To include fields and text, press F2, then select Layout.";

// The record-screen state. Copyable: SaveScreenState / RestoreScreenState of the Add and
// Preset screens and the link code keep whole copies of it.
struct RecordScreenState {
  ScreenMode screenMode = ScreenMode::Browse;
  // The record shown (one key component); empty or the sentinel (0) when there is none.
  RecordKey currentRecordKey;
  // slots::RecordsCursor (17): all records; slots::FoundSet (18): the found set.
  int browseSet = slots::RecordsCursor;
  // The group holding the shown record as a sub-group: slots::Records on Browse, Add,
  // Modify and Remove; the find requests on Find, the preset values on Preset.
  int recordSource = slots::Records;
  bool sortedFlag = false;
  uint32_t recordCount = 0;
  uint32_t foundCount = 0;
  // The cursor in layout coordinates: rows 1..65000, columns 1..240. The scroll offsets
  // are the screen's layoutScrollRow / layoutScrollCol.
  int cursorRow = 1;
  int cursorCol = 1;
  std::string noRecordsMessage;
  // A value just typed failed validation: the screen's menu offers "Override".
  bool invalidValue = false;

  // The key being handled (key::UsedUp once a handler has used it).
  KeyCode lastKey = key::UsedUp;
  // Characters fed to the loop before any key is read (Show index fills it), at most 125.
  std::string pendingText;
  // The length the pending text had before the current key was taken from it; 0 for a key
  // from the keyboard.
  size_t pendingLengthBefore = 0;
  // The screen's menu line must be redrawn before the next key is read.
  bool menuLineFlag = false;

  // Shared with the field editor and Add/Modify: call the editor again with the next key;
  // the record on screen may have changed.
  bool continueEditing = false;
  bool recordChanged = false;
  // The record Ditto copies from (empty: none).
  RecordKey dittoSource;

  // The browsing layout (slots 12, 13, 14 are open on it while browsing).
  LayoutId layoutId = 0;
};

constexpr size_t kMaxPendingText = 125;

// The defaults of the plug points of record_plugs.h while a unit is not built: a command
// shows kNotAvailableText and changes nothing; there is no lookup and no linked file.
class NoRecordCommands final : public RecordCommands {
 public:
  void ShowIndex(RecordContext& rc) override;
  void Ditto(RecordContext& rc) override;
  void ValidationCommand(RecordContext& rc) override;
  void Undo(RecordContext& rc) override;
  void Override(RecordContext& rc) override;
  // Without the link unit no link leads anywhere: "There are no lookup files defined.".
  void Zoom(RecordContext& rc) override;
  void StartPreset(RecordContext& rc) override;
  void PresetMenu(RecordContext&) override {}
  void LeavePreset(RecordContext&) override {}
};

class NoOutputScreens final : public OutputScreens {
 public:
  bool OutputScreen(RecordContext& rc) override;
  bool ImportScreen(RecordContext& rc) override;
  bool ImportBuilt() const override { return false; }
};

class NoSortScreen final : public SortScreen {
 public:
  bool Run(RecordContext& rc, std::string& message) override;
};

class NoLinkedFiles final : public LinkedFiles {
 public:
  void PrepareLayout(RecordContext&) override {}
  bool LookupLines(RecordContext&, const LayoutItem&, std::vector<std::string>&) override {
    return false;
  }
  void RefreshLookupItems(RecordContext&, const FieldKey&) override {}
  bool LeaveLinkedFile(RecordContext&) override { return false; }
  bool LinkedFileShown() const override { return false; }
};

// One default of each plug point, owned by the context that starts with them.
struct DefaultPlugs {
  NoCalculations calculations;
  NoValidation validation;
  NoLinks links;
  KeyOrder sortOrder;
  NoRecordCommands commands;
  NoOutputScreens output;
  NoSortScreen sort;
  NoLinkedFiles linkedFiles;
};

class RecordContext {
 public:
  RecordContext(Dialog& dialog, Store& store, int db = 1) : d(dialog), store(store), db(db) {}
  RecordContext(const RecordContext&) = delete;
  RecordContext& operator=(const RecordContext&) = delete;

  Screen& screen() { return d.screen; }

  Dialog& d;
  Store& store;
  // The database in use (slot 1; the link code switches it for a lookup).
  int db;
  RecordScreenState state;

 private:
  NoRecordScreens noScreens_;
  DefaultPlugs defaults_;

 public:
  // The screens above the record key loop; NoRecordScreens until record_screen_set.h (or a
  // test) plugs them in. Never null.
  RecordScreens* screens = &noScreens_;
  // The later units; each starts as its default.
  RecordPlugs plugs{&defaults_.calculations, &defaults_.validation, &defaults_.links,
                    &defaults_.sortOrder,    &defaults_.commands,   &defaults_.output,
                    &defaults_.sort,         &defaults_.linkedFiles};
};

// ---- shared helpers of the record screens ----

// A menu item whose command is not built: RecordMessage with kNotAvailableText.
void ShowNotAvailable(RecordContext& rc);

// ShowMessage with the text, then the pending text is emptied: a message stops the feeding
// of pending text. Every message of the record screens goes through here.
void RecordMessage(RecordContext& rc, std::string_view text);

// Writes state.recordCount under (2)(4) (EncodeRecordCount of database/catalogue.h).
void SaveRecordCount(RecordContext& rc);

// The sentinel record key (0): a key no record has.
RecordKey NoRecordKey();

}  // namespace cv
