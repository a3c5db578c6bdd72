// Painting the record screens: the status line (title, record count, "sorted"), the
// screen's menu line, the page marks, and the current record's values in the browsing
// layout's items (slot 12). Values are read from the store at each painting; nothing of the
// record is kept. Only the screen rows asked for are painted, and the items are found by
// key from the first painted row.
//
// REQUIRES (painting): slots 12 (items of the browsing layout), 13 (a second cursor on
// them), 19 (the fields) and state.recordSource are open.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/layout_model.h"
#include "screens/record_context.h"

namespace cv {

// Title, help topic, count and "sorted" on row 0.
void ShowStatusLine(RecordContext& rc);
// The menu of the current screen on row 24, without choosing (nothing for Remove), and the
// help topic for the invalid-value flag.
void ShowScreenMenu(RecordContext& rc);
// The count text for row 0 and its column: "1 Record" at 57, "    12 Records" ending at 63
// (found: "1 Record found" at 51, "N Records found" ending at 63).
std::string RecordCountText(uint32_t count, bool found, int& column);
// The page marks for the neighbouring records of the browse set (none on Add and Preset);
// the Find screen's title.
void ShowRecordMarks(RecordContext& rc);
// The empty frame and the status line.
void RedrawRecordScreen(RecordContext& rc);

// Paints the current record on screen rows first..last (within 2..22).
void PaintRecord(RecordContext& rc, int firstRow, int lastRow);
// Paints one item (its first-line entry key and decoded entry) over the whole work area of
// the current scroll, without the inversion of invalid values.
void PaintItem(RecordContext& rc, const LayoutItem& entry);
// Paints again every item of the browsing layout that shows `field` of the current record.
void PaintFieldItems(RecordContext& rc, const FieldKey& field);
// "There is 1 invalid field in this record." / "There are N invalid fields in this
// record." on the Add and Modify screens; nothing when there is none.
void ShowInvalidCount(RecordContext& rc);
// The number of invalid values of a record: the entries of (20)(record).
int InvalidValueCount(RecordContext& rc, const RecordKey& record);

// The attribute an invalid value is shown in: the nibbles swapped on a colour display,
// (attribute and 8) plus 0x70 on a monochrome one.
uint8_t InvertedAttribute(uint8_t attribute, bool colourDisplay);

inline constexpr std::string_view kSummaryPromptText =
    "(Please wait)    To cancel summarization, press Esc.";
// A summary walk reads the keyboard after every this many records.
inline constexpr uint32_t kSummaryPollRecords = 1024;

// The value of a summary item of the browsing layout for the shown record and browse set,
// from the calculation unit; its walk shows kSummaryPromptText and stops on Esc. `computed`:
// the value was computed now, not taken from the cache. False: the item shows nothing.
bool ItemSummaryValue(RecordContext& rc, const LayoutItem& item, std::string& value,
                      bool& computed);

// True when the current record's group exists in state.recordSource.
bool CurrentRecordExists(RecordContext& rc);

}  // namespace cv
