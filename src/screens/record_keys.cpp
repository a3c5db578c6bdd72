/*
 * Hands the record screens one key per call, draining the queued text before it asks the keyboard.
 */
#include "screens/record_keys.h"

#include "screens/record_paint.h"
#include "ui/screen_frame.h"

namespace cv {

KeyCode ReadRecordKey(RecordContext& rc) {
  RecordScreenState& st = rc.state;
  st.pendingLengthBefore = st.pendingText.size();
  KeyCode k;
  if (!st.pendingText.empty()) {
    const uint8_t ch = static_cast<uint8_t>(st.pendingText.front());
    st.pendingText.erase(st.pendingText.begin());
    // With "ab" queued, the first call returns a and the second returns Right, so b itself is
    // dropped.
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

}  // namespace cv
