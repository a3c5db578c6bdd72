#include "screens/export_screen.h"

#include <string>

#include "output/export_run.h"
#include "output/export_settings.h"
#include "ui/file_names.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kListTop = 14;
constexpr int kValueColumn = 37;
constexpr int kBlankFromColumn = 51;
constexpr int kCountColumn = 21;
constexpr size_t kStatusWidth = 27;
constexpr char kTypeRow = '1';
constexpr char kDestinationRow = '2';

// The two rows of the list: "1" the type, "2" the destination.
ListSource SettingsSource(const ExportSettings& settings) {
  return [&settings](ListStep step, std::string& key, std::string& text) {
    auto textOf = [&](char row) {
      return row == kTypeRow
                 ? std::string(kExportTypeLabel) + std::string(InfoOf(settings.type).displayName)
                 : std::string(kDestinationLabel) + settings.destination;
    };
    switch (step) {
      case ListStep::BeforeFirst: key.clear(); return true;
      case ListStep::AfterLast: key = kAfterLastKey; return true;
      case ListStep::Next:
        if (!key.empty() && key[0] != kTypeRow) return false;
        key = key.empty() ? std::string(1, kTypeRow) : std::string(1, kDestinationRow);
        break;
      case ListStep::Prev:
        if (key.empty() || key[0] == kTypeRow) return false;
        key = key[0] == kDestinationRow ? std::string(1, kTypeRow)
                                        : std::string(1, kDestinationRow);
        break;
      case ListStep::Current:
        if (key.size() != 1 || (key[0] != kTypeRow && key[0] != kDestinationRow)) return false;
        break;
      case ListStep::Seek: return false;
    }
    text = textOf(key[0]);
    return true;
  };
}

void EditType(RecordContext& rc, ExportSettings& settings) {
  ShowMessage(rc.d, "");
  const int choice = MenuChoose(rc.d, menu::FileFormat);
  if (choice >= 1 && choice <= kExportTypeCount)
    settings.type = static_cast<ExportType>(choice - 1);
}

void EditDestination(RecordContext& rc, ExportSettings& settings, int row) {
  ShowMessage(rc.d, kTypeFileNameMessage);
  rc.screen().PutText(attr::Text, row, kBlankFromColumn,
                      std::string(Screen::kCols - kBlankFromColumn, ' '));
  std::string name = settings.destination;
  if (PromptFileName(rc.d, row, kValueColumn, kTypeFileNameMessage,
                     InfoOf(settings.type).extension, false,
                     static_cast<int>(kMaxDestinationLength), name) == FileNameResult::Accepted)
    settings.destination = name;
}

// Row 0 while a run lasts, and Esc every kExportPollRecords records.
class ExportStatus final : public WorkProgress {
 public:
  explicit ExportStatus(Dialog& d) : d_(d) {
    d_.screen.PutText(attr::Frame, 0, 0, kNowExportingRecord);
    ShowPrompt(d_, kNowExportingPrompt);
  }
  ~ExportStatus() override {
    d_.screen.PutText(attr::Frame, 0, 0, std::string(kStatusWidth, ' '));
    ShowPrompt(d_, "");
  }
  void Advance(int64_t done) override {
    done_ = done;
    d_.screen.PutText(attr::Frame, 0, kCountColumn, std::to_string(done));
  }
  bool CancelRequested() override {
    return done_ % kExportPollRecords == 0 && cv::CancelRequested(d_);
  }

 private:
  Dialog& d_;
  int64_t done_ = 0;
};

// True when a file of that name is there and holds something (an empty file counts as
// absent; a directory counts as there).
bool DestinationTaken(FileSystem& fs, const std::string& name) {
  const EntryKind kind = fs.Kind(name);
  if (kind == EntryKind::None) return false;
  if (kind != EntryKind::File) return true;
  std::unique_ptr<FileHandle> file;
  uint64_t size = 0;
  return fs.Open(name, OpenMode::ReadOnly, file) != IoStatus::Ok ||
         file->Size(size) != IoStatus::Ok || size > 0;
}

}  // namespace

bool RunExport(RecordContext& rc, const ExportTools& tools, LayoutId layout, bool resume) {
  const ExportSettings settings = ReadExportSettings(rc.store, rc.db, layout);
  FileSystem& fs = tools.io.fs();
  SavedDirectory saved;
  std::string fileName;
  if (!EnterNameDirectory(fs, saved, settings.destination, fileName)) {
    ShowMessage(rc.d, kPathNotFoundMessage);
    return false;
  }
  if (DestinationTaken(fs, fileName)) {
    rc.d.console.DiscardTypeAhead(rc.screen());
    rc.d.Beep();
    rc.d.Beep();
    if (!Confirm(rc.d, kReplaceFileQuestion)) return false;
  }

  RecordScreenState& st = rc.state;
  ExportJob job;
  job.type = settings.type;
  job.fileName = fileName;
  job.layout = layout;
  job.browseSet = st.browseSet;
  job.sorted = st.sortedFlag;
  job.allRecords = st.browseSet != slots::FoundSet;
  job.setCount = job.allRecords ? st.recordCount : st.foundCount;
  if (resume) job.startAt = st.currentRecordKey.empty() ? NoRecordKey() : st.currentRecordKey;
  const ExportWorld world{rc.store, rc.db, tools.io, tools.clock, *rc.plugs.sortOrder,
                          *rc.plugs.links};
  ExportResult result;
  {
    ExportStatus status(rc.d);
    result = ExportRecords(world, job, status);
  }
  rc.d.helpTopic = help::Output;
  if (!result.lastRecord.empty()) st.currentRecordKey = result.lastRecord;
  if (result.end == ExportEnd::CreateFailed || result.end == ExportEnd::WriteFailed)
    ShowMessage(rc.d, kExportFailedMessage);
  return result.end == ExportEnd::Completed;
}

bool ExportScreen(RecordContext& rc, const ExportTools& tools, LayoutId layout) {
  Dialog& d = rc.d;
  ExportSettings settings = ReadExportSettings(rc.store, rc.db, layout);
  WriteExportSettings(rc.store, rc.db, layout, settings);
  ShowTitle(d, kExportTitle);
  ScreenRect under;
  OpenLowerPanel(d, under);

  ListContext list(d);
  ListWindow window;
  window.top = kListTop;
  window.bottom = 21;
  window.left = 15;
  window.right = 79;
  ListEntries entries;
  const ListSource source = SettingsSource(settings);
  ListMode mode = ListMode::FirstPage;
  bool done = false;
  bool messageShown = false;  // a run's failure stays until the next key
  for (;;) {
    d.helpTopic = help::Export;
    if (!messageShown) ShowMessage(d, kExportSettingsMessage);
    messageShown = false;
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    const size_t at = static_cast<size_t>(window.cursorRow - window.top);
    const char row = at < entries.size() && !entries[at].empty() ? entries[at][0] : kTypeRow;
    if (k == key::Esc) break;
    if (k == key::Enter || k == key::F10) {
      if (row == kTypeRow) EditType(rc, settings);
      else EditDestination(rc, settings, window.cursorRow);
      WriteExportSettings(rc.store, rc.db, layout, settings);
      mode = ListMode::Refresh;
    } else if (k == key::F2) {
      const int choice = MenuChoose(d, menu::Export);
      if (choice == 0) continue;
      done = RunExport(rc, tools, layout, choice == 2);
      if (done) break;
      messageShown = true;
    } else {
      d.Beep();
    }
  }
  CloseLowerPanel(d, under);
  if (!done) ShowTitle(d, "Output");
  ShowMessage(d, "");
  return done;
}

}  // namespace cv
