/*
 * Runs a list of settings described by callbacks: the caller supplies the rows, the edit and the
 * commands, and the loop here handles keys, messages and the panel. Each pass shows a message,
 * waits in ScrollList and acts on the key that ended it. The lower panel and the page marks are
 * saved on entry and put back on each way out.
 */
#include "screens/settings_list.h"

#include <algorithm>

#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

bool RunSettingsList(Dialog& d, const SettingsList& s) {
  d.helpTopic = s.helpTopic;
  ShowTitle(d, s.title);
  // The marks of the screen below (the Output screen's layouts) do not stand for the rows.
  const PageMarks below = SavePageMarks(d);
  ShowPageMarks(d, false, false);
  ScreenRect under;
  OpenLowerPanel(d, under);
  ListContext list(d);
  ListWindow window = s.window;
  ListEntries entries;
  std::vector<std::string> texts = s.rows();
  // The source is made once over texts, so an edit refills that same vector.
  const ListSource source = TextListSource(texts);
  ListMode mode = ListMode::FirstPage;
  bool done = false;
  bool keepMessage = false;
  std::string_view message;
  for (;;) {
    d.helpTopic = s.helpTopic;
    if (!keepMessage) ShowMessage(d, message.empty() ? kSettingsMessage : message);
    keepMessage = false;
    message = {};
    if (s.showsMenuLine) ShowMenuLine(d.screen, s.menu);
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    const size_t at = static_cast<size_t>(window.cursorRow - window.top);
    // With no entry under the cursor, or one without a text index, row 0 is used.
    const int row = at < entries.size() ? std::max(TextIndex(entries[at]), 0) : 0;
    if (k == key::Esc) break;
    if (k == key::Enter || k == key::F10) {
      s.edit(row, window.cursorRow, message);
      texts = s.rows();
      mode = ListMode::Refresh;
    } else if (k == key::F2) {
      const int choice = MenuChoose(d, s.menu);
      ShowPrompt(d, "");
      if (choice == 0) continue;
      done = s.run(choice);
      if (done) break;
      // This way out skips the title and message changes at the end, so what the run last showed
      // stays up.
      if (s.closesAfterRun) {
        CloseLowerPanel(d, under);
        RestorePageMarks(d, below);
        return false;
      }
      // The next pass leaves the command's own message alone; the pass after it shows the usual
      // one again.
      keepMessage = true;
      mode = ListMode::Refresh;
    } else {
      d.Beep();
    }
  }
  CloseLowerPanel(d, under);
  RestorePageMarks(d, below);
  if (done && s.closesAfterRun) return true;  // the run's last message stays
  if (!done && !s.leaveTitle.empty()) ShowTitle(d, s.leaveTitle);
  ShowMessage(d, "");
  return done;
}

bool SettingsCancelled(Dialog& d) {
  ShowMessage(d, kSettingsMessage);
  ShowPrompt(d, "");
  return false;
}

}  // namespace cv
