/*
 * Finds the data field under the cursor and resets the invalid-value flag, repainting the menu
 * line only if it was set.
 */
#include "screens/record_command_helpers.h"

#include "screens/field_editor.h"
#include "screens/record_paint.h"

namespace cv {

bool DataFieldAtCursor(RecordContext& rc, LayoutItem& item) {
  return ItemAtCursor(rc, item) && item.isField() && !item.isLookup() && IsDataType(item.type);
}

void ClearInvalidValue(RecordContext& rc) {
  if (!rc.state.invalidValue) return;
  rc.state.invalidValue = false;
  ShowScreenMenu(rc);
}

}  // namespace cv
