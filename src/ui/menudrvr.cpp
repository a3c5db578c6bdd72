/*
 * Reads keys for the screens: GetKey loops over GetRawKey until a key other than F1 or Ins
 * arrives.
 */
#include "ui/menudrvr.h"

namespace cv {

KeyCode KeyReader::GetRawKey() {
  if (!helpActive) screen_.SetCursorShape(insertToggle ? CursorBlock : CursorNormal);
  KeyCode k = console_.ReadKey(screen_);
  screen_.SetCursorShape(CursorHidden);
  return k;
}

KeyCode KeyReader::GetKey() {
  for (;;) {
    KeyCode k = GetRawKey();
    lastKey = k;
    if (k == key::F1) {
      // F1 pressed inside help is dropped, so showHelp may call GetKey without opening itself
      // again.
      if (!helpActive && showHelp) {
        helpActive = true;
        try {
          showHelp();
        } catch (...) {
          helpActive = false;
          throw;
        }
        helpActive = false;
      }
      continue;
    }
    if (k == key::Ins) {
      insertToggle = !insertToggle;
      continue;
    }
    return k;
  }
}

}  // namespace cv
