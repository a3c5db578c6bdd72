/*
 * Holds the fixed menu texts and hands out the items of one menu by its number. The texts are
 * constexpr arrays at namespace scope; MakeTable, evaluated at compile time, puts a span over each
 * at its menu number, and MenuTables checks the number and returns that span. The spans point into
 * the arrays, which live as long as the program, so callers may keep what they get. A new menu
 * needs its array, its number in the header and its line in MakeTable.
 */
#include "ui/menu_tables.h"

#include <array>

namespace cv {

namespace {

using Items = std::span<const std::string_view>;

constexpr std::string_view kShowFiles[] = {"Show files"};
constexpr std::string_view kDriveExt[] = {"Drive", "Extension"};
constexpr std::string_view kDriveExtPath[] = {"Drive", "Extension", "Path"};
constexpr std::string_view kShowDirs[] = {"Show directories"};
// Nine items, the length kMaxMenuItems gives for the longest menu; a tenth here needs that
// constant raised too.
constexpr std::string_view kMain[] = {"Find",   "Add",    "Modify",  "Remove", "Sort",
                                      "Output", "Layout", "Version", "Zoom"};
constexpr std::string_view kFind[] = {"Show index", "Find all", "Clear", "Also find",
                                      "Invalid records"};
constexpr std::string_view kAdd[] = {"Show index", "Import from file", "Ditto",
                                     "Validation", "Preset",           "Zoom"};
// The items of kAdd in the same order with Override put last, so the first six positions mean the
// same in both menus. kModifyInvalid and kPresetInvalid extend kModify and kPreset in the same
// way.
constexpr std::string_view kAddInvalid[] = {
    "Show index", "Import from file", "Ditto", "Validation", "Preset", "Zoom", "Override"};
constexpr std::string_view kImport[] = {"Start importing"};
constexpr std::string_view kModify[] = {"Show index", "Ditto", "Validation", "Undo", "Zoom"};
constexpr std::string_view kModifyInvalid[] = {"Show index", "Ditto", "Validation",
                                               "Undo",       "Zoom",  "Override"};
constexpr std::string_view kRemoveAll[] = {"One record", "ALL records"};
constexpr std::string_view kRemoveFound[] = {"One record", "All found records"};
constexpr std::string_view kSort[] = {"Start sorting", "New order", "Modify order", "Unsort"};
// The arrows are CP437 24 and 25.
constexpr std::string_view kDirection[] = {"Ascending (\x18)", "Descending (\x19)"};
constexpr std::string_view kOutput[] = {"Print records", "Export records"};
constexpr std::string_view kPrint[] = {"Print", "Resume printing", "Align paper",
                                       "Number columns"};
constexpr std::string_view kPitch[] = {"Normal", "Compressed"};
constexpr std::string_view kPitchWide[] = {"Normal", "Compressed", "Wide", "Wide compressed"};
constexpr std::string_view kSpacing[] = {"Normal (6 lpi)", "Dense (8 lpi)"};
constexpr std::string_view kYesNo[] = {"Yes", "No"};
constexpr std::string_view kExport[] = {"Export", "Resume exporting"};
constexpr std::string_view kFormats[] = {"Corvanta", "ASCII",        "dBASE II", "DIF",
                                         "Merge",    "dBASE III/IV", "Tessarine"};
constexpr std::string_view kLookup[] = {"Lookup"};
constexpr std::string_view kPlayback[] = {"Stop playback"};
constexpr std::string_view kPaused[] = {"Stop playback", "Play other"};
constexpr std::string_view kPreset[] = {"Show index", "Clear", "Ditto", "Validation", "Undo"};
constexpr std::string_view kPresetInvalid[] = {"Show index", "Clear", "Ditto",
                                               "Validation", "Undo",  "Override"};
constexpr std::string_view kSortOrderEdit[] = {"Add", "Move", "Remove", "Change direction"};
constexpr std::string_view kClearPages[] = {"One page", "ALL pages"};
constexpr std::string_view kLookupLinked[] = {"Lookup", "Return to base file"};

constexpr std::array<Items, kMenuCount> MakeTable() {
  // The braces make every span empty first. Numbers without a line below, such as 24 or 44 to 46,
  // stay that way and count as menus without items.
  std::array<Items, kMenuCount> t{};
  t[menu::ShowFiles] = kShowFiles;
  t[menu::FileListDrive] = kDriveExt;
  t[menu::FileListPath] = kDriveExtPath;
  t[menu::Directories] = kShowDirs;
  t[menu::Main] = kMain;
  t[menu::Find] = kFind;
  t[menu::Add] = kAdd;
  t[menu::AddInvalid] = kAddInvalid;
  t[menu::Import] = kImport;
  t[menu::Modify] = kModify;
  t[menu::ModifyInvalid] = kModifyInvalid;
  t[menu::RemoveAll] = kRemoveAll;
  t[menu::RemoveFound] = kRemoveFound;
  t[menu::Sort] = kSort;
  t[menu::SortDirection] = kDirection;
  t[menu::Output] = kOutput;
  t[menu::Print] = kPrint;
  t[menu::Pitch] = kPitch;
  t[menu::PitchWide] = kPitchWide;
  t[menu::LineSpacing] = kSpacing;
  t[menu::YesNo] = kYesNo;
  t[menu::Export] = kExport;
  t[menu::FileFormat] = kFormats;
  t[menu::Lookup] = kLookup;
  t[menu::Playback] = kPlayback;
  t[menu::Paused] = kPaused;
  t[menu::Preset] = kPreset;
  t[menu::PresetInvalid] = kPresetInvalid;
  t[menu::SortOrderEdit] = kSortOrderEdit;
  t[menu::ClearPages] = kClearPages;
  t[menu::LookupLinked] = kLookupLinked;
  return t;
}

// constexpr makes MakeTable run in the compiler, so a menu number of 59 or more used as an index
// there fails to build instead of writing past the array.
constexpr std::array<Items, kMenuCount> kTable = MakeTable();

}  // namespace

std::span<const std::string_view> MenuTables(int n) {
  // Checked before indexing, since operator[] is not required to check: -1 and 59 return an empty
  // span here, while 24 passes and gets its empty span from the table.
  if (n < 0 || n >= kMenuCount) return {};
  return kTable[n];
}

}  // namespace cv
