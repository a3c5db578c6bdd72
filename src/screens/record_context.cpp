#include "screens/record_context.h"

#include "store/page_format.h"
#include "screens/record_paint.h"
#include "ui/screen_frame.h"

namespace cv {

void ShowNotAvailable(RecordContext& rc) { RecordMessage(rc, kNotAvailableText); }

void NoRecordCommands::ShowIndex(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Ditto(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::ValidationCommand(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Undo(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Override(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Zoom(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::StartPreset(RecordContext& rc) { ShowNotAvailable(rc); }

bool NoOutputScreens::OutputScreen(RecordContext& rc) {
  ShowNotAvailable(rc);
  return false;
}

bool NoOutputScreens::ImportScreen(RecordContext& rc) {
  ShowNotAvailable(rc);
  return false;
}

bool NoSortScreen::Run(RecordContext& rc, std::string&) {
  ShowNotAvailable(rc);
  return false;
}

void RecordMessage(RecordContext& rc, std::string_view text) {
  ShowMessage(rc.d, text);
  rc.state.pendingText.clear();
}

KeyCode ReadRecordKey(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.pendingLengthBefore = st.pendingText.size();
  KeyCode k;
  if (!st.pendingText.empty()) {
    const uint8_t ch = static_cast<uint8_t>(st.pendingText.front());
    st.pendingText.erase(st.pendingText.begin());
    k = st.pendingText.empty() ? key::Right : key::Char(ch);
  } else {
    if (st.menuLineFlag) {
      st.menuLineFlag = false;
      ShowScreenMenu(rc);
    }
    k = rc.d.GetKey();
    ShowMessage(rc.d, "");
    if (st.invalidValue && k != key::F2) {
      st.invalidValue = false;
      ShowScreenMenu(rc);
    }
  }
  st.lastKey = k;
  return k;
}

void SaveRecordCount(RecordContext& rc) {
  rc.store.StorePut(rc.db, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                    EncodeRecordCount(rc.state.recordCount));
}

RecordKey NoRecordKey() { return KeyByte(0); }

}  // namespace cv
