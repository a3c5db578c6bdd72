// The destinations of a printed list for the whole program (ScrollList's Ctrl-PrtSc): a
// file through the block layer, never a database the store has open; "LPT1:", "LPT2:" and
// "PRN:" through the printer command, as the Print screen's runs; "CON:" on the screen, a
// page of rows 2 to 22 at a time with a pause, the rows put back at the end (Esc at a pause
// shows no more of the list).
#pragma once
#include <string>
#include <vector>

#include "store/block_file.h"
#include "store/store.h"
#include "ui/dialog.h"
#include "ui/list_destination.h"

namespace cv {

// REQUIRES: `d`, `io` and `store` outlive what is returned.
ListPrinting ProgramListPrinting(Dialog& d, BlockIo& io, Store& store,
                                 std::vector<std::string> printerCommand);

}  // namespace cv
