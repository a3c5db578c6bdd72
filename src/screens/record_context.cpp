/*
 * Gives the default plug points their behaviour and holds the shared message, record count and
 * sentinel key helpers. The defaults report through RecordMessage, so choosing a command that is
 * not built also empties the pending text.
 */
#include "screens/record_context.h"

#include "store/page_format.h"
#include "ui/screen_frame.h"

namespace cv {

void ShowNotAvailable(RecordContext& rc) { RecordMessage(rc, kNotAvailableText); }

void NoRecordCommands::ShowIndex(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Ditto(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::ValidationCommand(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Undo(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Override(RecordContext& rc) { ShowNotAvailable(rc); }
void NoRecordCommands::Zoom(RecordContext& rc) {
  RecordMessage(rc, "There are no lookup files defined.");
}
void NoRecordCommands::StartPreset(RecordContext& rc) { ShowNotAvailable(rc); }

// Returns false to say that no screen ran, where OutputScreenPlug returns true.
bool NoOutputScreens::OutputScreen(RecordContext& rc) {
  ShowNotAvailable(rc);
  return false;
}

bool NoOutputScreens::ImportScreen(RecordContext& rc) {
  ShowNotAvailable(rc);
  return false;
}

// The caller's message string is left untouched, as the text has already been shown.
bool NoSortScreen::Run(RecordContext& rc, std::string&) {
  ShowNotAvailable(rc);
  return false;
}

void RecordMessage(RecordContext& rc, std::string_view text) {
  ShowMessage(rc.d, text);
  rc.state.pendingText.clear();
}

void SaveRecordCount(RecordContext& rc) {
  rc.store.StorePut(rc.db, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                    EncodeRecordCount(rc.state.recordCount));
}

RecordKey NoRecordKey() { return KeyByte(0); }

}  // namespace cv
