// The screen as a print destination ("CON:"): the lines on rows 2 to 22, a pause when the
// rows are full and at each page end, the rows cleared after each pause. Used by the Print
// screen's runs and by printed lists.
#pragma once
#include <string_view>

#include "output/print_run.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kPrintPausedPrompt =
    "Printing paused.  To resume, press any key.  To cancel, press Esc.";

constexpr int kScreenPagesTop = 2;
constexpr int kScreenPagesBottom = 22;

// "Printing paused." on row 24 until a key: false when it is Esc.
bool PausePrinting(Dialog& d);

class ScreenPages final : public PrintTarget {
 public:
  // Clears the rows.
  ScreenPages(Dialog& d, PrintPrompts& prompts);
  bool IsScreen() const override { return true; }
  bool Send(std::string_view) override { return true; }
  bool ShowLine(std::string_view text, std::string_view attrs) override;
  bool ShowPageEnd() override;
  // The end of a run: once more a pause, then the rows are cleared.
  void Finish();

 private:
  void Clear();
  Dialog& d_;
  PrintPrompts& prompts_;
  int row_ = kScreenPagesTop;
  int shown_ = 0;
};

}  // namespace cv
