#include "screens/field_picker.h"

#include "ui/menu_tables.h"
#include "ui/scroll_list.h"
#include "ui/screen_frame.h"

namespace cv {

namespace {

constexpr int kPanelTop = 13;
constexpr int kPanelBottom = 22;
constexpr int kListLeft = 8;

}  // namespace

bool PickField(Dialog& d, Store& store, int db, int fieldsSlot, std::string_view prompt,
               FieldDefinition& picked) {
  ScreenRect saved;
  OpenLowerPanel(d, saved);
  ListContext list(d);
  ListWindow window{kPanelTop, kPanelBottom, kListLeft, Screen::kCols - 1, kPanelTop - 1,
                    kPanelTop};
  ListEntries entries;
  const ListSource source =
      StoreGroupSource(store, fieldsSlot, [&](std::string_view key, std::string_view, ValueKind) {
        FieldDefinition def;
        return ReadFieldDefinition(store, db, key, def) ? def.name : std::string();
      });
  ListMode mode = ListMode::FirstPage;
  bool chosen = false;
  for (;;) {
    ShowPrompt(d, prompt);
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    if (k == key::Esc) break;
    if (k == key::F2) {
      if (MenuChoose(d, menu::Lookup) == 1) ShowMessage(d, kNoLinksText);
      continue;
    }
    const size_t row = static_cast<size_t>(window.cursorRow - window.top);
    if ((k == key::Enter || k == key::F10) && row < entries.size() &&
        ReadFieldDefinition(store, db, entries[row], picked)) {
      chosen = true;
      break;
    }
    d.Beep();
  }
  CloseLowerPanel(d, saved);
  return chosen;
}

}  // namespace cv
