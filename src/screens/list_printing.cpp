#include "screens/list_printing.h"

#include <memory>
#include <string_view>

#include "output/open_databases.h"
#include "output/print_destination.h"
#include "platform/screen.h"
#include "screens/screen_pages.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The printer command's standard input.
class PrinterList final : public ListDestination {
 public:
  explicit PrinterList(const std::vector<std::string>& argv) : target_(argv) {}
  bool Open() { return target_.Open(); }
  bool Write(std::string_view bytes) override { return target_.Send(bytes); }
  bool Close() override { return target_.Close(); }

 private:
  CommandTarget target_;
};

// The pause between screen pages of a list: the prompt line is emptied again after it.
class ListPause final : public PrintPrompts {
 public:
  explicit ListPause(Dialog& d) : d_(d) {}
  bool Pause() override {
    const bool go = PausePrinting(d_);
    ShowPrompt(d_, "");
    return go;
  }
  bool FirstPageNumber(int&) override { return true; }

 private:
  Dialog& d_;
};

// The lines of the list on the screen; a form feed line ends a page. The rows are taken at
// the first line (the list puts back its destination panel after opening).
class ScreenList final : public ListDestination {
 public:
  explicit ScreenList(Dialog& d) : d_(d), pause_(d) {}
  bool Write(std::string_view bytes) override {
    pending_ += bytes;
    size_t end;
    while ((end = pending_.find(kLineEnd)) != std::string::npos) {
      Show(pending_.substr(0, end));
      pending_.erase(0, end + kLineEnd.size());
    }
    return true;
  }
  bool Close() override {
    if (!pending_.empty()) Show(pending_);
    if (!pages_) return true;
    if (!stopped_ && shownOnPage_) pages_->Finish();
    pages_.reset();
    d_.screen.RestoreRect(under_);
    return true;
  }

 private:
  void Show(const std::string& line) {
    if (stopped_) return;
    if (!pages_) {
      d_.screen.SaveRect(under_, kScreenPagesTop, 0, kScreenPagesBottom, 79);
      pages_ = std::make_unique<ScreenPages>(d_, pause_);
    }
    if (line == "\f") {
      stopped_ = !pages_->ShowPageEnd();
      shownOnPage_ = false;
      return;
    }
    stopped_ = !pages_->ShowLine(line, std::string(line.size(), static_cast<char>(attr::Text)));
    shownOnPage_ = true;
  }
  Dialog& d_;
  ListPause pause_;
  ScreenRect under_;
  std::unique_ptr<ScreenPages> pages_;
  std::string pending_;
  bool stopped_ = false;      // Esc at a pause: the rest is not shown
  bool shownOnPage_ = false;  // lines shown since the last page end
};

}  // namespace

ListPrinting ProgramListPrinting(Dialog& d, BlockIo& io, Store& store,
                                 std::vector<std::string> printerCommand) {
  ListPrinting p;
  p.files = &io;
  p.fileInUse = [&io, &store](std::string_view name) {
    return IsOpenDatabase(store, io.fs(), std::string(name));
  };
  p.openDevice = [&d, argv = std::move(printerCommand)](
                     std::string_view device) -> std::unique_ptr<ListDestination> {
    if (KindOfDestination(device) == DestinationKind::Screen)
      return std::make_unique<ScreenList>(d);
    auto printer = std::make_unique<PrinterList>(argv);
    if (!printer->Open()) return nullptr;
    return printer;
  };
  return p;
}

}  // namespace cv
