// The fixed keys of a database file: the top-level keys, the keys under the settings (2),
// the dependent sets (15) and the work area (18), and the fixed slot numbers the screens
// use. Constants only, so that every unit of the database layer can name them.
#pragma once
#include <cstdint>

namespace cv {

// Top-level keys (one-byte components).
namespace cat {
constexpr uint8_t RecordCounter = 0;
constexpr uint8_t Indexes = 1;
constexpr uint8_t Settings = 2;
constexpr uint8_t Fields = 3;
constexpr uint8_t Layouts = 4;
constexpr uint8_t Records = 5;
constexpr uint8_t FindRequests = 6;
constexpr uint8_t FoundSet = 7;
constexpr uint8_t SortedIndex = 8;
constexpr uint8_t Summaries = 9;
constexpr uint8_t Links = 10;
constexpr uint8_t SortOrder = 14;
constexpr uint8_t Dependents = 15;
constexpr uint8_t Macros = 16;
constexpr uint8_t Presets = 17;
constexpr uint8_t WorkArea = 18;
constexpr uint8_t InvalidRecords = 20;
constexpr uint8_t Scratch1 = 253;
constexpr uint8_t Scratch2 = 254;
// Inside a numbered group: the counter (0) and the members (5).
constexpr uint8_t Counter = 0;
constexpr uint8_t Members = 5;
// Inside (1), (4) and (17): a work group of one command (254).
constexpr uint8_t GroupScratch = 254;
}  // namespace cat

// Keys under (15): the dependent sets.
namespace dependents {
constexpr uint8_t ItemTriggers = 5;
constexpr uint8_t Formulas = 6;
constexpr uint8_t Summaries = 9;
}  // namespace dependents

// Keys under (18), the work area of the record and layout screens.
namespace work {
constexpr uint8_t LayoutGroup = 4;
// The field clipboard (18)(5); a one-line text is its entry (5).
constexpr uint8_t Clipboard = 5;
constexpr uint8_t ClipboardText = 5;
}  // namespace work

// Keys under (2).
namespace settings {
constexpr uint8_t BrowseLayout = 1;
constexpr uint8_t OutputLayout = 2;
constexpr uint8_t OwedRecord = 3;
constexpr uint8_t RecordCount = 4;
constexpr uint8_t Version = 5;
constexpr uint8_t Converted = 6;
constexpr uint8_t ChangeSet = 7;
constexpr uint8_t UndoSet = 8;
constexpr uint8_t MadeBy = 9;
constexpr uint8_t Versions = 10;
}  // namespace settings

// Fixed slot numbers.
namespace slots {
constexpr int Database = 1;
// The three walkers over the sorted index: index, node and key group of walker w are
// Walker[w][0..2].
constexpr int Walker[3][3] = {{2, 3, 4}, {5, 6, 7}, {8, 9, 10}};
// The items of the output layout (printing and export).
constexpr int OutputItems = 11;
// The items of the current layout, a second cursor on them, and its partitions.
constexpr int CurrentItems = 12;
constexpr int CurrentItemsCursor = 13;
constexpr int CurrentPartitions = 14;
constexpr int PrintPartitions = 15;
// The records (5), a second cursor on them (BrowseSet of all records), the found set (7)
// (BrowseSet of the found records) and the fields (3)(5).
constexpr int Records = 16;
constexpr int RecordsCursor = 17;
constexpr int FoundSet = 18;
constexpr int Fields = 19;
// The entry of a parent node that a walker last came down from, kept so that the climb back
// needs no search (any walker's: each checks that it is its own before it takes it).
constexpr int WalkParent = 20;
}  // namespace slots

}  // namespace cv
