#include "shell/file_loop.h"

#include "platform/console.h"
#include "ui/error_reports.h"
#include "ui/help_topics.h"
#include "ui/screen_frame.h"
#include "ui/text_trim.h"

namespace cv {
namespace {

// Box characters of CP437.
constexpr char kH = '\xC4', kV = '\xB3', kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9',
               kLT = '\xC3', kRT = '\xB4', kDH = '\xCD';

std::string Edge(char left, char fill, char right) {
  return left + std::string(kCabinetCols - 2, fill) + right;
}
// One interior row of a drawer: `mark` centred between the side lines.
std::string DrawerRow(std::string_view mark) {
  const size_t inner = kCabinetCols - 2;
  const size_t before = (inner - mark.size()) / 2;
  std::string row(1, kV);
  row += std::string(before, ' ');
  row += mark;
  row += std::string(inner - before - mark.size(), ' ');
  row += kV;
  return row;
}
// The five interior rows of a drawer: the handle, then the label rule under it.
std::array<std::string, 5> DrawerFront() {
  const std::string handleTop = kTL + std::string(3, kH) + kTR;
  const std::string handleBottom = kBL + std::string(3, kH) + kBR;
  return {DrawerRow(""), DrawerRow(handleTop), DrawerRow(handleBottom),
          DrawerRow(std::string(5, kDH)), DrawerRow("")};
}

constexpr int kBannerTop = 3;
constexpr int kLeftCabinetCol = 0;
constexpr int kRightCabinetCol = 20;
constexpr int kDrawerSteps = 3;
constexpr int kDrawerPauseMs = 60;

void DrawPicture(Dialog& d, const auto& rows, int top, int left, uint8_t attribute) {
  for (size_t i = 0; i < rows.size(); ++i)
    d.screen.PutText(attribute, top + static_cast<int>(i), left, rows[i]);
}

// Slides one drawer out in steps: each step leaves the previous outline in attribute 3.
void SlideDrawer(Dialog& d, int firstTop, int firstLeft) {
  for (int i = 1; i <= kDrawerSteps; ++i) {
    d.console.Refresh(d.screen);
    d.console.Pause(kDrawerPauseMs);
    if (i > 1)
      DrawPicture(d, DrawerPicture(), firstTop + i - 1, firstLeft + 2 * (i - 1), attr::Text);
    DrawPicture(d, DrawerPicture(), firstTop + i, firstLeft + 2 * i, attr::Picture);
  }
}

}  // namespace

const std::array<std::string, kCabinetRows>& CabinetPicture() {
  static const std::array<std::string, kCabinetRows> picture = [] {
    std::array<std::string, kCabinetRows> p;
    const auto front = DrawerFront();
    p[0] = Edge(kTL, kH, kTR);
    for (int drawer = 0; drawer < 3; ++drawer) {
      for (int r = 0; r < 5; ++r) p[1 + drawer * 6 + r] = front[r];
      if (drawer < 2) p[6 + drawer * 6] = Edge(kLT, kH, kRT);
    }
    p[18] = Edge(kBL, kH, kBR);
    return p;
  }();
  return picture;
}

const std::array<std::string, kDrawerRows>& DrawerPicture() {
  static const std::array<std::string, kDrawerRows> picture = [] {
    std::array<std::string, kDrawerRows> p;
    const auto front = DrawerFront();
    p[0] = Edge(kTL, kH, kTR);
    for (int r = 0; r < 5; ++r) p[1 + r] = front[r];
    p[6] = Edge(kBL, kH, kBR);
    return p;
  }();
  return picture;
}

void ShowBanner(Dialog& d) {
  d.screen.SetCursorShape(CursorHidden);
  DrawFrame(d, kProductTitle);
  d.screen.PutText(attr::Bright, 0,
                   (Screen::kCols - static_cast<int>(kProductTitle.size())) / 2, kProductTitle);
  d.screen.PutText(attr::Frame, 0, 61, kVersionBanner);
  DrawPicture(d, CabinetPicture(), kBannerTop, kLeftCabinetCol, attr::Picture);
  DrawPicture(d, CabinetPicture(), kBannerTop, kRightCabinetCol, attr::Picture);
  d.screen.PutText(attr::Text, kFileNameRow, kFileNameLabelCol, "Filename:");
}

void OpenDrawers(Dialog& d) {
  SlideDrawer(d, 9, kRightCabinetCol);  // the middle drawer of the right cabinet
  SlideDrawer(d, 3, kLeftCabinetCol);   // the top drawer of the left cabinet
  d.console.Refresh(d.screen);
  d.console.Pause(kDrawerPauseMs);
}

std::string FullFileName(std::string_view filePart) {
  if (filePart.find('.') != std::string_view::npos) return std::string(filePart);
  return std::string(filePart) + ".db";
}

Corvanta::Corvanta(Dialog& d, FileSystem& fs, DatabaseSession& session)
    : d_(d), fs_(fs), session_(session) {}

void Corvanta::Run(const std::optional<std::string>& commandTail) {
  StartUp(commandTail);
  try {
    while (Pass()) {
    }
    d_.console.EndOfProgram(d_.screen);
  } catch (const ScriptEnded&) {
    // The key script is used up: end as closing the file and pressing Esc would.
    CloseFile();
  }
  ShutDown();
}

void Corvanta::StartUp(const std::optional<std::string>& commandTail) {
  startDirectory_ = fs_.CurrentDir();
  ShowBanner(d_);
  name_.clear();
  if (commandTail && !commandTail->empty()) {
    name_ = *commandTail;  // whole: a cut name could be another file's
    state_ = ShellState::CommandLine;
  } else {
    ShowMessage(d_, kUseFileMessage);
    state_ = ShellState::Prompt;
  }
}

bool Corvanta::Pass() {
  fileIsOpen_ = false;
  session_.InitSlots();
  d_.helpTopic = help::FileName;
  TrimBlanks(-1, name_);
  if (!GetName()) {
    state_ = ShellState::Exit;
    return false;
  }
  nameDirectory_ = SavedDirectory{};
  if (!RunWithRecoveryPoint([&] { OpenNamed(); })) {
    // A fatal condition while opening (its report was shown): the name is not used.
    ReturnToSavedDirectory(fs_, nameDirectory_);
    state_ = ShellState::Prompt;
    fileError_ = FileError::None;
  }
  if (state_ == ShellState::Prompt) {
    // A file left open by a refused conversion is not used: close it before the next try.
    CloseFile();
    const std::string_view message = FileErrorMessage(fileError_);
    ShowMessage(d_, fileError_ >= FileError::InvalidName && !message.empty() ? message
                                                                             : kUseFileMessage);
    return true;
  }
  UseOpenFile();
  return true;
}

bool Corvanta::GetName() {
  if (state_ == ShellState::CommandLine) {
    d_.screen.PutText(attr::Text, kFileNameRow, kFileNameCol,
                      std::string_view(name_).substr(0, kFileNameWidth));
    return true;
  }
  FileNameResult result = FileNameResult::Accepted;
  // A fatal condition while the field is open leaves the name buffer as it was.
  RunWithRecoveryPoint([&] {
    std::string edited = name_;
    result = PromptFileName(d_, kFileNameRow, kFileNameCol, kUseFileMessage, ".db",
                            /*restAllowed=*/false, kNameCapacity, edited);
    name_ = edited;
  });
  return result == FileNameResult::Accepted;
}

void Corvanta::OpenNamed() {
  state_ = ShellState::Prompt;
  TrimBlanks(-1, name_);
  std::string filePart;
  if (!EnterNameDirectory(fs_, nameDirectory_, name_, filePart)) {
    fileError_ = FileError::PathNotFound;
  } else {
    sessionOpen_ = true;  // until the session says otherwise: it may fail half-way
    if (session_.OpenDatabase(FullFileName(filePart), fileError_)) {
      fileError_ = FileError::None;
      state_ = ShellState::Open;
    }
    // A file of an old version stays open for the conversion question.
    sessionOpen_ = state_ == ShellState::Open || fileError_ == FileError::OldDatabase;
    // The directory of a typed name is left again whether or not the file opened, so that
    // the next name is taken from where the user started.
    ReturnToSavedDirectory(fs_, nameDirectory_);
  }
  if (state_ == ShellState::Prompt && fileError_ == FileError::OldDatabase &&
      Confirm(d_, kConvertVersionQuestion))
    state_ = ShellState::Open;
  if (state_ == ShellState::Open && !session_.HasFileMark()) {
    if (Confirm(d_, kConvertFileQuestion))
      session_.PutFileMark();
    else
      state_ = ShellState::Prompt;
  }
}

void Corvanta::UseOpenFile() {
  // A fatal condition anywhere while the file is open ends up closing it, as the end of
  // browsing does.
  RunWithRecoveryPoint([&] {
    session_.StampVersion();
    ShowMessage(d_, "");
    OpenDrawers(d_);
    fileIsOpen_ = true;
    session_.Browse();
  });
  CloseFile();
  ShowBanner(d_);
  ShowMessage(d_, kUseFileMessage);
  state_ = ShellState::Prompt;
}

void Corvanta::CloseFile() {
  // A report while closing (a commit that failed) may end with Escape, or with the end
  // of the keys when they are used up or the program was asked to end: the session has
  // let the file go either way, and the loop goes on or ends as it would have.
  if (sessionOpen_) {
    try {
      RunWithRecoveryPoint([&] { session_.Close(); });
    } catch (const ScriptEnded&) {
    }
  }
  sessionOpen_ = false;
  fileIsOpen_ = false;
}

void Corvanta::ShutDown() {
  fs_.ChangeDir(startDirectory_);
  d_.screen.ClearRows(0, Screen::kRows - 1, attr::Text);
  d_.screen.SetCursor(0, 0);
  d_.screen.SetCursorShape(CursorNormal);
  d_.console.Refresh(d_.screen);
}

}  // namespace cv
