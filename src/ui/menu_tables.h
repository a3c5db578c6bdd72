// The fixed menus of the program, by number (0 to 58): each one the item texts in order,
// in CP437, at most 21 characters each. Numbers that no screen shows have no items.
// The table is constant; the texts are what the user sees, byte for byte.
#pragma once
#include <span>
#include <string_view>

namespace cv {

constexpr int kMenuCount = 59;         // menu numbers 0 .. 58
constexpr int kMenuItemCapacity = 21;  // characters of one item text
constexpr int kMaxMenuItems = 9;       // items of the longest menu (the main menu)

// Menu numbers the screens use.
namespace menu {
constexpr int ShowFiles = 1;
constexpr int FileListDrive = 2;
constexpr int FileListPath = 3;
constexpr int Directories = 4;
constexpr int Main = 5;
constexpr int Find = 6;
constexpr int Add = 7;
constexpr int AddInvalid = 8;
constexpr int Import = 9;
constexpr int Modify = 10;
constexpr int ModifyInvalid = 11;
constexpr int RemoveAll = 12;
constexpr int RemoveFound = 13;
constexpr int Sort = 14;
constexpr int SortDirection = 15;
constexpr int Output = 16;
constexpr int Print = 17;
constexpr int Pitch = 18;
constexpr int PitchWide = 19;
constexpr int LineSpacing = 20;
constexpr int YesNo = 21;
constexpr int Export = 22;
constexpr int FileFormat = 23;
constexpr int Lookup = 25;
constexpr int Playback = 42;
constexpr int Paused = 43;
constexpr int Preset = 47;
constexpr int PresetInvalid = 48;
constexpr int SortOrderEdit = 55;
constexpr int ClearPages = 56;
constexpr int LookupLinked = 58;
}  // namespace menu

// The items of menu `n` in order; empty for a number outside 0..58 or one not used.
std::span<const std::string_view> MenuTables(int n);

}  // namespace cv
