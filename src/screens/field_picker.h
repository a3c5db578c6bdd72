// The field picker: the fields of the open file as a list in the lower panel (rows 12 to
// 22), for a screen that asks the user to choose one (the Sort screen's Add). F2 offers
// "Lookup", the way into the fields of a linked file (the link chosen from a list when there
// are several), and inside one "Return to base file"; a file without links says so. The panel
// is put back on leaving.
#pragma once
#include <string>
#include <string_view>

#include "database/field_definitions.h"
#include "database/links.h"
#include "store/store.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kNoLinksText = "To use lookup fields, first Link files.";

// Shows `prompt` on row 24 and runs the list over the fields tree that `fieldsSlot` stands
// on. True and the chosen field's definition for Enter or F10 on a field; false for Esc.
// With `links`, "Lookup" walks into linked files: a field picked there comes with the link path
// to it in `linkPath` (empty for a field of this file).
bool PickField(Dialog& d, Store& store, int db, int fieldsSlot, std::string_view prompt,
               FieldDefinition& picked, Links* links = nullptr,
               std::string* linkPath = nullptr);

}  // namespace cv
