/*
 * Edits the import settings of the current layout and runs the import they describe. The store is
 * the link between the two halves: the screen writes the settings after an edit, and RunImport
 * reads them again from there, so an edit that is not written does not reach the run. A run opens
 * the source, asking for another name until it opens or the user gives up, then hands the reader,
 * the target fields and a status object to the import loop. The new record count and the invalid
 * count come back in its result.
 */
#include "screens/import_screen.h"

#include "database/catalogue.h"
#include "output/import_settings.h"
#include "screens/entry_helpers.h"
#include "screens/run_status.h"
#include "screens/settings_list.h"
#include "screens/word_wrap.h"
#include "ui/error_reports.h"
#include "ui/file_names.h"
#include "ui/help_topics.h"
#include "ui/key_reader.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kListTop = 14;
constexpr int kSourceRow = 15;
constexpr int kValueColumn = 37;
constexpr int kBlankFromColumn = 51;
constexpr int kCountColumn = 21;

size_t Code(ExportType type) { return static_cast<size_t>(type); }

void EditType(RecordContext& rc, ImportSettings& settings) {
  ShowMessage(rc.d, "");
  const int choice = MenuChoose(rc.d, menu::FileFormat);
  // The menu counts from 1 and the enum from 0, so choice 1 gives value 0. A choice outside 1 to
  // kExportTypeCount leaves the type as it was.
  if (choice >= 1 && choice <= kExportTypeCount)
    settings.type = static_cast<ExportType>(choice - 1);
}

// The source-file prompt with `message` (empty: the prompt's own). True when a name was
// accepted (and stored).
bool SourcePrompt(RecordContext& rc, LayoutId layout, ImportSettings& settings,
                  std::string_view message) {
  rc.screen().PutText(attr::Text, kSourceRow, kBlankFromColumn,
                      std::string(Screen::kCols - kBlankFromColumn, ' '));
  if (message.empty()) message = kTypeSourceNameMessage;
  ShowMessage(rc.d, message);
  // The prompt edits a copy, so a name that is not accepted leaves both `settings` and the store
  // unchanged.
  std::string name = settings.source;
  if (PromptFileName(rc.d, kSourceRow, kValueColumn, message,
                     kImportExtensions[Code(settings.type)], false,
                     static_cast<int>(kMaxDestinationLength), name) != FileNameResult::Accepted)
    return false;
  settings.source = name;
  WriteImportSettings(rc.store, rc.db, layout, settings);
  return true;
}

// Why a source did not open, for the prompt.
std::string OpenFailureMessage(const ImportSource& source, ImportOpenFailure failure,
                               ExportType type) {
  switch (failure) {
    case ImportOpenFailure::NotFound:
      return std::string(kSourceNotFoundMessage);
    case ImportOpenFailure::NotValid:
      return NotValidSourceMessage(type);
    case ImportOpenFailure::Database:
      return std::string(FileErrorMessage(source.fileError()));
    case ImportOpenFailure::None:
      // The empty text returned for this case makes SourcePrompt fall back to its own message.
      break;
  }
  return {};
}

// Opens the source, asking for another name while it does not open. False on Esc.
bool OpenSource(RecordContext& rc, FileSystem& fs, LayoutId layout, ImportSettings& settings,
                ImportSource& source, size_t fields) {
  for (;;) {
    SavedDirectory saved;
    std::string file;
    std::string message;
    // Splits the stored name into its directory, which becomes the current one, and `file`, which
    // is what Open gets. A directory that cannot be entered has its own message, and Open is not
    // tried.
    if (!EnterNameDirectory(fs, saved, settings.source, file)) {
      message = kSourcePathNotFoundMessage;
    } else {
      const ImportOpenFailure failure = source.Open(settings.type, file, fields);
      if (failure == ImportOpenFailure::None) return true;
      message = OpenFailureMessage(source, failure, settings.type);
      ReturnToSavedDirectory(fs, saved);  // the next name is read from where this one was
    }
    if (!SourcePrompt(rc, layout, settings, message)) return false;
  }
}

// Row 0, the prompt line and the message line while a run lasts. Esc is looked for after
// every kExportPollRecords records, never before the first.
class ImportStatus final : public ImportProgress {
 public:
  explicit ImportStatus(Dialog& d)
      : d_(d),
        status_(d, kNowImportingRecord, kCountColumn, kNowImportingPrompt, kExportPollRecords) {
  }
  void Advance(int64_t done) override { status_.Advance(done); }
  bool CancelRequested() override { return checked_ > 0 && status_.CancelRequested(); }
  // A valid record blanks the message line, so the notice for invalid record 7 stays only until
  // record 8 has been checked.
  void RecordChecked(uint32_t count, bool valid) override {
    checked_ = count;
    ShowMessage(d_, valid ? std::string() : "Record " + std::to_string(count) + " is invalid.");
  }

 private:
  Dialog& d_;
  RunStatus status_;
  // The count last passed to RecordChecked; while it is 0, CancelRequested answers false without
  // asking the keyboard.
  uint32_t checked_ = 0;
};

}  // namespace

std::string NotValidSourceMessage(ExportType type) {
  return "Not a valid " + std::string(kImportTypeNames[Code(type)]) +
         " file.  Type another filename, or press Esc to cancel.";
}

// Gives the singular text for 1 and the number in front of the plural text otherwise, as in "3
// records were invalid.", then adds the hint, which brings its own two leading spaces.
std::string InvalidCountMessage(uint32_t invalid) {
  const std::string count = invalid == 1
                                ? std::string(kOneRecordInvalid)
                                : std::to_string(invalid) + std::string(kRecordsInvalid);
  return count + std::string(kInvalidRecordsHint);
}

bool RunImport(RecordContext& rc, const ExportTools& tools) {
  RecordScreenState& st = rc.state;
  const LayoutId layout = st.layoutId;
  ImportSettings settings = ReadImportSettings(rc.store, rc.db, layout);
  LayoutModel model;
  ReadLayout(rc.store, rc.db, layout, model);
  // The fields of the layout that receive the values; their number is also passed to the source
  // when it is opened.
  const std::vector<FieldKey> targets = ImportTargetFields(model);

  ImportSource source(rc.store, tools.io);
  if (!OpenSource(rc, tools.io.fs(), layout, settings, source, targets.size())) {
    ShowMessage(rc.d, "");  // given up: nothing imported, nothing to say
    return false;
  }
  // The three plugs are dereferenced here, so they must be set before an import can run. The
  // import works through the CurrentItems slot, which the record on screen uses too.
  const ImportWorld world{rc.store,
                          rc.db,
                          tools.io,
                          *rc.plugs.calculations,
                          *rc.plugs.validation,
                          *rc.plugs.links,
                          slots::CurrentItems};
  ImportResult result;
  {
    // The inner scope destroys the status object before the source is closed and the closing
    // message is put up.
    ImportStatus status(rc.d);
    result = ImportRecordsAtOnce(world, source.reader(), targets, st.recordCount, status);
  }
  source.Close();
  // The count is taken over after a cancelled run too, and invalid records are then reported as
  // well.
  st.recordCount = result.recordCount;
  if (result.invalid > 0) RecordMessage(rc, InvalidCountMessage(result.invalid));
  return !result.cancelled && result.invalid == 0;
}

bool ImportScreen(RecordContext& rc, const ExportTools& tools) {
  const LayoutId layout = rc.state.layoutId;
  ImportSettings settings = ReadImportSettings(rc.store, rc.db, layout);
  WriteImportSettings(rc.store, rc.db, layout, settings);
  SettingsList screen;
  screen.title = kImportTitle;
  screen.helpTopic = help::Import;
  screen.window.top = kListTop;
  screen.window.bottom = 21;
  screen.window.left = 15;
  screen.window.right = 79;
  screen.menu = menu::Import;
  screen.leaveTitle = {};
  screen.closesAfterRun = true;
  screen.showsMenuLine = true;
  // Built from `settings` on each call, so an edit shows in the next list drawn. The order
  // matters: `edit` below takes row 0 as the type and any other row as the source file.
  screen.rows = [&] {
    return std::vector<std::string>{
        std::string(kImportTypeLabel) + std::string(InfoOf(settings.type).displayName),
        std::string(kSourceFileLabel) + settings.source};
  };
  screen.edit = [&](int row, int, std::string_view&) {
    if (row == 0) {
      EditType(rc, settings);
      WriteImportSettings(rc.store, rc.db, layout, settings);
    } else {
      SourcePrompt(rc, layout, settings, {});
    }
  };
  screen.run = [&](int) { return RunImport(rc, tools); };
  const bool result = RunSettingsList(rc.d, screen);
  // Done however the screen was left, since a run may have used CurrentItems for other records.
  // When the current record cannot be opened, nothing is rewrapped.
  LentSlot record(rc.store, OpenCurrentRecord(rc));
  if (record.ok()) RewrapRecord(rc.store, slots::CurrentItems, record.get());
  return result;
}

}  // namespace cv
