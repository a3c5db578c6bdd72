// What the record commands of the Find, Add, Modify and Preset menus share: the data field
// under the cursor, and the ending every command but Override has.
#pragma once
#include "database/layout_model.h"
#include "screens/record_context.h"

namespace cv {

// The field item under the cursor when it is a data field of this file (not a lookup).
bool DataFieldAtCursor(RecordContext& rc, LayoutItem& item);

// A set invalid-value flag is cleared and the menu line shown without "Override".
void ClearInvalidValue(RecordContext& rc);

}  // namespace cv
