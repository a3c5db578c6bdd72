/*
 * Asks for a corrected lookup file name on one screen row, with the reason on the message row, and
 * tells the caller whether to try again.
 */
#include "screens/lookup_file_prompt.h"

#include "platform/screen.h"
#include "ui/error_reports.h"
#include "ui/line_editor.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr int kRow = 17;
constexpr int kLabelColumn = 27;
constexpr int kNameColumn = 40;
constexpr int kNameWidth = 40;
constexpr int kMaxName = 50;

}  // namespace

bool LookupFilePrompt::Retry(std::string& name, FileError error) {
  ScreenRect saved, message;
  d_.screen.SaveRect(saved, kRow, 0, kRow, 79);
  d_.screen.SaveRect(message, 23, 0, 23, 79);
  d_.screen.PutText(attr::Text, kRow, kLabelColumn, "Lookup file: ");
  const std::string_view why = FileErrorMessage(error);
  ShowMessage(d_, error == FileError::NotFound || why.empty() ? kLookupFileNotFoundText : why);
  d_.Beep();
  // A 60-character name loses its first 10, so the end with the file's own name stays editable.
  std::string text = name.size() <= kMaxName ? name : name.substr(name.size() - kMaxName);
  const bool retry = EditText(d_, kMaxName, text, kRow, kNameColumn, kNameWidth);
  d_.screen.RestoreRect(saved);
  d_.screen.RestoreRect(message);
  // An emptied field counts as giving up; name is left as it was.
  if (!retry || text.empty()) return false;
  name = text;
  return true;
}

}  // namespace cv
