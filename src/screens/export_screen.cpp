/*
 * Lets the user set the type and destination of an export, and runs it. ExportScreen keeps a
 * working copy of the settings and writes it to the store after each edit, because RunExport reads
 * them from there and not from the screen. RunExport settles the directory and the replace
 * question first, then describes the records in an ExportJob, and lastly moves the current record
 * to where the run ended.
 */
#include "screens/export_screen.h"

#include <string>

#include "output/export_run.h"
#include "output/export_settings.h"
#include "screens/run_status.h"
#include "screens/settings_list.h"
#include "ui/file_names.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kListTop = 14;
// The list's text starts at column 17 and a label takes 20 characters, so the value begins at 17 +
// 20 = 37.
constexpr int kValueColumn = 37;
constexpr int kBlankFromColumn = 51;
// "Now exporting record " is 21 characters long, so counting from 0 the number stands at column
// 21, over the 0 of the text.
constexpr int kCountColumn = 21;

void EditType(RecordContext& rc, ExportSettings& settings) {
  ShowMessage(rc.d, "");
  const int choice = MenuChoose(rc.d, menu::FileFormat);
  // Menu choices count from 1 and the enum from 0, so choice 1 becomes type 0. A choice outside
  // the range leaves the type as it was.
  if (choice >= 1 && choice <= kExportTypeCount)
    settings.type = static_cast<ExportType>(choice - 1);
}

void EditDestination(RecordContext& rc, ExportSettings& settings, int row) {
  ShowMessage(rc.d, kTypeFileNameMessage);
  // The value starts at column 37, so this wipes what lies beyond its first 51 - 37 = 14
  // characters before the prompt.
  rc.screen().PutText(attr::Text, row, kBlankFromColumn,
                      std::string(Screen::kCols - kBlankFromColumn, ' '));
  std::string name = settings.destination;
  if (PromptFileName(rc.d, row, kValueColumn, kTypeFileNameMessage,
                     InfoOf(settings.type).extension, false,
                     static_cast<int>(kMaxDestinationLength), name) == FileNameResult::Accepted)
    settings.destination = name;
}

}  // namespace

bool DestinationTaken(FileSystem& fs, const std::string& name) {
  const EntryKind kind = fs.Kind(name);
  if (kind == EntryKind::None) return false;
  if (kind != EntryKind::File) return true;
  std::unique_ptr<FileHandle> file;
  uint64_t size = 0;
  // A file that cannot be opened or measured counts as taken, so doubt leads to the replace
  // question and not to a silent overwrite.
  return fs.Open(name, OpenMode::ReadOnly, file) != IoStatus::Ok ||
         file->Size(size) != IoStatus::Ok || size > 0;
}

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
    if (!Confirm(rc.d, kReplaceFileQuestion)) return SettingsCancelled(rc.d);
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
  // Without resume, startAt keeps its default.
  if (resume) job.startAt = st.currentRecordKey.empty() ? NoRecordKey() : st.currentRecordKey;
  const ExportWorld world{rc.store,       rc.db, tools.io, tools.clock, *rc.plugs.sortOrder,
                          *rc.plugs.links};
  ExportResult result;
  {
    RunStatus status(rc.d, kNowExportingRecord, kCountColumn, kNowExportingPrompt,
                     kExportPollRecords);
    result = ExportRecords(world, job, status);
  }
  rc.d.helpTopic = help::Output;
  // Set whatever way the run ended, so a stopped or failed export can also be resumed from its
  // last record.
  if (!result.lastRecord.empty()) st.currentRecordKey = result.lastRecord;
  if (result.end == ExportEnd::CreateFailed || result.end == ExportEnd::WriteFailed)
    ShowMessage(rc.d, kExportFailedMessage);
  return result.end == ExportEnd::Completed;
}

bool ExportScreen(RecordContext& rc, const ExportTools& tools, LayoutId layout) {
  ExportSettings settings = ReadExportSettings(rc.store, rc.db, layout);
  WriteExportSettings(rc.store, rc.db, layout, settings);
  SettingsList screen;
  screen.title = kExportTitle;
  screen.helpTopic = help::Export;
  screen.window.top = kListTop;
  screen.window.bottom = 21;
  screen.window.left = 15;
  screen.window.right = 79;
  screen.menu = menu::Export;
  screen.rows = [&] {
    return std::vector<std::string>{
        std::string(kExportTypeLabel) + std::string(InfoOf(settings.type).displayName),
        std::string(kDestinationLabel) + settings.destination};
  };
  screen.edit = [&](int row, int screenRow, std::string_view&) {
    if (row == 0)
      EditType(rc, settings);
    else
      EditDestination(rc, settings, screenRow);
    WriteExportSettings(rc.store, rc.db, layout, settings);
  };
  // The callbacks hold references to the locals of this function, which is sound because the list
  // runs before it returns. Choice 2 is "Resume exporting".
  screen.run = [&](int choice) { return RunExport(rc, tools, layout, choice == 2); };
  return RunSettingsList(rc.d, screen);
}

}  // namespace cv
