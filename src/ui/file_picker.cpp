/*
 * Lets the user pick a file from a boxed list, changing the extension or directory on the way, and
 * hands back a name usable from the directory where it started. PickFile saves the screen cells,
 * runs a Picker, and then puts back the directory and the cells. Inside, Run alternates between
 * the scrolling list and the F2 menu, and rebuilds the list after each menu visit. The file
 * system's current directory is the shared state: the menus change it, the listing and the
 * returned name are derived from it, and GoBack resets it.
 */
#include "ui/file_picker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/cp437.h"
#include "ui/file_names.h"
#include "ui/line_editor.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"
#include "ui/text_trim.h"

namespace cv {

namespace {

// The boxes: the path box on rows 2 to 4, the list box below it.
constexpr int kBoxLeft = 5;
constexpr int kPathTop = 2;
constexpr int kPathBottom = 4;
// The path follows "Path: ", whose six characters start at column 8, three past the box's left
// edge.
constexpr int kPathColumn = 14;
constexpr int kListTop = 5;
constexpr int kListRight = 34;
constexpr int kBoxBottom = 22;
// Both labels end just before this column: "Drive:  " is 8 characters from column 16, "Extension:
// ." is 12 from column 12.
constexpr int kValueColumn = 24;
constexpr int kDriveRow = kListTop + 2;
constexpr int kExtensionRow = kListTop + 3;
constexpr int kRuleRow = kListTop + 5;
constexpr int kExtensionLength = 3;
constexpr std::string_view kRoot = "/";

bool IsHidden(std::string_view name) { return !name.empty() && name[0] == '.'; }

// "?" matches one character, "*" any rest; letters without regard to case.
bool PatternMatches(std::string_view text, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Whatever follows the "*" is not looked at. "d*" accepts "d" and "db", while "d?" accepts
    // "db" but neither "d" nor "dbx".
    if (pattern[i] == '*') return true;
    if (i >= text.size()) return false;
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(pattern[i]);
    if (pattern[i] != '?' && std::toupper(a) != std::toupper(b)) return false;
  }
  return text.size() == pattern.size();
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // The root already ends in "/", so adding another would give "//name".
  return dir == kRoot ? "/" + name : dir + "/" + name;
}

// A name as the screen shows it: converted from UTF-8 when it can be, else its bytes.
std::string ShownName(const std::string& name) {
  std::optional<std::string> shown = Utf8ToCp437(name);
  return shown ? *shown : name;
}

class Picker {
 public:
  // The current directory is recorded as the starting one here, so the object must be built before
  // anything changes directory.
  Picker(Dialog& d, FileSystem& fs, std::string_view defaultExt, int capacity)
      : d_(d), fs_(fs), capacity_(capacity), start_(fs.CurrentDir()) {
    extension_ = std::string(defaultExt.substr(defaultExt.starts_with(".") ? 1 : 0));
    TrimBlanks(kExtensionLength, extension_);
    // The names get the inside of the list box below the rule: rows 11 to 21, columns 7 to 33.
    window_.top = kRuleRow + 1;
    window_.bottom = kBoxBottom - 1;
    window_.left = kBoxLeft + 2;
    window_.right = kListRight - 1;
  }

  bool Run(std::string& name) {
    if (MenuChoose(d_, menu::ShowFiles) != 1) return false;
    ShowFiles();
    ListMode mode = ListMode::FirstPage;
    for (;;) {
      ShowPrompt(d_, names_.empty() ? kNoFilesPrompt : kSelectFilePrompt);
      const KeyCode k = ScrollList(list_, mode, window_, entries_, TextListSource(shown_));
      // Later rounds keep the list's position, so a beep does not send the user back to the first
      // page.
      mode = ListMode::Keep;
      if (k == key::Esc) return false;
      if (k == key::Enter || k == key::F10) {
        // With no names listed, Enter is ignored without a beep, and the prompt saying that no
        // files were found is shown again.
        if (names_.empty()) continue;
        // This fails when no entry is under the cursor or the name is too long for the field; the
        // list then stays open for another choice.
        if (Picked(name)) return true;
        d_.Beep();
      } else if (k == key::F2) {
        // After a change, and after the menu's fields covered them, the boxes are drawn
        // again and the list rebuilt.
        ChangeByMenu();
        ShowFiles();
        mode = ListMode::FirstPage;
      } else {
        d_.Beep();
      }
    }
  }

  // The directory the picker started in is current again.
  void GoBack() {
    if (fs_.CurrentDir() != start_) fs_.ChangeDir(start_);
  }

 private:
  void DrawPathBox(int right) {
    DrawDoubleBox(d_.screen, kPathTop, kBoxLeft, kPathBottom, right);
    d_.screen.PutText(attr::Text, kPathTop + 1, kBoxLeft + 3, "Path: ");
  }
  // The path box as wide as the directory needs (at least to column 34, at most 79); a
  // directory too long for it shows its end.
  void ShowPathBox() {
    std::string dir = ShownName(fs_.CurrentDir());
    // The text starts at column 14, so adding 16 leaves two blank columns before the right border.
    // At the full width of 79 there is room for 65 characters: a directory of 70 is shown as "..."
    // and its last 62.
    const int right =
        std::clamp(static_cast<int>(dir.size()) + 16, kListRight, Screen::kCols - 1);
    const size_t room = static_cast<size_t>(right - kPathColumn);
    if (dir.size() > room) dir = "..." + dir.substr(dir.size() - (room - 3));
    DrawPathBox(right);
    d_.screen.PutText(attr::Text, kPathTop + 1, kPathColumn, dir);
  }
  void ShowListBox() {
    Screen& s = d_.screen;
    DrawDoubleBox(s, kListTop, kBoxLeft, kBoxBottom, kListRight);
    s.PutText(attr::Text, kDriveRow, 16, "Drive:  ");
    s.PutText(attr::Text, kDriveRow, kValueColumn, kRoot);
    s.PutText(attr::Text, kExtensionRow, 12, "Extension: .");
    std::string ext = extension_;
    // Padding to three characters overwrites what a longer extension left in the field.
    ext.resize(kExtensionLength, ' ');
    s.PutText(attr::Text, kExtensionRow, kValueColumn, ext);
    s.PutText(attr::Text, kRuleRow, 8, std::string(24, '\xC4'));
  }
  // Both boxes, then the names of the current directory with the extension.
  void ShowFiles() {
    ShowPathBox();
    ShowListBox();
    ShowPrompt(d_, kPleaseWait);
    // names_ and shown_ must be rebuilt together and in the same order, because an index found in
    // the shown list is used to look up the real name.
    names_ = ListedFiles(fs_, fs_.CurrentDir(), extension_);
    shown_.clear();
    for (const std::string& n : names_) shown_.push_back(ShownName(n));
  }

  // F2 on the list: menu 3 and the item chosen.
  void ChangeByMenu() {
    // The results of the three changes are not needed, since Run redraws the boxes and lists the
    // files again in every case.
    switch (MenuChoose(d_, menu::FileListPath)) {
      case 1:
        ChangeDrive();
        break;
      case 2:
        ChangeExtension();
        break;
      case 3:
        ChangePath();
        break;
      default:
        break;
    }
  }

  bool ChangeDrive() {
    ShowPrompt(d_, kDrivePrompt);
    std::string text(kRoot);
    EditCursor cursor = 0;
    for (;;) {
      // The loop ends only when the root is entered or the edit is abandoned. The field starts
      // with "/", so Enter alone goes to the root.
      if (!EditLine(d_, 2, text, false, kDriveRow, kValueColumn, 2, attr::Text, false, cursor))
        return false;
      std::string drive = text;
      TrimBlanks(-1, drive);
      if (drive == kRoot) return fs_.ChangeDir(std::string(kRoot)) == IoStatus::Ok;
      ShowPrompt(d_, kBadDrivePrompt);
    }
  }

  bool ChangeExtension() {
    ShowPrompt(d_, kExtensionPrompt);
    // A copy is edited, so leaving the field keeps the old extension. A blank field is accepted
    // and then lists files without an extension.
    std::string text = extension_;
    EditCursor cursor = 0;
    if (!EditLine(d_, kExtensionLength, text, false, kExtensionRow, kValueColumn,
                  kExtensionLength, attr::Text, false, cursor))
      return false;
    TrimBlanks(-1, text);
    extension_ = text;
    return true;
  }

  // The path field over the whole width of the path box; F2 there offers the directories.
  bool ChangePath() {
    DrawPathBox(Screen::kCols - 1);
    ShowPrompt(d_, kPathPrompt);
    const std::string dir = fs_.CurrentDir();
    // A directory too long for the field is not cut, because the cut text would name a different
    // directory; the field starts empty instead.
    std::string text = dir.size() <= static_cast<size_t>(kMaxPathLength) ? dir : std::string();
    EditCursor cursor = 0;
    for (;;) {
      EditLine(d_, kMaxPathLength, text, false, kPathTop + 1, kPathColumn,
               Screen::kCols - 1 - kPathColumn, attr::Text, true, cursor);
      const KeyCode k = d_.lastEditKey;
      if (k == key::Esc) return false;
      if (k == key::F2) {
        if (MenuChoose(d_, menu::Directories) == 1 && ChooseDirectory()) return true;
        // The menu or the directory list has drawn over the box, so it is drawn again before
        // editing resumes with the text typed so far.
        ShowListBox();
        ShowPrompt(d_, kPathPrompt);
        continue;
      }
      std::string typed = text;
      TrimBlanks(-1, typed);
      // An empty field counts as a path not found and never reaches ChangeDir.
      if (!typed.empty() && fs_.ChangeDir(typed) == IoStatus::Ok) return true;
      ShowPrompt(d_, kPathNotFoundPrompt);
    }
  }

  // The subdirectories in the list box; Enter makes the chosen one current.
  bool ChooseDirectory() {
    ShowListBox();
    const std::vector<std::string> dirs = ListedDirectories(fs_, fs_.CurrentDir());
    std::vector<std::string> shown;
    for (const std::string& n : dirs) shown.push_back(ShownName(n));
    // A copy has the same bounds but its own cursor, so moving through directories leaves the file
    // list's window alone.
    ListWindow window = window_;
    ListEntries entries;
    ListMode mode = ListMode::FirstPage;
    for (;;) {
      ShowPrompt(d_, kSelectDirectoryPrompt);
      const KeyCode k = ScrollList(list_, mode, window, entries, TextListSource(shown));
      mode = ListMode::Keep;
      if (k == key::Esc) return false;
      const int at = EntryUnderCursor(window, entries, dirs.size());
      if ((k == key::Enter || k == key::F10) && at >= 0) {
        const std::string& chosen = dirs[static_cast<size_t>(at)];
        // The two special entries are compared by their text and become ".." and "/"; other names
        // are joined to the current directory.
        const std::string target = chosen == kParentEntry ? std::string("..")
                                   : chosen == kRootEntry ? std::string(kRoot)
                                                          : JoinPath(fs_.CurrentDir(), chosen);
        if (fs_.ChangeDir(target) == IoStatus::Ok) return true;
      }
      d_.Beep();
    }
  }

  static int EntryUnderCursor(const ListWindow& window, const ListEntries& entries,
                              size_t count) {
    // Turns the cursor's screen row into an index into the source list: with the top at row 11, a
    // cursor on row 13 means entries[2], whose TextIndex is the result. It gives -1 when the row
    // or the index is out of range, as with an empty list.
    const int row = window.cursorRow - window.top;
    if (row < 0 || static_cast<size_t>(row) >= entries.size()) return -1;
    const int at = TextIndex(entries[static_cast<size_t>(row)]);
    return at >= 0 && static_cast<size_t>(at) < count ? at : -1;
  }

  // The name of the file under the cursor as the field takes it: plain in the starting
  // directory, else the shorter of its relative and absolute paths. False when it does not
  // fit in the field.
  bool Picked(std::string& name) const {
    const int at = EntryUnderCursor(window_, entries_, names_.size());
    if (at < 0) return false;
    const std::string& file = names_[static_cast<size_t>(at)];
    const std::string dir = fs_.CurrentDir();
    std::string picked = file;
    // From "/work", a file "/work/data/x.db" is returned as "data/x.db". From "/a/b/c", "/d/x.db"
    // stays absolute because "../../../d/x.db" is longer. A relative result is only right once
    // GoBack has made start_ current again.
    if (dir != start_) {
      picked = JoinPath(dir, file);
      const std::string relative =
          std::filesystem::path(picked).lexically_relative(start_).generic_string();
      if (!relative.empty() && relative.size() < picked.size()) picked = relative;
    }
    // The limit applies to the name's bytes in the file system, not to its shown form. name is
    // left alone when it does not fit.
    if (static_cast<int>(picked.size()) > capacity_) return false;
    name = picked;
    return true;
  }

  Dialog& d_;
  FileSystem& fs_;
  int capacity_;
  std::string start_;
  std::string extension_;
  std::vector<std::string> names_;  // as the file system has them
  std::vector<std::string> shown_;  // as the screen shows them
  // Initialized from d_, which must therefore stay declared before it.
  ListContext list_{d_};
  ListWindow window_;
  ListEntries entries_;
};

}  // namespace

bool ExtensionMatches(std::string_view fileName, std::string_view pattern) {
  std::string p(pattern);
  TrimBlanks(-1, p);
  const size_t dot = fileName.rfind('.');
  // A dot in first place starts no extension, so ".profile" has none; "a.tar.gz" has "gz", and
  // "people." has an empty one.
  const std::string_view ext =
      dot == std::string_view::npos || dot == 0 ? std::string_view() : fileName.substr(dot + 1);
  return PatternMatches(ext, p);
}

std::vector<std::string> ListedFiles(FileSystem& fs, const std::string& dir,
                                     std::string_view extension) {
  std::vector<DirEntry> entries;
  std::vector<std::string> names;
  if (fs.List(dir, entries) != IoStatus::Ok) return names;
  for (const DirEntry& e : entries)
    if (e.kind == EntryKind::File && !IsHidden(e.name) && ExtensionMatches(e.name, extension))
      names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListedDirectories(FileSystem& fs, const std::string& dir) {
  std::vector<DirEntry> entries;
  std::vector<std::string> names;
  if (fs.List(dir, entries) == IoStatus::Ok)
    for (const DirEntry& e : entries)
      if (e.kind == EntryKind::Directory && !IsHidden(e.name)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  // Inserted after sorting so that they stay on top, the parent last so that it comes first. They
  // are added even when the directory cannot be listed, which leaves the user a way out.
  if (dir != kRoot) {
    names.insert(names.begin(), std::string(kRootEntry));
    names.insert(names.begin(), std::string(kParentEntry));
  }
  return names;
}

bool PickFile(Dialog& d, FileSystem& fs, std::string_view defaultExt, int capacity,
              std::string& name) {
  Screen& s = d.screen;
  // The boxes, rows 23 and 24 (prompts, menus) and the end of row 0 (the page marks).
  ScreenRect list, header, bottom, marks;
  // The list and header areas overlap in rows 2 to 4. All are saved before anything is drawn, so
  // the shared cells hold the same content in both and the order of restoring does not matter.
  s.SaveRect(marks, 0, 72, 0, Screen::kCols - 1);
  s.SaveRect(list, kPathTop, kBoxLeft, kBoxBottom, kListRight);
  s.SaveRect(header, kPathTop, kBoxLeft, kPathBottom, Screen::kCols - 1);
  s.SaveRect(bottom, kMessageRow, 0, kPromptRow, Screen::kCols - 1);
  Picker picker(d, fs, defaultExt, capacity);
  bool picked = false;
  try {
    picked = picker.Run(name);
  } catch (...) {
    picker.GoBack();
    throw;
  }
  // The directory and the cells are put back after a pick and after Esc alike.
  picker.GoBack();
  s.RestoreRect(list);
  s.RestoreRect(header);
  s.RestoreRect(bottom);
  s.RestoreRect(marks);
  return picked;
}

}  // namespace cv
