/*
 * Lets the user step through layouts and print or export with the one on display. The id kept in
 * `shown` ties it together: `show` paints a layout and stores it as the output choice, stepping
 * starts from shown.id(), and the F2 commands receive that same id. The plug methods at the end
 * forward to the free functions with the tools they hold.
 */
#include "screens/output_screen.h"

#include "screens/import_screen.h"
#include "screens/layout_screen.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

bool StepOf(KeyCode k, LayoutStep& step) {
  switch (k) {
    case key::PgUp:
      step = LayoutStep::Previous;
      return true;
    case key::PgDn:
      step = LayoutStep::Next;
      return true;
    case key::CtrlPgUp:
      step = LayoutStep::First;
      return true;
    case key::CtrlPgDn:
      step = LayoutStep::Last;
      return true;
    default:
      return false;
  }
}

}  // namespace

void OutputScreen(RecordContext& rc, const ExportTools& tools, const PrintTools& printing) {
  Dialog& d = rc.d;
  Store& store = rc.store;
  ShownLayout shown(store, rc.db);
  if (shown.catalogue() < 0) return;
  LayoutId id = StoredLayoutChoice(store, rc.db, 1);
  // An unset choice, or one whose layout is gone, falls back to the first layout; when there is
  // none, the screen is not drawn at all.
  if (id == 0 || !store.StoreHas(rc.db, LayoutPath(id))) {
    if (!StepLayout(store, shown.catalogue(), 0, LayoutStep::First, id)) return;
  }
  DrawFrame(d, kOutputTitle);
  ResetLayoutView(d.screen);
  auto show = [&](LayoutId layout) {
    ShowLayoutChoice(d, store, rc.db, shown, layout);
    PutLayoutChoice(store, rc.db, 2, shown.id());
    PaintLayoutRows(d.screen, store, slots::OutputItems, 2, 22);
  };
  show(id);
  std::string_view message = kOutputLayoutMessage;
  for (;;) {
    d.helpTopic = help::Output;
    ShowMessage(d, message);
    // Reset after each display, so a first or last layout message stays for one key only.
    message = kOutputLayoutMessage;
    const KeyCode k = d.GetKey();
    LayoutStep step;
    if (k == key::Esc) break;
    if (StepOf(k, step)) {
      LayoutId next = 0;
      if (StepLayout(store, shown.catalogue(), shown.id(), step, next))
        show(next);
      else if (step == LayoutStep::Previous)
        message = kFirstLayoutMessage;
      else if (step == LayoutStep::Next)
        message = kLastOutputLayoutMessage;
    } else if (k == key::F2) {
      const int choice = MenuChoose(d, menu::Output);
      ShowPrompt(d, "");
      if (choice == 1 && PrintScreen(rc, printing, shown.id())) break;
      if (choice == 2 && ExportScreen(rc, tools, shown.id())) break;
    } else {
      d.Beep();
    }
  }
}

bool OutputScreenPlug::OutputScreen(RecordContext& rc) {
  // The cv:: is needed: inside the class the plain name finds this member, which hides the free
  // function.
  cv::OutputScreen(rc, tools_, printing_);
  return true;
}

bool OutputScreenPlug::ImportScreen(RecordContext& rc) { return cv::ImportScreen(rc, tools_); }

}  // namespace cv
