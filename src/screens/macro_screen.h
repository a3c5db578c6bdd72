// The macro screens of F9: the list of macros (play one), and while a macro plays, is paused
// or failed, the list of its steps with the playback, paused or error menu ("Stop playback",
// "Play other"). They draw in rows 2 to 22, columns 12 to 67, and row 24, and put back what
// was there, the cursor and the help topic.
#pragma once
#include "platform/keycode.h"
#include "screens/macro_playback.h"
#include "store/store.h"
#include "ui/dialog.h"

namespace cv {

// F9 or F1 (the error menu). `playing`: a macro was playing when the key came (the player
// holds MacroPlaying clear while the screens run). True when the screens started or stopped
// playback.
bool RunMacroScreen(Dialog& d, Store& store, MacroPlayback& player, KeyCode key, bool playing);

}  // namespace cv
