/*
 * Splits typed file names into parts, joins the parts again, edits a name in a field and enters
 * the directory that a name contains. The field loop passes each text confirmed with Enter or F10
 * through ParseFileName and then RebuildFileName, so a typed name reaches the caller only in
 * rebuilt form, while a picked one is taken as it comes. EnterNameDirectory fills the
 * SavedDirectory that ReturnToSavedDirectory reads, so the two calls belong in that order around
 * the file access.
 */
#include "ui/file_names.h"

#include <algorithm>
#include <cctype>

#include "platform/keycode.h"
#include "ui/line_editor.h"
#include "ui/screen_frame.h"
#include "ui/text_trim.h"

namespace cv {

namespace {

constexpr std::string_view kInvalidName =
    "This is not a valid filename.  Type another or press Esc to cancel.";
constexpr int kFieldWidth = 14;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The cast is needed because std::tolower is undefined for negative values, which a plain char
// above 0x7F can have.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from b as a
  // has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Lower(x) == Lower(y);
         });
}

std::string Join(const std::string& base, const std::string& part) {
  if (base.empty() || base.back() == '/') return base + part;
  return base + "/" + part;
}

// The directory `dir` ("/"-separated) with each component that is not found as typed
// looked up without regard to case; empty when a component does not exist.
std::string ResolveDirectory(FileSystem& fs, const std::string& dir) {
  // dir must not be empty, since front() is read at once; EnterNameDirectory turns an empty
  // directory into "/" beforehand.
  std::string base = dir.front() == '/' ? "/" : fs.CurrentDir();
  size_t start = 0;
  while (start <= dir.size()) {
    size_t end = dir.find('/', start);
    if (end == std::string::npos) end = dir.size();
    std::string part = dir.substr(start, end - start);
    start = end + 1;
    // Leading and doubled separators give empty parts, which add nothing to the path.
    if (part.empty()) continue;
    std::string candidate = Join(base, part);
    // A component that exists exactly as typed wins over one that differs in case; the listing is
    // searched only when there is none, and its first match is taken.
    if (part == "." || part == ".." || fs.Kind(candidate) == EntryKind::Directory) {
      base = candidate;
      continue;
    }
    std::vector<DirEntry> entries;
    if (fs.List(base, entries) != IoStatus::Ok) return {};
    auto it = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& e) {
      return e.kind == EntryKind::Directory && SameIgnoringCase(e.name, part);
    });
    if (it == entries.end()) return {};
    base = Join(base, it->name);
  }
  return base;
}

}  // namespace

bool IsNameChar(uint8_t ch) {
  // The 0x80 limit keeps out high bytes that some locales class as letters.
  if (std::isalnum(ch) && ch < 0x80) return true;
  return std::string_view("@!#$%&'()-_`{}").find(static_cast<char>(ch)) !=
         std::string_view::npos;
}

bool ParseFileName(std::string_view text, std::string_view defaultExt, ParsedFileName& out,
                   int restCapacity, bool blanksInName) {
  out = ParsedFileName{};
  std::string t(text);
  TrimBlanks(-1, t);
  const size_t n = t.size();
  const auto inName = [&](char c) { return IsNameChar(c) || (blanksInName && c == ' '); };
  size_t i = 0;
  if (n >= 2 && t[1] == ':') {
    out.drive = t[0];
    i = 2;
  }
  bool pathTooLong = false;
  // Each pass reads one component as name and extension, and a separator after it moves both into
  // the path. "../data/my.db" adds "../", then "data/", and the last pass leaves "my" and ".db";
  // the path ends up as "../data".
  for (;;) {
    out.name.clear();
    out.extension.clear();
    for (; i < n && inName(t[i]); ++i) out.name.push_back(t[i]);
    if (i < n && t[i] == '.') {
      out.extension = ".";
      ++i;
      if (i < n && t[i] == '.') {
        out.extension = "..";
        ++i;
      } else {
        for (; i < n && inName(t[i]); ++i) out.extension.push_back(t[i]);
      }
    }
    if (i < n && IsSeparator(t[i])) {
      out.separator = t[i];
      std::string part = out.name + out.extension + t[i];
      if (out.path.size() + part.size() > static_cast<size_t>(kMaxPathLength))
        pathTooLong = true;
      out.path += part;
      ++i;
      continue;
    }
    break;
  }
  if (!out.name.empty() && i < n && t[i] == ':') {
    out.name.push_back(':');
    ++i;
  }
  while (i < n && t[i] == ' ') ++i;
  out.rest = t.substr(i, std::max(restCapacity, 0));
  if (out.path.size() > 1 && IsSeparator(out.path.back())) out.path.pop_back();
  // A typed dot already counts as an extension: with the default ".db", "people" becomes
  // "people.db" but "people." stays as it is.
  if (out.extension.empty() && !out.name.empty() && out.name.back() != ':') {
    out.extension = std::string(defaultExt);
  }
  return !out.name.empty() && out.drive == 0 && !pathTooLong;
}

std::string RebuildFileName(const ParsedFileName& p) {
  std::string s;
  if (p.drive != 0) {
    s.push_back(p.drive);
    s.push_back(':');
  }
  s += p.path;
  if (!p.path.empty() && !(p.path.size() == 1 && IsSeparator(p.path[0])))
    s.push_back(p.separator);
  s += p.name + p.extension;
  if (!p.rest.empty()) s += (s.empty() ? "" : " ") + p.rest;
  return s;
}

FileNameResult PromptFileName(Dialog& d, int row, int col, std::string_view message,
                              std::string_view defaultExt, bool restAllowed, int capacity,
                              std::string& name) {
  capacity = std::clamp(capacity, 0, 255);
  std::string text = static_cast<int>(name.size()) <= capacity ? name : std::string();
  EditCursor cursor = 0;
  // The caller's name changes only here, so it is untouched after Esc. The blanks wipe what a
  // longer text left in the field.
  auto accept = [&](const std::string& accepted) {
    name = accepted;
    d.screen.PutText(attr::Text, row, col, std::string(kFieldWidth, ' '));
    d.screen.PutText(attr::Text, row, col, std::string_view(name).substr(0, kFieldWidth));
    return FileNameResult::Accepted;
  };
  for (;;) {
    EditLine(d, capacity, text, false, row, col, kFieldWidth, attr::Text, true, cursor);
    // The key that ended the edit decides what follows; whatever is not Esc, Enter or F10 goes on
    // to the picker.
    KeyCode k = d.lastEditKey;
    if (k == key::Esc) return FileNameResult::Cancelled;
    if (k == key::Enter || k == key::F10) {
      TrimRight(capacity, text);
      ParsedFileName parsed;
      if (ParseFileName(text, defaultExt, parsed, capacity, !restAllowed) &&
          (parsed.rest.empty() || restAllowed)) {
        std::string rebuilt = RebuildFileName(parsed);
        // The default extension can push a name past the limit: with capacity 8, "customer"
        // becomes "customer.db", 11 characters, and is refused rather than cut.
        if (static_cast<int>(rebuilt.size()) <= capacity) return accept(rebuilt);
      }
      ShowMessage(d, kInvalidName);
      continue;
    }
    // F2: the file picker.
    if (!d.pickFile) {
      d.Beep();
      continue;
    }
    ShowMessage(d, "");
    std::string picked;
    if (d.pickFile(std::string(defaultExt), capacity, picked)) return accept(picked);
    ShowMessage(d, message);
  }
}

bool EnterNameDirectory(FileSystem& fs, SavedDirectory& saved, std::string_view name,
                        std::string& filePart) {
  // Stored before anything can fail, so the caller can return to this directory after a false
  // result too.
  saved.path = fs.CurrentDir();
  const std::string typed(name);
  size_t cut = typed.find_last_of("\\/");
  bool hasDrive = typed.size() >= 2 && typed[1] == ':' &&
                  std::isalpha(static_cast<unsigned char>(typed[0]));
  if (cut == std::string::npos || hasDrive) {
    filePart = typed;
    return true;
  }
  filePart = typed.substr(cut + 1);

  std::string dir = typed.substr(0, cut);
  std::replace(dir.begin(), dir.end(), '\\', '/');
  // For "/people.db" the cut is at 0 and leaves nothing before it, which means the root.
  if (dir.empty()) dir = "/";
  if (fs.ChangeDir(dir) == IoStatus::Ok) return true;
  std::string resolved = ResolveDirectory(fs, dir);
  return !resolved.empty() && fs.ChangeDir(resolved) == IoStatus::Ok;
}

void ReturnToSavedDirectory(FileSystem& fs, const SavedDirectory& saved) {
  if (!saved.path.empty()) fs.ChangeDir(saved.path);
}

}  // namespace cv
