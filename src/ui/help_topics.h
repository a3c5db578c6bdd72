// The help topics: the number a screen, prompt or message names before it waits for a key,
// and the topic of CVRUN.HLP that F1 then shows (0: no help). Every topic the program sets is
// named here and nowhere else, and help/ holds one text for each: a test keeps the names used
// in the code and the texts in step.
#pragma once

namespace cv::help {

constexpr int None = 0;
constexpr int FileName = 1;   // the start screen's file-name field
constexpr int NoFields = 2;   // a file without fields
constexpr int NoRecords = 3;  // an empty browse set
constexpr int BrowseAll = 4;
constexpr int BrowseFound = 5;
constexpr int Find = 6;
constexpr int AlsoFind = 7;  // Find with more than one request page
constexpr int Add = 8;
constexpr int Modify = 9;
constexpr int Remove = 10;
constexpr int Sort = 11;        // the Sort screen and its field picker
constexpr int Output = 12;      // the Output screen, set again when an export ends
constexpr int ShowIndex = 22;   // the index list of Show index
constexpr int Validation = 23;  // the validation panel of the Validation command
constexpr int InvalidValue = 24;
constexpr int Import = 25;  // the Import screen and its runs
constexpr int Export = 29;
constexpr int DiskFull = 41;
constexpr int CompressFailed = 42;
constexpr int FileDamaged = 43;
constexpr int MacroList = 50;     // the macro list of F9
constexpr int PlaybackMenu = 52;  // F9 while a macro plays
constexpr int PausedMenu = 53;    // F9 while a macro is paused
constexpr int PlayOther = 55;     // the macro list of "Play other"
constexpr int ErrorMenu = 57;     // a macro step that does not fit the screen
constexpr int Preset = 58;
constexpr int LinkChooser = 62;  // the list of links of Zoom and the field picker

}  // namespace cv::help
