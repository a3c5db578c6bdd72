// The browse contexts that browsing a linked file saves in the base file, one a level:
//
//   (10)(11)(level)   the context of the file that was shown when the level was entered; the
//                     level is a two-byte component, low byte first, from 1
//
// A stored context (the store's length byte not counted), 14 bytes and the record key:
//   0        the database slot of the file that was shown
//   1        its screen mode (0 Browse, 2 Add, 3 Modify)
//   2        flags: 1 the found set was browsed (else all records), 2 the records were
//            shown sorted, 4 something had been typed into the record shown
//   3        the browsing layout's identifier
//   4-5      the cursor's layout row, low byte first
//   6-7      the cursor's layout column
//   8-9      the first layout row shown on screen (the vertical scroll)
//   10-11    the first layout column shown (the horizontal scroll)
//   12       the length of the record identifier that was shown, 0..10
//   13-      the record identifier (one key component)
//
// The contexts are working data of one session: a file opened again holds none.
// Readers take any bytes: a value that does not decode reads as no context.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "database/layout_model.h"
#include "database/record_index.h"
#include "store/store.h"

namespace cv {

struct BrowseContext {
  uint8_t db = 1;
  uint8_t screenMode = 0;
  bool foundSet = false;
  bool sorted = false;
  bool recordChanged = false;
  LayoutId layout = 0;
  uint16_t cursorRow = 1;
  uint16_t cursorCol = 1;
  uint16_t scrollRow = 0;
  uint16_t scrollCol = 0;
  RecordKey record;  // a one-component key; empty: none
  bool operator==(const BrowseContext&) const = default;
};

constexpr size_t kMaxContextRecordKey = 10;

// REQUIRES: a record key of at most 10 bytes.
std::string EncodeBrowseContext(const BrowseContext& context);
bool DecodeBrowseContext(std::string_view bytes, BrowseContext& out);

// The key of level `level` under (10)(11), relative to the database's top.
std::string BrowseContextKey(uint16_t level);

// REQUIRES: `db` is a database's top level (the base file, opened for writing).
void PutBrowseContext(Store& store, int db, uint16_t level, const BrowseContext& context);
// False when the level holds no context that decodes.
bool ReadBrowseContext(Store& store, int db, uint16_t level, BrowseContext& out);
void DeleteBrowseContext(Store& store, int db, uint16_t level);
// Every saved context out of the file (those a session before this one left behind).
void DeleteBrowseContexts(Store& store, int db);

}  // namespace cv
