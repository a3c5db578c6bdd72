/*
 * Lets the user choose one field from a scrolling list and walk along links into the fields of
 * other files. A stack of places records the walk: the last one supplies the list, and its path
 * leads there from the base file. A step in pushes a place and the holder of its slot, a step back
 * pops both, and the list source is built again from the new top before the list runs.
 */
#include "screens/field_picker.h"

#include <memory>
#include <vector>

#include "database/catalogue.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "screens/link_chooser.h"
#include "store/page_format.h"
#include "ui/menu_tables.h"
#include "ui/screen_frame.h"
#include "ui/scroll_list.h"

namespace cv {

namespace {

constexpr int kPanelTop = 13;
constexpr int kPanelBottom = 22;
constexpr int kListLeft = 8;

ListWindow PanelWindow() {
  return ListWindow{kPanelTop,         kPanelBottom,  kListLeft,
                    Screen::kCols - 1, kPanelTop - 1, kPanelTop};
}

// Where the picker stands: a file and its fields, and the path from the base file to it.
struct PickerPlace {
  int db;
  int fieldsSlot;
  std::string path;
};

}  // namespace

bool PickField(Dialog& d, Store& store, int db, int fieldsSlot, std::string_view prompt,
               FieldDefinition& picked, Links* links, std::string* linkPath) {
  ScreenRect saved;
  OpenLowerPanel(d, saved);
  ListContext list(d);
  ListWindow window = PanelWindow();
  ListEntries entries;
  std::vector<PickerPlace> places{{db, fieldsSlot, {}}};
  std::vector<std::unique_ptr<LentSlot>> lookupFields;  // the fields of the files walked into
  // The inner lambda keeps its own copy of the place, because the vector moves its elements when
  // it grows and drops them on the way back.
  auto sourceOf = [&](const PickerPlace& at) {
    return StoreGroupSource(
        store, at.fieldsSlot, [&store, at](std::string_view key, std::string_view, ValueKind) {
          FieldDefinition def;
          return ReadFieldDefinition(store, at.db, key, def) ? def.name : std::string();
        });
  };
  ListSource source = sourceOf(places.back());
  ListMode mode = ListMode::FirstPage;
  bool chosen = false;
  for (;;) {
    ShowPrompt(d, prompt);
    const KeyCode k = ScrollList(list, mode, window, entries, source);
    mode = ListMode::Keep;
    if (k == key::Esc) break;
    if (k == key::F2) {
      const int choice = MenuChoose(d, places.size() > 1 ? menu::LookupLinked : menu::Lookup);
      if (choice == 1 && !links) {
        ShowMessage(d, kNoLinksText);
      } else if (choice == 1) {
        const LinkKey link = ChooseLink(d, store, places.back().db);
        // An empty link can mean that none was chosen or that the file has none; only the second
        // gets the message.
        if (link.empty() && ListLinks(store, places.back().db).empty())
          ShowMessage(d, kNoLinksText);
        // The path grows by one link per step and is resolved from the base file, so PathFile gets
        // db and not the file now listed.
        const std::string path = places.back().path + link;
        const int lookup = link.empty() ? -1 : links->PathFile(store, db, path);
        const int fields =
            lookup < 0 ? -1 : OpenGroupIfPresent(store, lookup, FieldsTreePath());
        if (fields >= 0) {
          lookupFields.push_back(std::make_unique<LentSlot>(store, fields));
          places.push_back({lookup, fields, path});
        } else if (!link.empty()) {
          d.Beep();
        }
      } else if (choice == 2 && places.size() > 1) {
        places.pop_back();
        lookupFields.pop_back();
      }
      source = sourceOf(places.back());
      mode = ListMode::FirstPage;
      continue;
    }
    // With top at 13 and the cursor on row 15 this gives 2, the third entry; a row above the top
    // would wrap to a huge number and fail the size test below.
    const size_t row = static_cast<size_t>(window.cursorRow - window.top);
    if ((k == key::Enter || k == key::F10) && row < entries.size() &&
        ReadFieldDefinition(store, places.back().db, entries[row], picked)) {
      if (linkPath) *linkPath = places.back().path;
      chosen = true;
      break;
    }
    d.Beep();
  }
  CloseLowerPanel(d, saved);
  return chosen;
}

}  // namespace cv
