// The link chooser: the names of a file's links as a list in the lower panel (rows 13 to 22),
// for the field picker's "Lookup" and for Zoom when the file has more than one link. A file
// with one link gives it without asking. Help topic 62 while the list is up.
//
// REQUIRES: the lower panel is open (the caller puts it back).
#pragma once
#include <string_view>

#include "database/link_definitions.h"
#include "store/store.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kChooseLinkPrompt =
    "To select a link to a lookup file, press \x11\xC4\xC4\xD9.  To cancel, press Esc.";

// The link of the file in `db` to follow: the only one, or the one chosen from the list of
// their names (Enter or F10; other keys the list does not take beep). Empty for Esc, and for
// a file without links (nothing is shown then).
LinkKey ChooseLink(Dialog& d, Store& store, int db);

}  // namespace cv
