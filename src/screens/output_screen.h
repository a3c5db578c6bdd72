// The Output screen, reached by the main menu's "Output": it shows an output layout as the
// Layout screen draws layouts, PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn step through the
// layouts (each one shown is stored as the output layout), and F2 offers "Print records"
// (the Print screen) and "Export records" (the Export screen) for the layout shown.
// The first layout shown is the current one.
//
// OutputScreenPlug plugs the screen, and the Import screen of "Import from file", into the
// record screens (RecordPlugs::output).
#pragma once
#include <string_view>
#include <utility>

#include "screens/export_screen.h"
#include "screens/print_screen.h"
#include "screens/record_context.h"

namespace cv {

inline constexpr std::string_view kOutputTitle = "Output";
inline constexpr std::string_view kOutputLayoutMessage =
    "To change the Output Layout, press PgUp or PgDn.";

// Runs the Output screen until Esc or a print or export that ran to its end. REQUIRES: the
// file has a layout.
void OutputScreen(RecordContext& rc, const ExportTools& tools, const PrintTools& printing);

class OutputScreenPlug final : public OutputScreens {
 public:
  OutputScreenPlug(ExportTools tools, PrintTools printing)
      : tools_(tools), printing_(std::move(printing)) {}
  bool OutputScreen(RecordContext& rc) override;
  bool ImportScreen(RecordContext& rc) override;
  bool ImportBuilt() const override { return true; }

 private:
  ExportTools tools_;
  PrintTools printing_;
};

}  // namespace cv
