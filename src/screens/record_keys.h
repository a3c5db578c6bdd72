// Reading the keys of the record screens: the pending text that Show index feeds comes
// before the keyboard, and each key read takes the message away.
#pragma once
#include "platform/keycode.h"
#include "screens/record_context.h"

namespace cv {

// The next key for the record screens, also left in state.lastKey: from the pending text
// first (its last character comes as Right), else from GetKey after redrawing the menu line
// when the flag asks for it; then the message is taken away, and a set invalid-value flag
// is cleared (with the menu line redrawn without "Override") unless the key is F2.
KeyCode ReadRecordKey(RecordContext& rc);

}  // namespace cv
