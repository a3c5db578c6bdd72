// The screens that list settings as rows of the lower panel (Print, Export): the rows in a
// list window, Up and Down between them, Enter or F10 edits the row under the cursor (the
// rows are then shown again), F2 opens the screen's command menu, Esc leaves. The message
// line shows "To change a setting, position the cursor, then press ◄──┘." or the message
// an edit left; a command that did not complete leaves its own message until the next key.
// The title is the screen's while it runs and `leaveTitle` ("Output") again when it is left
// without a completed command. A screen that `closesAfterRun` (Import) closes after any run
// of a command, with the run's result, and keeps the message line as the run left it.
// The page marks of the screen below are cleared while the list is up and shown again after.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"
#include "ui/help_topics.h"
#include "ui/scroll_list.h"

namespace cv {

inline constexpr std::string_view kSettingsMessage =
    "To change a setting, position the cursor, then press \x11\xC4\xC4\xD9.";

struct SettingsList {
  std::string_view title;
  int helpTopic = help::None;
  ListWindow window;
  int menu = 0;  // the commands of F2
  // The text of each row, in order.
  std::function<std::vector<std::string>()> rows;
  // Edits row `row` (0-based) shown on screen row `screenRow`; may set `message`.
  std::function<void(int row, int screenRow, std::string_view& message)> edit;
  // Runs command `choice` of the menu (1-based): true when it ran to its end.
  std::function<bool(int choice)> run;
  std::string_view leaveTitle = "Output";  // empty: the title is left as it is
  bool closesAfterRun = false;
  bool showsMenuLine = false;  // the words of `menu` stand on row 24 while the list waits
};

// Runs the screen: true when a command ran to its end (the screen then closes).
bool RunSettingsList(Dialog& d, const SettingsList& s);

// A command the user cancelled (Esc in the run, a question refused) has nothing to tell:
// the screen's own message comes back and the run's question or prompt goes. False, for
// the command to return.
bool SettingsCancelled(Dialog& d);

}  // namespace cv
